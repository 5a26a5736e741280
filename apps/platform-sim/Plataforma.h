#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zanto::simulador {

// Faults the stand-in can play instead of its normal answer.
enum class Falha {
    Nenhuma,
    Recusar,
    NaoAutorizado,
    NaoAutorizadoVazio,
    ErroServidor,
    ErroServidorLongo,  // 500 with a 20 KiB HTML page, as a proxy in the way answers
    SemSucesso,
    Criado,
    Travar,
    Gotejar,  // the reply's bytes one every 0.4 s, never complete
    Enorme,   // a 100 MiB body, streamed
    Lento,    // the whole (normal) reply after atrasoFalhaMs
    BytesInvalidos,
    EmPedacos,  // the normal answer's body in chunks of a few bytes (chunked transfer coding)
    Fechar,     // the normal answer with "Connection: close", then the connection closed
};

struct ConfiguracaoPlataforma {
    std::string email;
    std::string senha;  // from a file or the environment, never from the command line
    std::string cnpj;   // checked when not empty
    std::string arquivoRegistro;
    Falha falha = Falha::Nenhuma;
    int quantidadeFalhas = -1;  // faulted requests before normal answers; -1: all
    std::string caminhoFalha;   // only paths starting with this are faulted; empty: all
    int atrasoMs = 0;           // every answer waits this long first
    int atrasoFalhaMs = 3000;   // the slow fault's wait
    std::string tokenFixo;      // handed out as every token when not empty
};

// The platform's behaviour, attached to an HTTP(S) server.
class Plataforma {
  public:
    Plataforma(ConfiguracaoPlataforma configuracao, const std::atomic<bool>& parar);
    void instalar(httplib::Server& servidor);

  private:
    void tokenSimples(const httplib::Request& req, httplib::Response& res);
    void tokenRest(const httplib::Request& req, httplib::Response& res);
    void recurso(const httplib::Request& req, httplib::Response& res);
    // A token for the configured login (and CNPJ, when asked), else 401 with the refusal.
    void responderToken(const httplib::Request& req, httplib::Response& res, bool comCnpj,
                        const nlohmann::json& recusa);
    // Plays the configured fault for this request; false when it answers normally.
    bool aplicarFalha(const httplib::Request& req, httplib::Response& res);
    // Waits this long unless the stand-in stops first; false when it stops.
    bool esperar(int ms) const;
    std::string emitirToken();
    bool tokenValido(const httplib::Request& req) const;
    void registrar(const httplib::Request& req, const httplib::Response& res);

    ConfiguracaoPlataforma config_;
    const std::atomic<bool>& parar_;
    mutable std::mutex trava_;
    std::set<std::string> tokens_;
    int falhasAplicadas_ = 0;
};

}  // namespace zanto::simulador
