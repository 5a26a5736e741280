/*
 * Builds and sends the platform's HTTP requests and turns each outcome into a reply, a token or an
 * exception text. Request builders read credentials, fill in URL, headers, limits and body, and
 * pass the result to enviar, which adds the station's files before the HTTP call. The plain client
 * accepts a 2xx status and the REST client only 200. Operations set FServico and the other public
 * fields first, then obtain a token, then send; the reply is left in FMSGRetorno. The object keeps
 * this state between calls, so the order of calls matters.
 */
#include "traceability/TFMXTransporte.h"

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "system/Http.h"
#include "system/InstallationSettings.h"
#include "system/JsonTexto.h"
#include "system/Text.h"
#include "system/Utf8.h"
#include "traceability/TFMXAutenticacao.h"

namespace zanto {

namespace {

constexpr const char* kNomeApi = "ECOTRACE";
constexpr const char* kCaminhoToken = "/Ecotrace/Autenticacao";
constexpr const char* kRecursoTokenRest = "/auth/get-token";
constexpr const char* kTokenInvalido = "Token recebido da plataforma é inválido";

// rmPOST leaves the switch and shares the final return, so a value outside the enum is also sent
// as POST.
const char* nomeMetodo(TRESTRequestMethod metodo) {
    switch (metodo) {
        case TRESTRequestMethod::rmGET:
            return "GET";
        case TRESTRequestMethod::rmPUT:
            return "PUT";
        case TRESTRequestMethod::rmPOST:
            break;
    }
    return "POST";
}

bool sucesso(long status) {
    return status >= 200 && status <= 299;
}

// The first of the named members the reply holds, when it is a JSON object.
bool membroDoErro(const std::string& corpo, std::initializer_list<const char*> nomes,
                  std::string& texto) {
    // A body that is not JSON ends in false with texto unchanged, which lets each caller choose
    // its own fallback text.
    try {
        const json::LeituraJson leitura = json::LeituraJson::ler(corpo);
        // The order of the names is their priority, not the order in the reply: with "error"
        // listed first, {"message":"a","code":"b","error":"c"} gives "c".
        for (const char* nome : nomes)
            if (leitura.temMembro(nome)) {
                texto = leitura.membro(nome);
                return true;
            }
    } catch (const json::ErroJson&) {
    }
    return false;
}

// The text of an error status: the reply's error, message or code member, else the reply itself.
std::string textoDoStatus(const std::string& corpo) {
    std::string texto;
    return membroDoErro(corpo, {"error", "message", "code"}, texto) ? texto : corpo;
}

// A transport failure as the operations report it: an unreachable server has one fixed text.
std::string textoDoErroTransporte(const std::exception& erro) {
    const std::string mensagem = erro.what();
    // The search runs on the upper-cased text, so "Socket error" in any casing is replaced by the
    // fixed message; other failures keep their own text.
    return maiusculas(mensagem).find("SOCKET ERROR") != std::string::npos ? kSocketErrorServidor
                                                                          : mensagem;
}

// "base" + "/" + "resource" with exactly one slash between them.
std::string juntarUrl(const std::string& base, const std::string& recurso) {
    // An empty resource returns the base untouched, trailing slashes included.
    if (recurso.empty()) return base;
    std::string esquerda = base;
    while (!esquerda.empty() && esquerda.back() == '/') esquerda.pop_back();
    // Slashes are dropped from both sides before one is put back: "base//" and "/auth/get-token"
    // give "base/auth/get-token".
    std::size_t inicio = 0;
    while (inicio < recurso.size() && recurso[inicio] == '/') ++inicio;
    return esquerda + "/" + recurso.substr(inicio);
}

// The "token" member of a token reply. It goes into a request header, so anything but visible
// ASCII (a line break would start a header of the platform's choosing) is refused.
std::string tokenDaResposta(const std::string& corpo) {
    std::string token = json::LeituraJson::ler(corpo).membro("token");
    // The unsigned type matters: bytes from 0x80 up would be negative as signed char and be judged
    // by the wrong bound. Space (0x20) is refused too, while an empty token passes.
    for (const unsigned char c : token)
        if (c < 0x21 || c > 0x7E) throw std::runtime_error(kTokenInvalido);
    return token;
}

// The station's file of the platform host's last good address, in its work folder.
std::string arquivoEnderecos() {
    const std::string& pasta = configuracaoInstalacao().pastaTrabalho;
    std::error_code erro;
    // The error_code overload does not throw, so a folder that cannot be created does not stop the
    // request at this point.
    std::filesystem::create_directories(pasta, erro);
    // The name is appended directly, so the folder setting must end with a separator for the file
    // to lie inside it.
    return pasta + "enderecos-plataforma";
}

}  // namespace

std::string MontarJSONErro(const std::string& AMensagem) {
    // The message may quote a server's reply: bytes that are no UTF-8 become U+FFFD here rather
    // than being escaped one by one as if they were Latin-1 characters.
    return "{\"msg\":" + json::textoJson(utf8Gravavel(AMensagem)) + ",\"success\":false}";
}

std::string MontarConsulta(const std::vector<std::pair<std::string, std::string>>& AParametros) {
    std::string consulta;
    for (const auto& [nome, valor] : AParametros) {
        // The separator goes in only between pairs: ("a","1") and ("b","") give "a=1&b=", and an
        // empty list gives an empty string.
        if (!consulta.empty()) consulta += '&';
        consulta += nome;
        consulta += '=';
        consulta += http::codificarValorUrl(valor);
    }
    return consulta;
}

TFMXTransporte::TFMXTransporte() = default;

http::Resposta TFMXTransporte::enviar(http::Requisicao& requisicao) {
    requisicao.arquivoCertificados = configuracaoInstalacao().certificadosConfiaveis;
    requisicao.arquivoEnderecos = arquivoEnderecos();
    http::Resposta resposta = http::executar(requisicao);
    // Only a non-empty notice is stored, so a later request without one does not erase what an
    // earlier request reported.
    if (!resposta.aviso.empty()) FAvisoRede = resposta.aviso;
    return resposta;
}

// Credentials in the bound mode; by id, or by the platform's name when the id is 0.
static std::unique_ptr<TFMXAutenticacao> criarCredenciais(const AcessoBanco& acesso, int empresa,
                                                          int idApi) {
    if (acesso.IsDBX())
        return std::make_unique<TFMXAutenticacao>(acesso.SQLConnection(), empresa, kNomeApi, idApi);
    return std::make_unique<TFMXAutenticacao>(acesso.DBNAME(), empresa, kNomeApi, idApi);
}

// The plain client's token request: the platform's credentials by name (whatever API id is set),
// POSTed as {cnpj, email, password}.
http::Requisicao TFMXTransporte::requisicaoTokenSimples() {
    // FCustomHeaders is shared with ExecutarRequisicao, so it is emptied first to keep an earlier
    // request's token header out of this one.
    FCustomHeaders.clear();
    FCustomHeaders.emplace_back("Cache-Control", "no-cache");
    FCustomHeaders.emplace_back("Content-Type", "application/json");
    // This setting outlasts the token request. An operation that needs GET or PUT must set
    // MetodoCliente after asking for its token, or its request goes out as POST.
    MetodoCliente = TRESTRequestMethod::rmPOST;
    const auto credenciais = criarCredenciais(Acesso, FCodigoEmpresaAutenticacao, 0);

    http::Requisicao requisicao;
    requisicao.metodo = "POST";
    // Base URL and path are joined as they stand, without juntarUrl, so a trailing slash in the
    // configured base would be doubled.
    requisicao.url = credenciais->BASEURL() + kCaminhoToken;
    requisicao.cabecalhos = FCustomHeaders;
    requisicao.limiteConexaoMs = LimiteConexaoMs;
    requisicao.limiteLeituraMs = LimiteLeituraMs;
    requisicao.prazo = Prazo;
    requisicao.corpo = json::ObjetoJson()
                           .texto("cnpj", credenciais->CNPJ())
                           .texto("email", credenciais->EMAIL())
                           .texto("password", credenciais->SENHA())
                           .json();
    return requisicao;
}

bool TFMXTransporte::ExecutarRequisicao(int ATipoToken, const std::string& AToken,
                                        const std::string& APayload) {
    // Cleared before sending, so that a failed request cannot leave the previous reply to be read
    // as its own.
    FMSGRetorno.clear();
    FCustomHeaders.clear();
    FCustomHeaders.emplace_back("Cache-Control", "no-cache");
    FCustomHeaders.emplace_back("Content-type", "application/json");
    // Any value other than kTokenBearer selects the x-access-token header.
    if (ATipoToken == kTokenBearer)
        FCustomHeaders.emplace_back("Authorization", "Bearer " + AToken);
    else
        FCustomHeaders.emplace_back("x-access-token", AToken);

    http::Requisicao requisicao;
    requisicao.metodo = nomeMetodo(MetodoCliente);
    requisicao.cabecalhos = FCustomHeaders;
    requisicao.limiteConexaoMs = LimiteConexaoMs;
    requisicao.limiteLeituraMs = LimiteLeituraMs;
    requisicao.prazo = Prazo;
    // For GET the payload must already be an encoded query string, as MontarConsulta builds it;
    // the "?" is added even when the payload is empty.
    if (MetodoCliente == TRESTRequestMethod::rmGET) {
        requisicao.url = FServico + "?" + APayload;
    } else {
        requisicao.url = FServico;
        requisicao.corpo = APayload;
    }

    std::string texto;
    // Both kinds of failure, a status outside 2xx and an exception from sending, only fill texto
    // here. The throw comes after the block, so this catch cannot intercept it and the prefix
    // below is added in one place.
    try {
        const http::Resposta resposta = enviar(requisicao);
        if (sucesso(resposta.status)) {
            FMSGRetorno = resposta.corpo;
            return true;
        }
        texto = textoDoStatus(resposta.corpo);
    } catch (const std::exception& erro) {
        texto = textoDoErroTransporte(erro);
    }
    // Closing the slaughter schedule puts its fixed notice before the cause, separated by a
    // carriage return; other operations get the bare cause.
    if (FIntegracao == TIntegracao::tiEscalaAbate)
        throw std::runtime_error(std::string(kPrefixoEscalaAbate) + "\r" + texto);
    throw std::runtime_error(texto);
}

bool TFMXTransporte::ExecutarRequisicaoREST(int ATipoToken, TRESTRequestMethod AMetodo,
                                            const std::string& APayload,
                                            const std::string& AToken) {
    FMSGRetorno.clear();
    // Credentials follow FIdApiIntegracao here, whereas the plain token request passes 0 and so
    // looks them up by name.
    const auto credenciais = criarCredenciais(Acesso, FCodigoEmpresaAutenticacao, FIdApiIntegracao);

    http::Requisicao requisicao;
    requisicao.metodo = nomeMetodo(AMetodo);
    requisicao.limiteConexaoMs = LimiteConexaoRestMs;
    requisicao.limiteLeituraMs = LimiteLeituraRestMs;
    // The deadline applies together with the longer REST limits, so a set Prazo can end the
    // request well before 30000 ms.
    requisicao.prazo = Prazo;
    requisicao.cabecalhos.emplace_back("Accept", "application/json");
    if (ATipoToken == kTokenBearer)
        requisicao.cabecalhos.emplace_back("Authorization", "Bearer " + AToken);
    else
        requisicao.cabecalhos.emplace_back("x-access-token", AToken);
    if (AMetodo == TRESTRequestMethod::rmGET) {
        // The query is attached before joining, so juntarUrl only adjusts the slashes between base
        // and resource: "/seq" with payload "a=1" ends as "/seq?a=1".
        requisicao.url = juntarUrl(credenciais->BASEURL(), FServico + "?" + APayload);
    } else {
        requisicao.url = juntarUrl(credenciais->BASEURL(), FServico);
        requisicao.cabecalhos.emplace_back("Content-Type", "application/json");
        requisicao.corpo = APayload;
    }

    // Nothing is caught here: a transport exception reaches the caller with its own text, without
    // the fixed socket message of the plain client.
    const http::Resposta resposta = enviar(requisicao);
    // Other 2xx statuses, such as 201 or 204, count as failures here.
    if (resposta.status != 200) {
        const std::string inicio =
            "O Serviço (" + FServico + ") falhou. Código: " + std::to_string(resposta.status);
        if (resposta.corpo.empty())
            throw std::runtime_error(inicio + " Mensagem: Erro desconhecido");
        throw std::runtime_error(
            inicio + " Mensagem: " + json::LeituraJson::ler(resposta.corpo).membro("message"));
    }
    // Reached only on status 200; after any failure FMSGRetorno stays empty from the clearing at
    // the start.
    FMSGRetorno = resposta.corpo;
    return true;
}

std::string TFMXTransporte::AutenticacaoExceptionEcoTraceMETODO() {
    // Built outside the try, so a failure to read credentials keeps its own text and gets no
    // authentication prefix.
    http::Requisicao requisicao = requisicaoTokenSimples();

    http::Resposta resposta;
    try {
        resposta = enviar(requisicao);
    } catch (const std::exception& erro) {
        throw std::runtime_error("Autenticação falhou: " + textoDoErroTransporte(erro));
    }
    if (!sucesso(resposta.status)) {
        std::string texto;
        // A message supplied by the platform is thrown as it is; the prefix is added only when the
        // whole body has to be quoted. A reply holding just "code" is therefore quoted in full.
        if (!membroDoErro(resposta.corpo, {"error", "message"}, texto))
            texto = "Autenticação falhou: " + resposta.corpo;
        throw std::runtime_error(texto);
    }
    // A 2xx reply without a body is not an error: the caller gets an empty token and has to check
    // for it.
    if (resposta.corpo.empty()) return {};
    return tokenDaResposta(resposta.corpo);
}

std::string TFMXTransporte::AutenticacaoEcoTraceMETODO() {
    // Built once for all tries, so they use the same credentials and share one Prazo. A failure
    // while building it is thrown at once, neither retried nor logged.
    http::Requisicao requisicao = requisicaoTokenSimples();

    std::string resposta;
    // Tries follow each other without a pause. The first 2xx reply ends the loop even when its
    // body is empty.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        std::string texto;
        try {
            const http::Resposta recebida = enviar(requisicao);
            if (sucesso(recebida.status)) {
                resposta = recebida.corpo;
                break;
            }
            texto = textoDoStatus(recebida.corpo);
        } catch (const std::exception& erro) {
            texto = textoDoErroTransporte(erro);
        }
        // Calling an unset std::function would throw, hence the test. Each failed try writes its
        // own record, so three failures give three.
        if (GravarLog)
            GravarLog(kEnvioFalhaAutenticacao,
                      "{\"msg\": " + json::textoJson(texto) + ", \"success\": false}");
    }
    // Covers three failed tries as well as a successful reply with no body. A reply with an
    // invalid token still throws below, after the loop, and is not tried again.
    if (resposta.empty()) return {};
    return tokenDaResposta(resposta);
}

