#pragma once

#include <memory>
#include <string>

#include "traceability/AcessoBanco.h"

namespace zanto {

class Connection;
class Query;

// Turns the name of an API operation ("resource") into its configured endpoint and remembers the
// id of the resource looked up last, which keys the integration log.
class TFMXRecursosAPI {
  public:
    TFMXRecursosAPI(const std::string& ADBNAME, const std::string& ANomeAPI, int AIDAPI);
    TFMXRecursosAPI(Connection* ASQLConnection, const std::string& ANomeAPI, int AIDAPI);
    ~TFMXRecursosAPI();
    TFMXRecursosAPI(const TFMXRecursosAPI&) = delete;
    TFMXRecursosAPI& operator=(const TFMXRecursosAPI&) = delete;

    // Endpoint of the resource (trimmed); sets ULTIMOIDINTEGRACAO first, then fails with
    // "<name> , Recurso não encontrado/não cadastrado" when there is no row or the endpoint is
    // blank.
    std::string BuscarRecurso(const std::string& ANomeRecurso);

    std::string EnviaCorrelacionamentoAbate() {
        return BuscarRecurso("EnviaCorrelacionamentoAbate");
    }
    std::string EnviaClassificacaoAbate() { return BuscarRecurso("EnviaClassificacaoAbate"); }
    std::string SolicitaCodigoBarras() { return BuscarRecurso("SolicitaCodigoBarras"); }
    std::string EscalaAbate() { return BuscarRecurso("EscalaAbate"); }
    std::string CancelaPeso() { return BuscarRecurso("CancelaPeso"); }
    std::string CancelaPesoMorto() { return BuscarRecurso("CancelaPesoMorto"); }
    std::string AtualizaPesoResgate() { return BuscarRecurso("AtualizaPesoResgate"); }
    std::string AtualizaPeso() { return BuscarRecurso("AtualizaPeso"); }
    std::string ConsultaSequencialIA() { return BuscarRecurso("ConsultaSequencial"); }

    const std::string& DBNAME() const { return FDBNAME; }
    const std::string& NOMEAPI() const { return FNOMEAPI; }
    int ULTIMOIDINTEGRACAO() const { return FULTIMOIDINTEGRACAO; }
    Connection* SQLConnection() const { return FSQLConnection; }
    bool IsDBX() const { return FIsDBX; }

  private:
    Connection* FSQLConnection = nullptr;
    std::unique_ptr<Query> FBuscaRecursoDBX;  // the kept lookup in connection mode
    bool FIsDBX = false;
    std::string FDBNAME;
    std::string FNOMEAPI;
    int FULTIMOIDINTEGRACAO = 0;
    int FIDAPI = 0;
};

// The not-configured message for a resource name.
std::string mensagemRecursoNaoEncontrado(const std::string& ANomeRecurso);

}  // namespace zanto
