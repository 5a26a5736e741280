// The platform operations: payloads from data sets, three tries with a fresh token each, and a
// log row for every try.
#include "traceability/TFMXEcoTrace.h"

#include <chrono>
#include <stdexcept>

#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/JsonTexto.h"
#include "system/PontoFalha.h"
#include "system/Query.h"
#include "system/Text.h"
#include "traceability/TDeDadosParaJSON.h"
#include "traceability/TFMXUtils.h"
#include "traceability/UMapeamentoDadosParaJSON.h"

namespace zanto {

namespace {

constexpr int kTentativas = 3;
// Tails of the error replies. falhaDePayload appends one of them and erroComSuccessTexto replaces
// the first with the second, so the spacing has to match the text of MontarJSONErro exactly.
constexpr const char* kSuccessFalso = "\"success\":false}";
constexpr const char* kSuccessTextoFalso = "\"success\":\"false\"}";

// The error reply with "success" as the string false, as the correlation's guard logs it.
std::string erroComSuccessTexto(const std::string& mensagem) {
    // Only a matching tail is replaced, so the same words inside the message stay untouched: a
    // reply ending in "success":false} ends in "success":"false"} afterwards, and text with
    // another ending is returned unchanged.
    std::string texto = MontarJSONErro(mensagem);
    const std::string fim = kSuccessFalso;
    if (texto.size() >= fim.size() &&
        texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0)
        texto.replace(texto.size() - fim.size(), fim.size(), kSuccessTextoFalso);
    return texto;
}

// The submission's deadline, set for the life of this object.
class PrazoSubmissao {
  public:
    // The deadline is fixed once, at construction, so the object has to be created just before the
    // tries that share it. It keeps a reference, so the transport must outlive it.
    explicit PrazoSubmissao(TFMXTransporte& transporte) : transporte_(transporte) {
        transporte_.Prazo =
            http::Relogio::now() + std::chrono::milliseconds(transporte_.LimiteSubmissaoMs);
    }
    // The default time point is what tresTentativas reads as no deadline. Doing this in the
    // destructor clears it also when the submission throws, so later operations are not cut short
    // by an expired limit.
    ~PrazoSubmissao() { transporte_.Prazo = {}; }
    PrazoSubmissao(const PrazoSubmissao&) = delete;
    PrazoSubmissao& operator=(const PrazoSubmissao&) = delete;