void TFMXTransporte::AquecerConexao() {
    try {
        // The id 0 picks the same credentials as requisicaoTokenSimples, so the opened connection
        // leads to the server that the token request will use.
        const auto credenciais = criarCredenciais(Acesso, FCodigoEmpresaAutenticacao, 0);
        // This request does not pass through enviar, so the trust store and address file are set
        // by hand. Method, headers and body are left out because nothing is sent.
        http::Requisicao modelo;
        modelo.url = credenciais->BASEURL() + kCaminhoToken;
        modelo.limiteConexaoMs = LimiteConexaoMs;
        modelo.arquivoCertificados = configuracaoInstalacao().certificadosConfiaveis;
        modelo.arquivoEnderecos = arquivoEnderecos();
        http::aquecerConexao(modelo);
    } catch (const std::exception&) {
        // Nothing to open ahead (no credentials, no address): the requests will say why.
    }
}

std::string TFMXTransporte::AutenticacaoExceptionEcoTraceMETODO_IA() {
    // Unlike the plain token requests, this one honours FIdApiIntegracao; with 0 it too falls back
    // to the API name.
    const auto credenciais = criarCredenciais(Acesso, FCodigoEmpresaAutenticacao, FIdApiIntegracao);

    http::Requisicao requisicao;
    requisicao.metodo = "POST";
    requisicao.url = juntarUrl(credenciais->BASEURL(), kRecursoTokenRest);
    requisicao.limiteConexaoMs = LimiteConexaoRestMs;
    requisicao.limiteLeituraMs = LimiteLeituraRestMs;
    requisicao.prazo = Prazo;
    requisicao.cabecalhos.emplace_back("Accept", "application/json");
    requisicao.cabecalhos.emplace_back("Content-Type", "application/json");
    // This endpoint is sent only email and password, without the cnpj that the plain client's body
    // carries.
    requisicao.corpo = json::ObjetoJson()
                           .texto("email", credenciais->EMAIL())
                           .texto("password", credenciais->SENHA())
                           .json();

    const http::Resposta resposta = enviar(requisicao);
    // Same rule as ExecutarRequisicaoREST: only 200 succeeds, and an empty error body gets a fixed
    // text because there is no "message" to read.
    if (resposta.status != 200) {
        const std::string inicio =
            "Autenticação falhou. Código: " + std::to_string(resposta.status);
        if (resposta.corpo.empty())
            throw std::runtime_error(inicio + " Mensagem:  Erro desconhecido");
        throw std::runtime_error(
            inicio + " Mensagem: " + json::LeituraJson::ler(resposta.corpo).membro("message"));
    }
    // There is no empty-body exit as in the plain client: whatever came with status 200 is read as
    // JSON and its token checked.
    return tokenDaResposta(resposta.corpo);
}

}  // namespace zanto
