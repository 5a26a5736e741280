#pragma once

#include <memory>
#include <string>

#include "system/DateTime.h"
#include "traceability/TDeDadosParaJSON.h"
#include "traceability/TFMXRecursosAPI.h"
#include "traceability/TFMXTransporte.h"

namespace zanto {

class Connection;
class ResultSet;

// The one object through which the system talks to the traceability platform. Each operation
// builds its payload from a data set through a mapping table, asks for a fresh token, sends the
// request, writes an integration log row for every try and reports delivery as a boolean. The
// object must be bound to the database (SQLConexao or DataBaseNameLog) before any operation.
class TFMXEcoTrace {
  public:
    // Neither argument is used: every address comes from the configuration at request time.
    TFMXEcoTrace(const std::string& ABaseURL, int APorta);
    ~TFMXEcoTrace();
    TFMXEcoTrace(const TFMXEcoTrace&) = delete;
    TFMXEcoTrace& operator=(const TFMXEcoTrace&) = delete;

    // ---- Operations ------------------------------------------------------------------------
    // Correlation of the current row (not moved). False when the payload could not be prepared
    // (logged); throws with the third try's message when all three tries fail.
    bool EnviaCorrelacionamentoAbateEcotraceMETODO(ResultSet* ADataSet);
    // One object per row from the current one; the data set is left at its end.
    bool EnviaClassificaoAbateEcotraceMETODO(ResultSet* ADataSet);
    // One GET per row from the first; each barcode received is stored. Left at its end.
    bool SolicitaCodigoBarrasEcotraceMETODO(ResultSet* ADataSet);
    // One array of every schedule row, each carrying every invoice row.
    bool EscalaAbateEcotraceMETODO(ResultSet* ADataSet, ResultSet* ANotaFiscalDS);
    // The object of the last row; the data set is left there.
    bool CancelaPesoEcotraceMETODO(ResultSet* ADataSet);
    // A POST with an empty body; a failure of that request throws and is not logged.
    bool CancelaPesoMortoEcotraceMETODO();
    bool AtualizaPesoResgateEcotraceMETODO(ResultSet* ADataSet);
    bool AtualizaPesoEcotraceMETODO(ResultSet* ADataSet);
    // The sequence query through the REST client; ARetorno gets the reply, empty on failure.
    bool ConsultaSequencialMETODO_IA(DateTime ADataAbate, const std::string& ASequencia, int ABanda,
                                     std::string& ARetorno);

    // Token requests (see TFMXTransporte).
    std::string AutenticacaoEcoTraceMETODO();
    std::string AutenticacaoExceptionEcoTraceMETODO();
    std::string AutenticacaoExceptionEcoTraceMETODO_IA();

    // The query string of a barcode request from its payload; also sets the three barcode
    // identifier parts. Looks the resource up first, so the log carries its id.
    std::string MontarParametrosCodigoBarras(const std::string& APayload);
    // Stores the barcode of a reply for a carcass weighing; throws on a reply lacking a member.
    void GravarCodigoBarras(const std::string& AResposta, long long AIdCarcacaPesagem);
    // One integration log row for an exchange; never fails and never changes the outcome.
    void GravarLogEcotrace(const std::string& AEnviado, const std::string& ARetorno);
    // Whether a delivered reply says the platform did not take the report (its log row's
    // situation is "Falha na Execução"); AMensagem gets the reply's message.
    static bool RetornoRecusado(const std::string& ARetorno, std::string& AMensagem);
    // Why the last correlation was not sent when it returned false (logged too).
    const std::string& MotivoNaoEnviado() const { return FMotivoNaoEnviado; }

