#pragma once

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One synchronous HTTP(S) exchange through libcurl. The server's certificate and host name are
// always verified, against the system's trust store or the given PEM file. Connections are kept
// alive and reused by later requests of the process (same host, port and TLS settings); a kept
// connection that the server has closed meanwhile is replaced by libcurl without failing the
// request.
//
// The name lookup is bounded like the rest of the exchange (connect limit and deadline). The
// address a host last answered from is kept, in the process and in a file when one is given;
// when the lookup fails or times out the request is made again to that address (the host name
// still names the server for TLS), and for a minute after such a failure the kept address is
// used at once, without waiting for the name server again.
namespace zanto::http {

using Relogio = std::chrono::steady_clock;

// The largest reply body kept by default.
inline constexpr std::size_t kTamanhoMaximoResposta = 1024 * 1024;

struct Requisicao {
    std::string metodo = "GET";  // GET, POST or PUT
    std::string url;
    std::vector<std::pair<std::string, std::string>> cabecalhos;  // sent in this order
    std::string corpo;                                            // POST and PUT only
    long limiteConexaoMs = 0;                                     // 0: libcurl's default
    long limiteLeituraMs = 0;         // longest silence once connected; 0: none
    // The whole exchange ends by this instant whatever the server does; the default: no end.
    Relogio::time_point prazo{};
    // A reply body longer than this is refused, and its transfer stopped; 0: no limit.
    std::size_t tamanhoMaximoResposta = kTamanhoMaximoResposta;
    std::string arquivoCertificados;  // trusted certificates (PEM); empty: the system's store
    // Where the last good address of each host is kept across restarts; empty: in the process
    // only.
    std::string arquivoEnderecos;
};

struct Resposta {
    long status = 0;
    std::string corpo;
    // Set when the kept address stood in for a failed name lookup: says so, for the operator.
    std::string aviso;
};

// The request got no HTTP answer. servidorInalcancavel() is true when the server could not be
// reached at all (name not resolved, connection refused, connect time-out); the message then
// starts with "Socket Error". The message never holds the request's headers or body.
class ErroTransporte : public std::runtime_error {
  public:
    ErroTransporte(const std::string& mensagem, bool servidorInalcancavel)
        : std::runtime_error(mensagem), inalcancavel_(servidorInalcancavel) {}
    bool servidorInalcancavel() const { return inalcancavel_; }

  private:
    bool inalcancavel_;
};

// Sends the request and returns any answer the server gave, whatever its status; throws
// ErroTransporte when there is none, when the deadline passes first, or when the reply body
// exceeds its limit.
Resposta executar(const Requisicao& requisicao);

// Opens a connection to the server `modelo.url` names (name lookup, TCP, TLS, with the request's
// trust file, connect limit and kept-address file) ahead of the requests that will need it, on a
// thread of its own, and returns at once; nothing is sent on it. Does nothing while one to that
// server is opening or open. Later requests to that server (same scheme, host, port and trust
// file) are written on it while the server keeps it open, and it is kept for the next ones when
// the reply allows. A connection that cannot be opened, or is found closed, changes nothing: the
// request goes as it would without it.
void aquecerConexao(const Requisicao& modelo);

// Closes the connections kept for reuse and those opened ahead (an opening in progress is
// stopped); later requests open new ones. Safe to call at any time from the thread that makes the
// requests, and more than once.
void liberarConexoes();

// Forgets the addresses kept in the process (not the file) and any recent lookup failure.
void esquecerEnderecos();

// Percent-encodes a query value (UTF-8 bytes; letters, digits and - . _ ~ stay as they are).
std::string codificarValorUrl(std::string_view valor);

}  // namespace zanto::http
