// zanto-platform-sim: a local stand-in for the outside traceability platform. It serves the
// token endpoints and every resource endpoint on 127.0.0.1 (HTTP, or HTTPS with --tls), checks
// the login and the token, records each request as one JSON line, and can play a fault instead
// of its normal answer. The first line printed is the base URL to configure.
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "Plataforma.h"

using zanto::simulador::ConfiguracaoPlataforma;
using zanto::simulador::Falha;
using zanto::simulador::Plataforma;

namespace {

// The one stop flag of the process: set by a signal or when listening ends, and polled by the
// loops here and by Plataforma, which holds a reference to it.
std::atomic<bool> g_parar{false};

// Does nothing but set the flag, because very little may be called inside a signal handler; the
// loops that poll it do the actual stopping.
void aoSinal(int) { g_parar = true; }

// Goes to standard output for --help and to standard error after a bad command line. It repeats
// names and numbers set elsewhere, such as the fault kinds, the 7-byte chunks and the 3000 ms
// default, and has to change with them.
const char* kUso =
    "usage: zanto-platform-sim --email LOGIN (--password-file FILE | env ZANTO_PLATFORM_PASSWORD)\n"
    "                          [--cnpj DIGITS] [--port N] [--tls CERT KEY] [--record FILE]\n"
    "                          [--fault KIND] [--fault-count N] [--fault-path PREFIX]\n"
    "                          [--fault-delay MS] [--delay MS] [--keep-alive-timeout S]\n"
    "                          [--token TEXT] [--split-replies]\n"
    "\n"
    "Stands in for the traceability platform on 127.0.0.1 (port 0: any free port).\n"
    "  POST /Ecotrace/Autenticacao {cnpj,email,password} and POST /auth/get-token\n"
    "  {email,password} hand out tokens for the configured login; every other path (GET, POST,\n"
    "  PUT) needs a token in x-access-token or Authorization: Bearer and answers\n"
    "  {\"msg\":...,\"success\":true}; a GET with in_nr_sequencial (barcode request) gets the\n"
    "  barcode record as JSON text in msg.\n"
    "  --record FILE   append each request as one JSON line (password and tokens hidden)\n"
    "  --fault KIND    refuse        nothing listens on the port (connection refused)\n"
    "                  unauthorized  401 {\"error\":...,\"message\":...}\n"
    "                  unauthorized-empty  401 with an empty body\n"
    "                  server-error  500 with an HTML page\n"
    "                  long-error    500 with a 20 KiB HTML page\n"
    "                  not-success   200 {\"msg\":...,\"success\":false}\n"
    "                  created       201 {\"msg\":...,\"message\":...,\"success\":true}\n"
    "                  hang          accept and never answer\n"
    "                  trickle       200, then the body one byte every 0.4 s, never complete\n"
    "                  huge          200 with a 100 MiB body, streamed in chunks\n"
    "                  slow          the normal answer, after --fault-delay MS (default 3000)\n"
    "                  invalid-bytes 200 with a body that is no valid UTF-8 and holds a NUL\n"
    "                  chunked       the normal answer, its body sent in chunks of 7 bytes\n"
    "                  close         the normal answer with Connection: close, then it closes\n"
    "  --fault-count N only the first N requests get the fault, later ones the normal answer\n"
    "  --fault-path P  only requests whose path starts with P get the fault\n"
    "  --fault-delay MS  the slow fault's wait\n"
    "  --delay MS      every answer waits MS milliseconds first\n"
    "  --token TEXT    hand out TEXT as every token (to try how clients take odd tokens)\n"
    "  --split-replies  leave out TCP_NODELAY, as many servers do: a reply's header and body\n"
    "                  leave in two writes, and on a kept connection the body waits for the\n"
    "                  client's delayed ACK (about 40 ms)\n"
    "  --keep-alive-timeout S  an idle kept-alive connection is closed after S seconds\n"
    "                  (default 5); one connection serves up to 100 requests\n"
    "Each recorded request carries client_port, the client's port of its TCP connection.\n"
    "The first line printed on standard output is the base URL (http://127.0.0.1:PORT).\n";

// Names must match exactly, case included; anything else throws and ends the program with the
// usage text. A new fault needs its enum value, a line here, a case in Plataforma::aplicarFalha
// and an entry in kUso.
Falha lerFalha(const std::string& nome) {
    if (nome == "none") return Falha::Nenhuma;
    if (nome == "refuse") return Falha::Recusar;
    if (nome == "unauthorized") return Falha::NaoAutorizado;
    if (nome == "unauthorized-empty") return Falha::NaoAutorizadoVazio;
    if (nome == "server-error") return Falha::ErroServidor;
    if (nome == "long-error") return Falha::ErroServidorLongo;
    if (nome == "created") return Falha::Criado;
    if (nome == "not-success") return Falha::SemSucesso;
    if (nome == "hang") return Falha::Travar;
    if (nome == "trickle") return Falha::Gotejar;
    if (nome == "huge") return Falha::Enorme;
    if (nome == "slow") return Falha::Lento;
    if (nome == "invalid-bytes") return Falha::BytesInvalidos;
    if (nome == "chunked") return Falha::EmPedacos;
    if (nome == "close") return Falha::Fechar;
    throw std::invalid_argument("unknown fault: " + nome);
}

int lerInteiro(const std::string& texto, const char* opcao) {
    char* fim = nullptr;
    const long valor = std::strtol(texto.c_str(), &fim, 10);
    // strtol reads "" as 0 and "12x" as 12, so the empty text and leftover characters are tested
    // apart. The upper limit, 65535000, fits an int of 32 bits, which makes the cast below exact;
    // a number too big for long comes back as LONG_MAX and fails the same test.
    if (texto.empty() || *fim != '\0' || valor < 0 || valor > 65535 * 1000L)
        throw std::invalid_argument(std::string(opcao) + " needs a non-negative number");
    return int(valor);
}

// The file wins over the environment when both are given.
std::string lerSenha(const std::string& arquivo) {
    if (!arquivo.empty()) {
        std::ifstream entrada(arquivo);
        if (!entrada) throw std::invalid_argument("cannot read the password file " + arquivo);
        std::string senha;
        // Only the first line counts, without its line feed, so a file saved with a final newline
        // gives the bare password.
        std::getline(entrada, senha);
        return senha;
    }
    const char* ambiente = std::getenv("ZANTO_PLATFORM_PASSWORD");
    // A variable that is set but empty is treated as missing.
    if (!ambiente || !*ambiente)
        throw std::invalid_argument("no password: --password-file or ZANTO_PLATFORM_PASSWORD");
    return ambiente;
}

// A free port, found by binding port 0 and closing the socket again.
int portaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves sin_port at 0, which asks the kernel to choose a port.
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    // The order matters: bind needs a valid socket, and only after bind can getsockname write the
    // chosen port into endereco.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0)
        throw std::runtime_error("no free port");
    ::close(s);
    // The port is stored in network byte order and must be converted before it is printed.
    return ntohs(endereco.sin_port);
}

}  // namespace