  private:
    TFMXTransporte& transporte_;
};

}  // namespace

// The log callback set here holds this object's address, which stays valid because the class
// cannot be copied and the transport is its own member. Connection and read limits start at one
// second each.
TFMXEcoTrace::TFMXEcoTrace(const std::string&, int) {
    FTransporte.LimiteConexaoMs = 1000;
    FTransporte.LimiteLeituraMs = 1000;
    // Failed token tries of AutenticacaoEcoTraceMETODO are logged like any exchange.
    FTransporte.GravarLog = [this](const std::string& enviado, const std::string& retorno) {
        GravarLogEcotrace(enviado, retorno);
    };
}

TFMXEcoTrace::~TFMXEcoTrace() = default;

void TFMXEcoTrace::setDataBaseNameLog(const std::string& valor) {
    // The mode is compared as well as the name, so a matching name does not keep an object in
    // connection mode. The API id is handed to the new descriptor here, so the id has to be set
    // before binding.
    if (FTransporte.Acesso.DBNAME() == valor && !FTransporte.Acesso.IsDBX()) return;
    FTransporte.Acesso = AcessoBanco::porNome(valor);
    FRecursoAPI =
        std::make_unique<TFMXRecursosAPI>(valor, "ECOTRACE", FTransporte.FIdApiIntegracao);
}

void TFMXEcoTrace::setSQLConexao(Connection* valor) {
    if (FTransporte.Acesso.SQLConnection() == valor) return;
    FTransporte.Acesso = AcessoBanco::porConexao(valor);
    FRecursoAPI =
        std::make_unique<TFMXRecursosAPI>(valor, "ECOTRACE", FTransporte.FIdApiIntegracao);
}

// Every resource lookup passes through here, so an unbound object fails with a clear message
// instead of a null dereference.
TFMXRecursosAPI& TFMXEcoTrace::recursos() {
    if (!FRecursoAPI)
        throw std::logic_error("TFMXEcoTrace: vincule o objeto ao banco antes de usar a API.");
    return *FRecursoAPI;
}

std::string TFMXEcoTrace::AutenticacaoEcoTraceMETODO() {
    return FTransporte.AutenticacaoEcoTraceMETODO();
}
std::string TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO() {
    return FTransporte.AutenticacaoExceptionEcoTraceMETODO();
}
std::string TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO_IA() {
    return FTransporte.AutenticacaoExceptionEcoTraceMETODO_IA();
}

// Runs after the token request and sets kind and service right before the send that uses them. The
// REST branch always sends a GET, while the plain branch takes no verb, so its callers set
// MetodoCliente beforehand. The two client calls take token and payload in opposite order, and
// since both are strings a swap would still compile.
void TFMXEcoTrace::passoEnvio(TIntegracao AIntegracao, Recurso ARecurso, const std::string& AToken,
                              const std::string& APayload, bool AREST) {
    FTransporte.FIntegracao = AIntegracao;
    FTransporte.FServico = (recursos().*ARecurso)();
    if (AREST)
        FTransporte.ExecutarRequisicaoREST(kTokenBearer, TRESTRequestMethod::rmGET, APayload,
                                           AToken);
    else
        FTransporte.ExecutarRequisicao(kTokenXAccess, AToken, APayload);
}

// Delivered means that token, lookup and send raised no exception; a reply in which the platform
// refuses the report still counts, and RetornoRecusado tells the two apart. The first success ends
// the loop, so a failure followed by a success leaves two log rows, and three failures leave three
// rows and a false result.
bool TFMXEcoTrace::tresTentativas(TIntegracao AIntegracao, Recurso ARecurso,
                                  const std::string& APayload, bool AREST,
                                  std::string& AUltimaMensagem) {
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        try {
            // Past the deadline a try fails at once, and is logged like any other.
            if (FTransporte.Prazo != http::Relogio::time_point{} &&
                http::Relogio::now() >= FTransporte.Prazo)
                throw std::runtime_error("Tempo total da comunicação com a plataforma (" +
                                         std::to_string(FTransporte.LimiteSubmissaoMs) +
                                         " ms) esgotado: tentativa não iniciada");
            // Requested inside the try block, so a failed token request uses up one of the three
            // tries and is logged with the payload that was never sent.
            const std::string token = AREST ? FTransporte.AutenticacaoExceptionEcoTraceMETODO_IA()
                                            : FTransporte.AutenticacaoExceptionEcoTraceMETODO();
            passoEnvio(AIntegracao, ARecurso, token, APayload, AREST);
            GravarLogEcotrace(APayload, FTransporte.FMSGRetorno);
            return true;
        } catch (const std::exception& erro) {
            // A database error inside the caller's transaction means the server has aborted it:
            // further tries could only fail with "transaction aborted" and hide the cause, so the
            // error goes to the caller.
            const Connection* conexao = FTransporte.Acesso.SQLConnection();
            // Outside a transaction, or with no connection bound, a database error is just another
            // failed try. The bare throw keeps the DatabaseError type, which callers need to tell
            // it from a delivery failure, and skips the log row.
            if (dynamic_cast<const DatabaseError*>(&erro) && conexao && conexao->emTransacao())
                throw;
            // Overwritten by each failure, so the caller gets the message of the last one.
            AUltimaMensagem = erro.what();
            GravarLogEcotrace(APayload, MontarJSONErro(AUltimaMensagem));
        }
    }
    return false;
}

// The lookup's result is dropped: it is made here only so that an unbound object or a failing
// lookup throws to the caller before a payload is built. passoEnvio repeats it for every try.
void TFMXEcoTrace::iniciarOperacao(TIntegracao AIntegracao, Recurso ARecurso) {
    FTransporte.FIntegracao = AIntegracao;
    (recursos().*ARecurso)();
}

// The last error message is dropped because each failed try has already logged it; callers get
// only the boolean.
bool TFMXEcoTrace::postar(TIntegracao AIntegracao, Recurso ARecurso, const std::string& APayload) {
    FTransporte.MetodoCliente = TRESTRequestMethod::rmPOST;
    std::string mensagem;
    return tresTentativas(AIntegracao, ARecurso, APayload, false, mensagem);
}

