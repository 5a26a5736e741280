// zanto-label-printer: stands in for a thermal label printer. It listens on 127.0.0.1 like a
// port-9100 printer (every connection is one job) and/or creates a pseudo-terminal for a printer
// on a device port (a pause of 300 ms ends a job), prints every job received on its standard
// output and appends its bytes, unchanged, to a capture file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/PseudoTerminal.h"
#include "common/Sinais.h"

namespace {

using zanto::ferramentas::g_parar;

const char* kUso =
    "usage: zanto-label-printer [--listen PORT] [--link PATH] [--capture FILE] [--quiet]\n"
    "\n"
    "Receives labels and shows each one; at least one of --listen and --link is needed.\n"
    "  --listen PORT   accept jobs on 127.0.0.1:PORT, one job per connection (0: any free port)\n"
    "  --link PATH     create a pseudo-terminal and make PATH a symbolic link to it;\n"
    "                  a pause of 300 ms ends a job\n"
    "  --capture FILE  append the bytes of every job to FILE\n"
    "  --quiet         do not print the jobs\n"
    "The first lines printed tell where it listens: \"listen 127.0.0.1:PORT\", \"device PATH\".\n";

constexpr int kPausaFimTrabalhoMs = 300;

struct Opcoes {
    int porta = -1;
    std::string link, captura;
    bool silencioso = false;
};

Opcoes lerOpcoes(int argc, char** argv) {
    Opcoes o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--listen") {
            o.porta = std::stoi(valor());
            if (o.porta < 0 || o.porta > 65535) throw std::invalid_argument("bad --listen port");
        } else if (a == "--link") {
            o.link = valor();
        } else if (a == "--capture") {
            o.captura = valor();
        } else if (a == "--quiet") {
            o.silencioso = true;
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUso, stdout);
            std::exit(0);
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    if (o.porta < 0 && o.link.empty()) throw std::invalid_argument("give --listen or --link");
    return o;
}

// One finished job: shown, then appended to the capture file.
void entregar(const Opcoes& o, const std::string& origem, const std::string& bytes) {
    if (bytes.empty()) return;
    if (!o.silencioso) {
        std::string texto;
        for (char c : bytes)
            if (c != '\r') texto += c;
        if (texto.back() != '\n') texto += '\n';
        std::printf("----- label from %s, %zu bytes -----\n%s", origem.c_str(), bytes.size(),
                    texto.c_str());
        std::fflush(stdout);
    }
    if (o.captura.empty()) return;
    const int fd = ::open(o.captura.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "zanto-label-printer: %s: %s\n", o.captura.c_str(),
                     std::strerror(errno));
        return;
    }
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        feito += std::size_t(n);
    }
    ::close(fd);
}

int escutar(int porta, int& portaEscolhida) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int sim = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    socklen_t tamanho = sizeof endereco;
    if (bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
        listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) {
        ::close(s);
        return -1;
    }
    portaEscolhida = ntohs(endereco.sin_port);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    Opcoes o;
    try {
        o = lerOpcoes(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zanto-label-printer: %s\n\n%s", e.what(), kUso);
        return 2;
    }
    zanto::ferramentas::instalarSinaisDeParada();

    int servidor = -1;
    if (o.porta >= 0) {
        int escolhida = 0;
        servidor = escutar(o.porta, escolhida);
        if (servidor < 0) {
            std::fprintf(stderr, "zanto-label-printer: 127.0.0.1:%d: %s\n", o.porta,
                         std::strerror(errno));
            return 1;
        }
        std::printf("listen 127.0.0.1:%d\n", escolhida);
    }

    // The printer's side of the pseudo-terminal is read here; the station's side is held open
    // too, so that the station closing it after each label never hangs the line up.
    int mestre = -1, escravo = -1;
    if (!o.link.empty()) {
        std::string erro;
        if (zanto::ferramentas::abrirPseudoTerminal(o.link, mestre, escravo, erro).empty()) {
            std::fprintf(stderr, "zanto-label-printer: %s\n", erro.c_str());
            return 1;
        }
        std::printf("device %s\n", o.link.c_str());
    }
    std::fflush(stdout);

    std::map<int, std::string> conexoes;  // TCP jobs in progress
    std::string dispositivo;              // pseudo-terminal job in progress
    char bloco[4096];
    while (!g_parar) {
        std::vector<pollfd> fds;
        if (servidor >= 0) fds.push_back({servidor, POLLIN, 0});
        if (mestre >= 0) fds.push_back({mestre, POLLIN, 0});
        for (const auto& [fd, _] : conexoes) fds.push_back({fd, POLLIN, 0});
        const int espera = dispositivo.empty() ? -1 : kPausaFimTrabalhoMs;
        const int prontos = poll(fds.data(), fds.size(), espera);
        if (prontos < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (prontos == 0) {  // the device went quiet: its job is complete
            entregar(o, o.link, dispositivo);
            dispositivo.clear();
            continue;
        }
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            if (p.fd == servidor) {
                const int cliente = accept4(servidor, nullptr, nullptr, SOCK_CLOEXEC);
                if (cliente >= 0) conexoes[cliente];
            } else if (p.fd == mestre) {
                const ssize_t n = ::read(mestre, bloco, sizeof bloco);
                if (n > 0) dispositivo.append(bloco, std::size_t(n));
            } else {
                const ssize_t n = ::read(p.fd, bloco, sizeof bloco);
                if (n > 0) {
                    conexoes[p.fd].append(bloco, std::size_t(n));
                } else if (n == 0 || errno != EINTR) {
                    entregar(o, "127.0.0.1 (job)", conexoes[p.fd]);
                    conexoes.erase(p.fd);
                    ::close(p.fd);
                }
            }
        }
    }
    entregar(o, o.link, dispositivo);
    for (auto& [fd, bytes] : conexoes) {
        entregar(o, "127.0.0.1 (job)", bytes);
        ::close(fd);
    }
    if (!o.link.empty()) ::unlink(o.link.c_str());
    if (escravo >= 0) ::close(escravo);
    if (mestre >= 0) ::close(mestre);
    if (servidor >= 0) ::close(servidor);
    return 0;
}