    // ---- Properties ------------------------------------------------------------------------
    const std::string& JSONEnvio() const { return FJSONEnvio; }
    void setJSONEnvio(std::string valor) { FJSONEnvio = std::move(valor); }
    const std::string& MSGRetorno() const { return FTransporte.FMSGRetorno; }
    const std::string& DataBaseNameLog() const { return FTransporte.Acesso.DBNAME(); }
    // A different name binds the object in named-database mode (connection cleared) with a new
    // resource descriptor.
    void setDataBaseNameLog(const std::string& valor);
    Connection* SQLConexao() const { return FTransporte.Acesso.SQLConnection(); }
    // A different connection binds the object in connection mode (name cleared) with a new
    // resource descriptor.
    void setSQLConexao(Connection* valor);
    bool IsDBX() const { return FTransporte.Acesso.IsDBX(); }
    int CodigoEmpresaAutenticacao() const { return FTransporte.FCodigoEmpresaAutenticacao; }
    void setCodigoEmpresaAutenticacao(int valor) { FTransporte.FCodigoEmpresaAutenticacao = valor; }
    // Takes effect for resource lookups only when set before binding.
    int IdApiIntegracao() const { return FTransporte.FIdApiIntegracao; }
    void setIdApiIntegracao(int valor) { FTransporte.FIdApiIntegracao = valor; }
    const std::string& SeqCodBarras() const { return FSeqCodBarras; }
    void setSeqCodBarras(std::string valor) { FSeqCodBarras = std::move(valor); }
    const std::string& LoteCodBarras() const { return FLoteCodBarras; }
    void setLoteCodBarras(std::string valor) { FLoteCodBarras = std::move(valor); }
    const std::string& BandaCodBarras() const { return FBandaCodBarras; }
    void setBandaCodBarras(std::string valor) { FBandaCodBarras = std::move(valor); }
    const std::string& Identificador() const { return FIdentificador; }
    void setIdentificador(std::string valor) { FIdentificador = std::move(valor); }
    bool verificaAPIECOTRace() const { return FverificaAPIECOTRace; }
    void setverificaAPIECOTRace(bool valor) { FverificaAPIECOTRace = valor; }

    // The transport, for its limits (tests and benchmarks shorten nothing else).
    TFMXTransporte& Transporte() { return FTransporte; }

  private:
    using Recurso = std::string (TFMXRecursosAPI::*)();

    TFMXRecursosAPI& recursos();
    // The shared send step: kind, resource lookup (which also sets the log's resource id),
    // endpoint, and the request through the plain or the REST client.
    void passoEnvio(TIntegracao AIntegracao, Recurso ARecurso, const std::string& AToken,
                    const std::string& APayload, bool AREST);
    // Up to three tries of one payload, each with a fresh token, the send step and a log row.
    // True when delivered; AUltimaMensagem keeps the message of the last failed try.
    bool tresTentativas(TIntegracao AIntegracao, Recurso ARecurso, const std::string& APayload,
                        bool AREST, std::string& AUltimaMensagem);
    // The kind of the operation and its first resource lookup (fails when not configured).
    void iniciarOperacao(TIntegracao AIntegracao, Recurso ARecurso);
    // A POST of one payload, with three tries.
    bool postar(TIntegracao AIntegracao, Recurso ARecurso, const std::string& APayload);
    // The weight updates: the current row's object, or the payload-failure row without data.
    bool atualizarPeso(TIntegracao AIntegracao, Recurso ARecurso, const TMapeamento& AMapeamento,
                       const std::string& AOperacao, ResultSet* ADataSet);
    // The payload-failure log row of an operation and its false result.
    bool falhaDePayload(const std::string& AOperacao, bool ASuccessTexto);

    bool FisMSGCodigoBarras = false;
    std::string FSeqCodBarras;
    std::string FLoteCodBarras;
    std::string FBandaCodBarras;
    std::string FIdentificador;
    bool FverificaAPIECOTRace = false;
    std::string FJSONEnvio;
    std::string FMotivoNaoEnviado;
    std::unique_ptr<TFMXRecursosAPI> FRecursoAPI;
    // Both clients with their state: endpoint, kind, last reply, company, API id and mode.
    TFMXTransporte FTransporte;
};

}  // namespace zanto
