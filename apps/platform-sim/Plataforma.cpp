/*
 * Answers the platform's HTTP requests through handlers hung on an httplib server. A request first
 * passes the configured delay and fault; if no fault answers it, token endpoints compare the login
 * and hand out a token, while other paths demand a token handed out earlier. Once a handler
 * returns, its request and status are appended to the record. Handlers may run on several threads,
 * so the token set, the fault counter and the record file share one mutex, which is not recursive:
 * nothing that takes it may be called while holding it.
 */
#include "Plataforma.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

namespace zanto::simulador {

namespace {

using Json = nlohmann::json;

constexpr const char* kOculto = "***";
// The trickled reply announces this length and never reaches it.
constexpr std::size_t kTamanhoGotejado = 1024 * 1024;
constexpr std::size_t kTamanhoEnorme = 100 * 1024 * 1024;

void responderJson(httplib::Response& res, int status, const Json& corpo) {
    res.status = status;
    // Replies echo the request's path, which may hold bytes that are not UTF-8. With the replace
    // handler dump() writes a replacement character for them; the default handler would throw.
    res.set_content(corpo.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

// The body with the value of its "password" member replaced, every other byte as received: the
// record shows what was sent without keeping the secret.
std::string ocultarSenha(const std::string& corpo) {
    const std::string chave = "\"password\"";
    // Works on the text and not on parsed JSON, so a malformed body is still recorded as it came.
    // For example {"password":"a\"b","x":1} becomes {"password":"***","x":1}.
    std::string saida = corpo;
    for (auto p = saida.find(chave); p != std::string::npos; p = saida.find(chave, p + 1)) {
        auto inicio = saida.find_first_not_of(" \t\r\n", p + chave.size());
        // Without a colon after it, the match is a value or plain text and not a member name, so
        // the search goes on from the next character.
        if (inicio == std::string::npos || saida[inicio] != ':') continue;
        inicio = saida.find_first_not_of(" \t\r\n", inicio + 1);
        if (inicio == std::string::npos || saida[inicio] != '"') continue;
        auto fim = inicio + 1;
        while (fim < saida.size() && saida[fim] != '"') fim += saida[fim] == '\\' ? 2 : 1;
        // A backslash skips two characters, so an escaped quote does not end the value and fim may
        // pass the end by one. If no closing quote was found, the rest of the body is hidden,
        // since all of it may belong to the password.
        if (fim >= saida.size()) {
            saida.replace(inicio + 1, std::string::npos, kOculto);
            break;
        }
        saida.replace(inicio + 1, fim - inicio - 1, kOculto);
    }
    return saida;
}

bool igualSemCaixa(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts matter too: tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The token the request carries, or empty if none. x-access-token wins over Authorization when
// both are sent, and the "Bearer " prefix (7 characters) must match in case.
std::string tokenDoPedido(const httplib::Request& req) {
    if (req.has_header("x-access-token")) return req.get_header_value("x-access-token");
    const std::string autorizacao = req.get_header_value("Authorization");
    if (autorizacao.rfind("Bearer ", 0) == 0) return autorizacao.substr(7);
    return {};
}

}  // namespace

// Only a reference to the stop flag is kept, so the flag must outlive this object.
Plataforma::Plataforma(ConfiguracaoPlataforma configuracao, const std::atomic<bool>& parar)
    : config_(std::move(configuracao)), parar_(parar) {}

// The handlers keep this object's address: it must stay alive and in place for as long as the
// server handles requests.
void Plataforma::instalar(httplib::Server& servidor) {
    // Each request is recorded before its answer goes out, so a client that got the answer
    // finds the request in the record.
    using Tratador = void (Plataforma::*)(const httplib::Request&, httplib::Response&);
    auto registrando = [this](Tratador tratador) {
        return [this, tratador](const httplib::Request& q, httplib::Response& r) {
            (this->*tratador)(q, r);
            // Skipping the record once stopping also keeps a hung request from being recorded
            // twice: Falha::Travar records it itself and returns only after parar_ is set.
            if (!parar_) registrar(q, r);
        };
    };
    servidor.Post("/Ecotrace/Autenticacao", registrando(&Plataforma::tokenSimples));
    servidor.Post("/auth/get-token", registrando(&Plataforma::tokenRest));
    // httplib takes the first pattern that matches, in order of registration, so these catch-all
    // routes must come after the two token routes.
    servidor.Get(".*", registrando(&Plataforma::recurso));
    servidor.Post(".*", registrando(&Plataforma::recurso));
    servidor.Put(".*", registrando(&Plataforma::recurso));
}

// On true the reply is complete and the caller must return without touching it. Callers ask before
// checking login or token, so a fault that answers does so whatever the credentials, and issues no
// token.
bool Plataforma::aplicarFalha(const httplib::Request& req, httplib::Response& res) {
    if (config_.atrasoMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(config_.atrasoMs));
    if (config_.falha == Falha::Nenhuma) return false;
    if (!config_.caminhoFalha.empty() && req.path.rfind(config_.caminhoFalha, 0) != 0)
        return false;
    {
        // Only requests that passed the path filter are counted. With quantidadeFalhas 2 the
        // counter goes 0, 1, 2 and the third such request is answered normally; -1 skips the limit
        // and 0 faults nothing. The lock ends before the switch because some faults wait long, and
        // Travar calls registrar, which takes the same mutex.
        std::lock_guard<std::mutex> trava(trava_);
        if (config_.quantidadeFalhas >= 0 && falhasAplicadas_ >= config_.quantidadeFalhas)
            return false;
        ++falhasAplicadas_;
    }
    switch (config_.falha) {
        case Falha::NaoAutorizado:
            responderJson(res, 401, {{"error", "Acesso negado pela plataforma"},
                                     {"message", "Acesso negado pela plataforma"}});
            return true;
        case Falha::NaoAutorizadoVazio:
            res.status = 401;
            return true;
        case Falha::Criado:
            responderJson(res, 201, {{"msg", "Criado"}, {"message", "Criado"}, {"success", true}});
            return true;
        case Falha::ErroServidor:
            res.status = 500;
            res.set_content(
                "<html><head><title>500 Internal Server Error</title></head>"
                "<body><h1>Internal Server Error</h1><p>\"Falha\" no servidor</p></body></html>",
                "text/html");
            return true;
        case Falha::ErroServidorLongo: {
            std::string pagina =
                "<html><head><title>500 Internal Server Error</title></head><body>";
            while (pagina.size() < 20 * 1024) pagina += "<p>upstream request failed</p>";
            res.status = 500;
            res.set_content(pagina + "</body></html>", "text/html");
            return true;
        }
        case Falha::SemSucesso:
            responderJson(res, 200, {{"msg", "Registro rejeitado pela plataforma"},
                                     {"success", false}});
            return true;
        case Falha::BytesInvalidos: {
            // A reply that is not valid UTF-8 and holds a NUL byte.
            static const char corpo[] =
                "{\"msg\":\"Peso \xFF\xFE inv\xE1lido \0 fim\",\"success\":true}";
            res.status = 200;
            // The length is passed because a string built from the bare pointer would end at the
            // NUL in the middle; the -1 drops the terminator that sizeof counts.
            res.set_content(std::string(corpo, sizeof corpo - 1), "application/json");
            return true;
        }
        case Falha::Travar:
            // Accepted and never answered (recorded with status 0): held until the stand-in
            // stops.
            res.status = 0;
            // Recorded before the wait, since the wrapper in instalar no longer records once
            // parar_ ends the loop.
            registrar(req, res);
            while (!parar_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.status = 503;
            return true;
        case Falha::Gotejar:
            // One byte every 0.4 s: never silent long enough for a read limit, never complete.
            res.status = 200;
            // The provider runs after the handler has returned, so the request is already recorded
            // with status 200 when the first byte leaves. At 0.4 s a byte, the announced 1048576
            // bytes would take almost five days.
            res.set_content_provider(kTamanhoGotejado, "application/json",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // Returning false makes httplib drop the reply, so
                                         // stopping need not wait for the rest of the body.
                                         if (!esperar(400)) return false;
                                         return sink.write(offset == 0 ? "{" : " ", 1);
                                     });
            return true;
        case Falha::Enorme:
            // Streamed in blocks without a declared length, so that only counting what arrives
            // finds the size.
            res.status = 200;
            res.set_chunked_content_provider("application/json", [this](size_t offset,
                                                                        httplib::DataSink& sink) {
                static const std::string bloco(64 * 1024, 'x');
                if (parar_) return false;
                if (offset >= kTamanhoEnorme) {
                    sink.done();
                    return true;
                }
                if (offset == 0) return sink.write("{\"msg\":\"", 8);
                // The opening piece has 8 bytes, so 1599 full blocks of 65536 follow and then one
                // of 65528. The min() cuts that last block so that the total is exactly
                // kTamanhoEnorme.
                return sink.write(bloco.data(), std::min(bloco.size(), kTamanhoEnorme - offset));
            });
            return true;
        case Falha::EmPedacos: {
            // The normal answer, in small chunks: length known only by reading them all.
            const std::string corpo =
                Json{{"msg", "Recebido: " + req.method + " " + req.path}, {"success", true}}.dump();
            res.status = 200;
            // The body is captured by copy because the provider is called after this function's
            // locals are gone. For POST /x it has 42 bytes and leaves in six chunks of 7.
            res.set_chunked_content_provider(
                "application/json", [corpo](size_t offset, httplib::DataSink& sink) {
                    if (offset >= corpo.size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(corpo.data() + offset,
                                      std::min<size_t>(7, corpo.size() - offset));
                });
            return true;
        }
        case Falha::Fechar:
            responderJson(res, 200,
                          {{"msg", "Recebido: " + req.method + " " + req.path}, {"success", true}});
            res.set_header("Connection", "close");
            return true;
        case Falha::Lento:
            // False lets the caller go on to its usual checks and answer, though the request has
            // used up one of the counted faults.
            esperar(config_.atrasoFalhaMs);
            return false;
        // Recusar ends here, but main never starts a server for it. A new fault without a case of
        // its own would also be answered normally.
        default: return false;
    }
}

bool Plataforma::esperar(int ms) const {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Sleeps in short steps so that a stop is noticed within about 10 ms; the steady clock keeps
    // the wait unaffected by changes to the system time.
    while (!parar_ && std::chrono::steady_clock::now() < fim)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !parar_;
}

std::string Plataforma::emitirToken() {
    if (!config_.tokenFixo.empty()) {
        std::lock_guard<std::mutex> trava(trava_);
        // The fixed token goes into the set as well, so tokenValido needs no special case, and
        // inserting it again changes nothing. It is accepted only after a login has handed it out.
        tokens_.insert(config_.tokenFixo);
        return config_.tokenFixo;
    }
    // One generator per thread, so drawing numbers needs no lock.
    static thread_local std::mt19937_64 gerador{std::random_device{}()};
    char buffer[40];
    // Two 64-bit numbers padded to 16 hex digits each give 32 characters plus the terminator,
    // which fits the 40 bytes.
    std::snprintf(buffer, sizeof buffer, "%016llx%016llx",
                  static_cast<unsigned long long>(gerador()),
                  static_cast<unsigned long long>(gerador()));
    std::lock_guard<std::mutex> trava(trava_);
    tokens_.insert(buffer);
    return buffer;
}

bool Plataforma::tokenValido(const httplib::Request& req) const {
    const std::string token = tokenDoPedido(req);
    // Takes the mutex itself, so callers must not hold it. Tokens are never removed from the set
    // and stay valid until the process ends.
    std::lock_guard<std::mutex> trava(trava_);
    return !token.empty() && tokens_.count(token) > 0;
}

void Plataforma::tokenSimples(const httplib::Request& req, httplib::Response& res) {
    responderToken(req, res, true, {{"error", "Usuário, senha ou CNPJ inválidos"}});
}

void Plataforma::tokenRest(const httplib::Request& req, httplib::Response& res) {
    responderToken(req, res, false, {{"message", "Usuário ou senha inválidos"}});
}

void Plataforma::responderToken(const httplib::Request& req, httplib::Response& res,
                                bool comCnpj, const nlohmann::json& recusa) {
    if (aplicarFalha(req, res)) return;
    // With exceptions off, a body that is not JSON gives a discarded value, which is not an
    // object. Every member then reads as empty, and the request is refused with 401 like a wrong
    // login.
    const Json corpo = Json::parse(req.body, nullptr, false);
    auto texto = [&](const char* membro) {
        const auto achado = corpo.is_object() ? corpo.find(membro) : corpo.end();
        return corpo.is_object() && achado != corpo.end() && achado->is_string()
                   ? achado->get<std::string>()
                   : std::string();
    };
    // An empty configured email refuses everybody; without that test a missing email would equal
    // it. The CNPJ counts only where the endpoint asks for it and one is configured.
    const bool valido = !config_.email.empty() && texto("email") == config_.email &&
                        texto("password") == config_.senha &&
                        (!comCnpj || config_.cnpj.empty() || texto("cnpj") == config_.cnpj);
    if (!valido) {
        responderJson(res, 401, recusa);
        return;
    }
    responderJson(res, 200, {{"token", emitirToken()}});
}

void Plataforma::recurso(const httplib::Request& req, httplib::Response& res) {
    if (aplicarFalha(req, res)) return;
    if (!tokenValido(req)) {
        responderJson(res, 401, {{"error", "Token inválido ou ausente"},
                                 {"message", "Token inválido ou ausente"}});
        return;
    }
    // A barcode request is answered with the carcass's barcode record, as JSON text in "msg".
    if (req.method == "GET" && req.has_param("in_nr_sequencial")) {
        const std::string sequencial = req.get_param_value("in_nr_sequencial");
        const std::string lado = req.get_param_value("in_nr_lado");
        const std::string lote = req.get_param_value("in_nr_lote_abate");
        // The barcode joins the request's own values: lot 12, sequence 34 and side 1 give
        // 78912341. A missing parameter reads as empty text, and atoll turns that into 0. The
        // weights are the same for every carcass.
        const Json registro = {
            {"dt_abate", req.get_param_value("in_dt_abate") + "T00:00:00.000Z"},
            {"cod_barra", "789" + lote + sequencial + lado},
            {"nr_sequencial", std::atoll(sequencial.c_str())},
            {"nr_lote_abate", lote},
            {"tipo_selo", "SISBOV"},
            {"pesoVivo", 480.5},
            {"pesoCarcaca", 260.25},
            {"pesoPagadoria", 255},
            {"nr_lado", std::atoll(lado.c_str())},
        };
        // registro is dumped to text first, so the client has to parse twice: the reply, then its
        // "msg".
        responderJson(res, 200, {{"msg", registro.dump()}, {"success", true}});
        return;
    }
    responderJson(res, 200, {{"msg", "Recebido: " + req.method + " " + req.path},
                             {"success", true}});
}

void Plataforma::registrar(const httplib::Request& req, const httplib::Response& res) {
    if (config_.arquivoRegistro.empty()) return;
    Json cabecalhos = Json::object();
    for (const auto& [nome, valor] : req.headers) {
        // httplib itself puts these connection details among the headers; the record keeps what
        // the client sent.
        if (nome == "REMOTE_ADDR" || nome == "REMOTE_PORT" || nome == "LOCAL_ADDR" ||
            nome == "LOCAL_PORT")
            continue;
        const bool secreto = igualSemCaixa(nome, "x-access-token") ||
                             igualSemCaixa(nome, "Authorization");
        // A header repeated under the same name keeps only its last value here.
        cabecalhos[nome] = secreto ? std::string(kOculto) : valor;
    }
    std::string consulta;
    // Cut from the raw target, so the query is recorded still percent-encoded.
    if (const auto p = req.target.find('?'); p != std::string::npos)
        consulta = req.target.substr(p + 1);
    // ordered_json keeps the members in this order on each line. token_valid tells whether the
    // request carried an issued token, even if a fault answered it. tokenValido locks trava_, so
    // the line is built before the lock below.
    const nlohmann::ordered_json linha = {
        {"method", req.method},
        {"path", req.path},
        {"query", consulta},
        {"headers", cabecalhos},
        {"body", ocultarSenha(req.body)},
        {"token_valid", tokenValido(req)},
        {"status", res.status},
        // The client's port tells the TCP connections apart: requests over one kept-alive
        // connection share it.
        {"client_port", req.remote_port},
    };
    std::lock_guard<std::mutex> trava(trava_);
    // Opened and closed for each request, so the line has reached the file before the reply
    // leaves. The lock keeps lines from different threads from mixing, and dump() escapes line
    // breaks inside strings, so each request stays on one line.
    std::ofstream saida(config_.arquivoRegistro, std::ios::app);
    saida << linha.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

}  // namespace zanto::simulador