// Returns 2 for a bad command line or missing password, 1 when the certificate or the port cannot
// be used, and 0 after --help or a requested stop.
int main(int argc, char** argv) {
    ConfiguracaoPlataforma config;
    int porta = 0;
    int inativoSegundos = 5;
    bool dividirRespostas = false;
    std::string certificado, chave, arquivoSenha;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes the next argument and moves i past it, so the loop does not read a value as an
            // option. Each call consumes one argument: call it exactly once per value.
            auto valor = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "--email") config.email = valor();
            else if (a == "--password-file") arquivoSenha = valor();
            else if (a == "--cnpj") config.cnpj = valor();
            else if (a == "--port") porta = lerInteiro(valor(), "--port");
            else if (a == "--tls") {
                // Two separate statements fix the order, certificate first and then key; as
                // arguments of a single call they could be evaluated in either order.
                certificado = valor();
                chave = valor();
            } else if (a == "--record") config.arquivoRegistro = valor();
            else if (a == "--fault") config.falha = lerFalha(valor());
            else if (a == "--fault-count") config.quantidadeFalhas = lerInteiro(valor(), a.c_str());
            else if (a == "--fault-path") config.caminhoFalha = valor();
            else if (a == "--fault-delay")
                config.atrasoFalhaMs = lerInteiro(valor(), a.c_str());
            else if (a == "--delay") config.atrasoMs = lerInteiro(valor(), a.c_str());
            else if (a == "--keep-alive-timeout")
                inativoSegundos = lerInteiro(valor(), a.c_str());
            else if (a == "--token") config.tokenFixo = valor();
            else if (a == "--split-replies") dividirRespostas = true;
            else if (a == "--help" || a == "-h") {
                // Leaves at once, so --help works without --email or a password.
                std::cout << kUso;
                return 0;
            } else throw std::invalid_argument("unknown option " + a);
        }
        if (config.email.empty()) throw std::invalid_argument("--email is required");
        // Read only after the loop, so --password-file may stand anywhere on the command line and
        // the environment is consulted only when it was not given.
        config.senha = lerSenha(arquivoSenha);
    } catch (const std::exception& erro) {
        std::cerr << "zanto-platform-sim: " << erro.what() << "\n\n" << kUso;
        return 2;
    }

    signal(SIGTERM, aoSinal);
    signal(SIGINT, aoSinal);
    // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the
    // process, which is likely with the long replies of the trickle and huge faults. Ignored, the
    // write just fails.
    signal(SIGPIPE, SIG_IGN);
    const std::string esquema = certificado.empty() ? "http" : "https";

    // This fault is played by having no server at all, so it is handled before one is created; the
    // fault count, path and delays have no effect on it.
    if (config.falha == Falha::Recusar) {
        // Nothing listens: every connection is refused.
        const int livre = porta ? porta : portaLivre();
        // endl flushes, so a program reading this output through a pipe gets the URL now and not
        // when the process ends.
        std::cout << esquema << "://127.0.0.1:" << livre << std::endl;
        while (!g_parar) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 0;
    }

    // Held through the base class, so everything below is the same for HTTP and HTTPS.
    std::unique_ptr<httplib::Server> servidor;
    if (certificado.empty())
        servidor = std::make_unique<httplib::Server>();
    else
        servidor = std::make_unique<httplib::SSLServer>(certificado.c_str(), chave.c_str());
    // For HTTPS this is false when the certificate or key could not be loaded; it is checked
    // before the URL is printed, so no address is announced for a server that cannot work.
    if (!servidor->is_valid()) {
        std::cerr << "zanto-platform-sim: cannot load the certificate or key\n";
        return 1;
    }
    // A reply's header and body are written separately: without TCP_NODELAY the body of every
    // reply after the first on a connection waits for the client's delayed ACK.
    servidor->set_tcp_nodelay(!dividirRespostas);
    servidor->set_keep_alive_max_count(100);
    // Idle seconds, not the length of a connection: a client that keeps sending stays connected up
    // to the request limit above.
    servidor->set_keep_alive_timeout(inativoSegundos);
    // Holds its own copy of config, so later changes to config would have no effect. The server's
    // handlers point to this object, so it has to exist until listening has ended and the watcher
    // is joined.
    Plataforma plataforma(config, g_parar);
    plataforma.instalar(*servidor);

    // bind_to_port reports only success, while bind_to_any_port returns the port or a negative
    // number; the inner choice brings both to one form. With --port 8080 the result is 8080, or -1
    // if it is taken; with 0 it is the port the system picked.
    const int escolhida = porta ? (servidor->bind_to_port("127.0.0.1", porta) ? porta : -1)
                                : servidor->bind_to_any_port("127.0.0.1");
    if (escolhida <= 0) {
        std::cerr << "zanto-platform-sim: cannot listen on 127.0.0.1:" << porta << "\n";
        return 1;
    }
    // Printed only once the port is bound, so the address is final when the reader sees it.
    std::cout << esquema << "://127.0.0.1:" << escolhida << std::endl;

    // Tells the watcher that listen_after_bind has returned and no forced exit is needed.
    std::atomic<bool> encerrado{false};
    // A thread of its own is needed because listen_after_bind blocks main, and the signal handler
    // may not call stop() itself.
    std::thread vigia([&] {
        while (!g_parar) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Makes listen_after_bind stop accepting connections; it returns when the workers are
        // done. The loop below gives them about 0.3 s (30 waits of 10 ms).
        servidor->stop();
        // A kept-alive connection holds its worker until the client closes it or its idle time
        // passes; the stand-in does not wait for that. Nothing is recorded once stopping.
        for (int i = 0; i < 30 && !encerrado; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Ends the process at once, without destructors or exit handlers, and still reports
        // success.
        if (!encerrado) std::_Exit(0);
    });
    servidor->listen_after_bind();
    // Set before g_parar on purpose: if listening ended without a signal, the watcher wakes up on
    // g_parar and must already find encerrado true, or it could force the exit.
    encerrado = true;
    // Without this the watcher would keep waiting for a signal when the server ended on its own,
    // and join() would never return.
    g_parar = true;
    // The watcher uses servidor and encerrado by reference, so it must finish before they are
    // destroyed; destroying a thread not yet joined would also terminate the program.
    vigia.join();
    return 0;
}
