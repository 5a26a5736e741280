#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "system/Http.h"

// Connections opened ahead of their requests (see http::aquecerConexao): one per server, parked
// until a request to that server comes, then used for HTTP/1.1 exchanges written and read
// through libcurl's connect-only interface.
namespace zanto::http {

class ConexaoAquecida {
  public:
    // Starts opening a connection to the server of `modelo.url` on a thread of its own.
    explicit ConexaoAquecida(const Requisicao& modelo);
    // Stops an opening in progress (within one poll interval) and closes the connection.
    ~ConexaoAquecida();
    ConexaoAquecida(const ConexaoAquecida&) = delete;
    ConexaoAquecida& operator=(const ConexaoAquecida&) = delete;

    // Whether the opening has ended, either way.
    bool terminou();
    // Waits for the opening to end, until `ate` at most; true when the connection is open and
    // the server has not closed it meanwhile (as far as can be seen without a request). Only
    // from the thread that makes the requests.
    bool aberta(Relogio::time_point ate);
    // One exchange on the open connection, under the request's deadline, read limit and size
    // limit. nullopt when the connection turns out closed or fails before any byte of the reply:
    // the server got nothing it answered, so the request may go on a new connection. Throws
    // ErroTransporte for the rest, as http::executar does.
    std::optional<Resposta> trocar(const Requisicao& requisicao);
    // Whether the last reply leaves the connection open for the next request.
    bool reutilizavel() const { return reutilizavel_; }

  private:
    struct Handles;
    void abrir();
    bool conectar(const std::string& resolver, bool& nomeFalhou);

    Requisicao modelo_;
    std::unique_ptr<Handles> handles_;
    std::string aviso_;  // set when the kept address stood in for the name lookup
    std::mutex trava_;
    std::condition_variable terminouSinal_;
    bool terminou_ = false;  // guarded by trava_
    bool conectada_ = false;
    bool reutilizavel_ = false;
    std::atomic<bool> parar_{false};
    std::thread abertura_;
};

// The parked connection for the request's server takes the request (see ConexaoAquecida::trocar);
// nullopt when there is none or it could not be used.
std::optional<Resposta> trocarEmConexaoAquecida(const Requisicao& requisicao);
// Closes every parked connection and stops those opening.
void fecharConexoesAquecidas();

}  // namespace zanto::http