bool TFMXEcoTrace::atualizarPeso(TIntegracao AIntegracao, Recurso ARecurso,
                                 const TMapeamento& AMapeamento, const std::string& AOperacao,
                                 ResultSet* ADataSet) {
    iniciarOperacao(AIntegracao, ARecurso);
    // Only a missing data set is a payload failure. One with no current row is still posted, with
    // the values acrescentarMembro writes for nulls.
    if (!ADataSet) return falhaDePayload(AOperacao, false);
    return postar(AIntegracao, ARecurso, MontarJSONObjeto(ADataSet, AMapeamento));
}

// Returns false in every case so that callers can return the call itself. The operation name goes
// into the JSON unescaped, so it must be plain text without quotes: "AtualizaPesoMETODO" with
// ASuccessTexto false ends the reply in AtualizaPesoMETODO.","success":false}.
bool TFMXEcoTrace::falhaDePayload(const std::string& AOperacao, bool ASuccessTexto) {
    GravarLogEcotrace("Problema com a geração do JSON em " + AOperacao,
                      "{\"msg\":\"Não foi possível gerar o JSON em " + AOperacao + ".\"," +
                          (ASuccessTexto ? kSuccessTextoFalso : kSuccessFalso));
    return false;
}

// Has three outcomes that callers must keep apart: true for delivered, false with
// FMotivoNaoEnviado for a report that could not be prepared, and an exception for failed tries or
// a database error. The last is meant to make the caller's registration fail.
bool TFMXEcoTrace::EnviaCorrelacionamentoAbateEcotraceMETODO(ResultSet* ADataSet) {
    const TIntegracao tipo = TIntegracao::tiCorrelacionamento;
    FTransporte.FIntegracao = tipo;
    std::string payload;
    // Cleared at the start so that a reason left by an earlier call is not taken for this one.
    FMotivoNaoEnviado.clear();
    // Failures before the first try (resource not configured, payload not built) are logged
    // and reported as false; the registration that asked for the report then stands. A database
    // error is no such failure: the server has aborted the caller's transaction, so it goes on to
    // the caller, whose registration must fail instead of being reported as stored.
    try {
        // Made inside the try block, unlike in iniciarOperacao, so that a failed lookup becomes a
        // logged false instead of an exception.
        recursos().EnviaCorrelacionamentoAbate();
        FTransporte.MetodoCliente = TRESTRequestMethod::rmPOST;
        if (!ADataSet) {
            FMotivoNaoEnviado =
                "Não foi possível gerar o JSON em EnviaCorrelacionamentoAbateMETODO.";
            return falhaDePayload("EnviaCorrelacionamentoAbateMETODO", true);
        }
        payload = MontarJSONObjeto(ADataSet, MapeamentoCorrelacionamentoAbate);
    } catch (const DatabaseError&) {
        // This handler has to stand before the general one, which would otherwise turn the
        // database error into a false result.
        throw;
    } catch (const std::exception& erro) {
        FMotivoNaoEnviado = erro.what();
        GravarLogEcotrace("Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO",
                          erroComSuccessTexto(erro.what()));
        return false;
    }
    std::string mensagem;
    // The registration's transaction (and every station waiting on its locks) waits for this:
    // all tries share one deadline.
    const PrazoSubmissao prazo(FTransporte);
    // Throwing here also destroys the deadline object, so the limit is lifted on both ways out.
    if (!tresTentativas(tipo, &TFMXRecursosAPI::EnviaCorrelacionamentoAbate, payload, false,
                        mensagem))
        throw std::runtime_error(mensagem);
    // The platform has the correlation and its log row is written, the registration is not
    // committed yet.
    pontoFalha("in-platform");
    return true;
}

// Starts at the current row without rewinding, so callers position the data set first. Each row is
// its own submission with its own three tries, and a failed row does not stop the next. True means
// at least one row was delivered: with three rows and the second failing, the result is still
// true.
bool TFMXEcoTrace::EnviaClassificaoAbateEcotraceMETODO(ResultSet* ADataSet) {
    const TIntegracao tipo = TIntegracao::tiClassificacaoAbate;
    iniciarOperacao(tipo, &TFMXRecursosAPI::EnviaClassificacaoAbate);
    if (!ADataSet) return false;
    bool entregue = false;
    for (; !ADataSet->eof(); ADataSet->proximo()) {
        const std::string payload = MontarJSONObjeto(ADataSet, MapeamentoClassificacaoAbate);
        if (postar(tipo, &TFMXRecursosAPI::EnviaClassificacaoAbate, payload)) entregue = true;
    }
    return entregue;
}

