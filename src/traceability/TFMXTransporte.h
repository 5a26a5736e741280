#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "system/Http.h"
#include "traceability/AcessoBanco.h"
#include "traceability/TIntegracao.h"

namespace zanto {

// Request methods of the two clients.
enum class TRESTRequestMethod { rmPOST, rmPUT, rmGET };

// Token modes of the request builders: 0 sends "x-access-token", 1 a bearer token.
inline constexpr int kTokenXAccess = 0;
inline constexpr int kTokenBearer = 1;

inline constexpr const char* kSocketErrorServidor = "Socket Error - Servidor não Localizado";
inline constexpr const char* kPrefixoEscalaAbate =
    "Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, "
    "contacte o Setor de TI!";
inline constexpr const char* kEnvioFalhaAutenticacao =
    "Não foi possível autenticar o serviço. Verifique as credenciais cadastradas. ";

// Transport and tokens of the traceability platform. Two clients: the plain client (time limits
// of 1000 ms to connect and per read; its request method survives between requests) for every
// operation but the sequence query, and the REST client (base URL + resource, bearer token) for
// the sequence query. Tokens are never kept: every call asks again. Credentials are read afresh
// for each request in the bound data-access mode. Passwords and tokens never appear in any
// message or log text produced here.
class TFMXTransporte {
  public:
    TFMXTransporte();

    // The state the operations set before a request, and the reply of the last one.
    std::string FServico;  // endpoint of the current request
    TIntegracao FIntegracao = TIntegracao::tiCorrelacionamento;
    std::string FMSGRetorno;  // text of the last reply received
    int FCodigoEmpresaAutenticacao = 0;
    int FIdApiIntegracao = 0;  // 0: the API named "ECOTRACE"
    AcessoBanco Acesso;        // data-access mode for the credentials

    // The plain client's request method; each request leaves its own method set.
    TRESTRequestMethod MetodoCliente = TRESTRequestMethod::rmPOST;
    long LimiteConexaoMs = 1000;
    long LimiteLeituraMs = 1000;
    // The whole submission of a correlation (its three tries, token requests included) ends
    // within this time, so that the registration's transaction and its locks are given back.
    long LimiteSubmissaoMs = 3500;
    // When set, every request of either client ends by this instant (see http::Requisicao).
    http::Relogio::time_point Prazo{};
    // Set when a request had to use the platform host's kept address because the name server
    // failed (see http::executar); the caller clears it.
    std::string FAvisoRede;
    // Limits of the REST client (its own defaults).
    long LimiteConexaoRestMs = 30000;
    long LimiteLeituraRestMs = 30000;

    // Writes one integration log row (sent text, returned text); used by
    // AutenticacaoEcoTraceMETODO for every failed try. Unset: nothing is written.
    std::function<void(const std::string& enviado, const std::string& retorno)> GravarLog;

    // Plain client: GET to FServico + "?" + payload (a query string), or POST/PUT of the payload
    // as UTF-8 body, by MetodoCliente. True with the reply in FMSGRetorno; any failure throws
    // std::runtime_error with the message text of the failure rules.
    bool ExecutarRequisicao(int ATipoToken, const std::string& AToken, const std::string& APayload);
    // REST client: base URL + FServico (+ "?" + payload for GET); only status 200 succeeds.
    bool ExecutarRequisicaoREST(int ATipoToken, TRESTRequestMethod AMetodo,
                                const std::string& APayload, const std::string& AToken);

    // Token through the plain client, one try; throws with the message on failure.
    std::string AutenticacaoExceptionEcoTraceMETODO();
    // Token through the plain client, up to three tries, each failure logged; empty when none.
    std::string AutenticacaoEcoTraceMETODO();
    // Token through the REST client, one try; throws with the message on failure.
    std::string AutenticacaoExceptionEcoTraceMETODO_IA();

    // Opens the plain client's connection to the platform (the token endpoint's server, with the
    // plain client's connect limit and the station's trust store) in the background, so that the
    // next requests find it open; sends nothing and returns at once. Credentials are read for
    // the platform's address; a failure of any kind is left for the requests to meet.
    void AquecerConexao();

  private:
    http::Requisicao requisicaoTokenSimples();
    // Every request of either client: trust store and kept-address file set, notice kept.
    http::Resposta enviar(http::Requisicao& requisicao);

    std::vector<std::pair<std::string, std::string>> FCustomHeaders;
};

// The error reply of a failed try: {"msg":"<message>","success":false}, the message escaped as
// the JSON writer does.
std::string MontarJSONErro(const std::string& AMensagem);

// A query string: names and separators as given, each value percent-encoded.
std::string MontarConsulta(const std::vector<std::pair<std::string, std::string>>& AParametros);

}  // namespace zanto