// Has its own loop of tries instead of tresTentativas because storing the barcode is part of the
// try: if that fails, the request is made again. There is no lookup up front, so an unconfigured
// resource shows up as failed tries in the log, not as an exception.
bool TFMXEcoTrace::SolicitaCodigoBarrasEcotraceMETODO(ResultSet* ADataSet) {
    const TIntegracao tipo = TIntegracao::tiCodigoDeBarra;
    FTransporte.FIntegracao = tipo;
    if (!ADataSet) return false;
    bool entregue = false;
    for (ADataSet->primeiro(); !ADataSet->eof(); ADataSet->proximo()) {
        std::string payload;
        try {
            payload = MontarJSONObjeto(ADataSet, MapeamentoSolicitaCodigoBarras);
        } catch (const std::exception& erro) {
            GravarLogEcotrace(
                "Ocorreu uma exceção na rotina de \"SolicitaCodigoBarrasEcotraceMETODO\". ",
                MontarJSONErro(erro.what()));
            // A payload that cannot be built ends the whole run, not just this row. The result
            // still reports barcodes stored for earlier rows, and the flag is cleared as on the
            // normal way out.
            FisMSGCodigoBarras = false;
            return entregue;
        }
        std::string resposta, consulta;
        for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
            try {
                const std::string token = FTransporte.AutenticacaoExceptionEcoTraceMETODO();
                // Set after the token request, which uses the same transport, so the barcode
                // request is a GET whatever verb was left there.
                FTransporte.MetodoCliente = TRESTRequestMethod::rmGET;
                FisMSGCodigoBarras = true;
                resposta.clear();
                consulta = MontarParametrosCodigoBarras(payload);
                passoEnvio(tipo, &TFMXRecursosAPI::SolicitaCodigoBarras, token, consulta, false);
                resposta = FTransporte.FMSGRetorno;
                // Stored before the success row is logged and before entregue is set, so a reply
                // that cannot be stored never counts as delivered.
                GravarCodigoBarras(resposta, ADataSet->campo("ID_CARCACA_PESAGEM").toInt64());
                GravarLogEcotrace(MontarParametrosCodigoBarras(payload), resposta);
                entregue = true;
                break;
            } catch (const std::exception& erro) {
                // When storing fails, the reply itself is logged as the sent text, which keeps the
                // content that could not be used next to the error.
                GravarLogEcotrace(resposta.empty() ? consulta : resposta,
                                  MontarJSONErro(erro.what()));
            }
        }
    }
    FisMSGCodigoBarras = false;
    return entregue;
}

std::string TFMXEcoTrace::MontarParametrosCodigoBarras(const std::string& APayload) {
    recursos().SolicitaCodigoBarras();
    // Reads back the payload built with MapeamentoSolicitaCodigoBarras, so a key renamed in that
    // mapping has to be renamed here too.
    const json::LeituraJson dados = json::LeituraJson::ler(APayload);
    const std::string sequencial = dados.membro("in_nr_sequencial");
    const std::string lote = dados.membro("in_nr_lote_abate");
    const std::string lado = dados.membro("in_nr_lado");
    // The leading spaces of the later parts let the three be joined as they are: sequence 12, lot
    // 7 and side 1 give "Sequência: 12 Lote: 7 Banda: 1".
    FSeqCodBarras = "Sequência: " + sequencial;
    FLoteCodBarras = " Lote: " + lote;
    FBandaCodBarras = " Banda: " + lado;
    return MontarConsulta({{"in_dt_abate", dados.membro("in_dt_abate")},
                           {"in_nr_sequencial", sequencial},
                           {"in_nr_lote_abate", lote},
                           {"in_nr_lado", lado}});
}

bool TFMXEcoTrace::EscalaAbateEcotraceMETODO(ResultSet* ADataSet, ResultSet* ANotaFiscalDS) {
    const TIntegracao tipo = TIntegracao::tiEscalaAbate;
    iniciarOperacao(tipo, &TFMXRecursosAPI::EscalaAbate);
    if (!ADataSet || !ANotaFiscalDS) return false;
    std::string texto;
    for (ADataSet->primeiro(); !ADataSet->eof(); ADataSet->proximo()) {
        // Each row adds at least the braces of an object, so the text is empty only before the
        // first row and the comma falls only between objects.
        if (!texto.empty()) texto += ",";
        const std::string notas = MontarJSONArray(ANotaFiscalDS, MapeamentoNotasFiscais);
        texto += MontarJSONObjeto(ADataSet, MapeamentoEscalaAbate, notas, true);
    }
    // Checked before the brackets are added, since otherwise an empty schedule would be posted as
    // "[]".
    if (ADataSet->vazio()) return falhaDePayload("EscalaAbateEcotraceMETODO", false);
    const std::string payload = "[" + TFMXUtils::ReplaceHexToString(aparar(texto)) + "]";
    return postar(tipo, &TFMXRecursosAPI::EscalaAbate, payload);
}

bool TFMXEcoTrace::CancelaPesoEcotraceMETODO(ResultSet* ADataSet) {
    const TIntegracao tipo = TIntegracao::tiCancelaPeso;
    iniciarOperacao(tipo, &TFMXRecursosAPI::CancelaPeso);
    if (!ADataSet) return false;
    // The guard matters because with no rows there is no last index to go to. An empty data set is
    // still posted, as an object built without a current row.
    if (!ADataSet->vazio()) ADataSet->irPara(ADataSet->quantidade() - 1);
    return postar(tipo, &TFMXRecursosAPI::CancelaPeso,
                  MontarJSONObjeto(ADataSet, MapeamentoCancelaPeso));
}

bool TFMXEcoTrace::CancelaPesoMortoEcotraceMETODO() {
    const TIntegracao tipo = TIntegracao::tiCancelaPesoMorto;
    iniciarOperacao(tipo, &TFMXRecursosAPI::CancelaPesoMorto);
    FTransporte.MetodoCliente = TRESTRequestMethod::rmPOST;
    // This token variant reports failure as empty text instead of throwing, so the result has to
    // be tested before the send. There is a single try here, without the loop of tresTentativas.
    const std::string token = FTransporte.AutenticacaoEcoTraceMETODO();
    if (token.empty()) {
        GravarLogEcotrace("Problema com a geração do Token", FTransporte.FMSGRetorno);
        return false;
    }
    // Set again because the token request went through the same transport; the send is then a POST
    // whatever that request left behind.
    FTransporte.MetodoCliente = TRESTRequestMethod::rmPOST;
    passoEnvio(tipo, &TFMXRecursosAPI::CancelaPesoMorto, token, "", false);
    return true;
}

// This and the next operation differ only in kind, resource, mapping and the name put in the
// failure row; changes to the flow belong in atualizarPeso.
bool TFMXEcoTrace::AtualizaPesoResgateEcotraceMETODO(ResultSet* ADataSet) {
    return atualizarPeso(TIntegracao::tiPesoResgate, &TFMXRecursosAPI::AtualizaPesoResgate,
                         MapeamentoAtualizaPesoResgate, "AtualizaPesoResgateMETODO", ADataSet);
}

bool TFMXEcoTrace::AtualizaPesoEcotraceMETODO(ResultSet* ADataSet) {
    return atualizarPeso(TIntegracao::tiAtualizaPeso, &TFMXRecursosAPI::AtualizaPeso,
                         MapeamentoAtualizaPeso, "AtualizaPesoMETODO", ADataSet);
}

// The query string takes the payload's place in tresTentativas, so it is also what the log shows
// as sent. The verb is not set here because the REST branch of passoEnvio fixes it to GET.
bool TFMXEcoTrace::ConsultaSequencialMETODO_IA(DateTime ADataAbate, const std::string& ASequencia,
                                               int ABanda, std::string& ARetorno) {
    const TIntegracao tipo = TIntegracao::tiConsultaSequencialIA;
    iniciarOperacao(tipo, &TFMXRecursosAPI::ConsultaSequencialIA);
    ARetorno.clear();
    const std::string consulta =
        MontarConsulta({{"sequenceNr", ASequencia},
                        {"sideNr", std::to_string(ABanda)},
                        {"slaughterDt", formatarData(ADataAbate, "yyyy-mm-dd")}});
    std::string mensagem;
    if (!tresTentativas(tipo, &TFMXRecursosAPI::ConsultaSequencialIA, consulta, true, mensagem))
        return false;
    // Copied out at once, because FMSGRetorno belongs to the shared transport and holds only the
    // last reply.
    ARetorno = FTransporte.FMSGRetorno;
    return true;
}

}  // namespace zanto
