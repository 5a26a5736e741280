// zanto-latency-relay: a TCP relay that holds every byte for a fixed one-way delay in each
// direction, so that a local server looks as far away as a remote one. It stands in for a
// netem delay where the kernel has no netem: each chunk read from one side is written to the
// other side ONE_WAY_MS after it arrived, in order, and an end of stream follows the data
// before it. The TCP handshake happens locally, so the client's first bytes are held until the
// time they would reach a remote server (connect + one round trip + one way); every round trip
// after that (TLS, HTTP) pays 2 x ONE_WAY_MS.
//   zanto-latency-relay --listen ADDRESS:PORT --to ADDRESS:PORT --one-way-ms N
// Prints "listening on ADDRESS:PORT" once it accepts connections; runs until killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

const char* kUso =
    "usage: zanto-latency-relay --listen ADDRESS:PORT --to ADDRESS:PORT --one-way-ms N\n"
    "Relays TCP connections from ADDRESS:PORT to the target, holding the bytes N ms in each\n"
    "direction (IPv4 addresses only).\n";

sockaddr_in lerEndereco(const std::string& texto) {
    const auto doisPontos = texto.rfind(':');
    if (doisPontos == std::string::npos) throw std::invalid_argument("ADDRESS:PORT expected");
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    if (inet_pton(AF_INET, texto.substr(0, doisPontos).c_str(), &endereco.sin_addr) != 1)
        throw std::invalid_argument("not an IPv4 address: " + texto);
    char* fim = nullptr;
    const long porta = std::strtol(texto.c_str() + doisPontos + 1, &fim, 10);
    if (*fim != '\0' || porta <= 0 || porta > 65535)
        throw std::invalid_argument("bad port: " + texto);
    endereco.sin_port = htons(static_cast<uint16_t>(porta));
    return endereco;
}

// One direction of a connection: chunks with the time they may be written.
class Sentido {
  public:
    Sentido(int de, int para, Relogio::duration atraso, Relogio::time_point naoAntesDe)
        : de_(de), para_(para), atraso_(atraso), naoAntesDe_(naoAntesDe) {}

    // Reads until the end of the stream or an error; the writer ends the stream after the data.
    void ler() {
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const ssize_t n = ::read(de_, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            const auto quando = std::max(Relogio::now() + atraso_, naoAntesDe_);
            std::lock_guard trava(mutex_);
            if (n <= 0) {
                fila_.push_back({quando, {}});
                fim_ = true;
                mudou_.notify_one();
                return;
            }
            fila_.push_back({quando, std::string(buffer.data(), std::size_t(n))});
            mudou_.notify_one();
        }
    }

    void escrever() {
        for (;;) {
            Pedaco pedaco;
            {
                std::unique_lock trava(mutex_);
                mudou_.wait(trava, [&] { return !fila_.empty(); });
                pedaco = std::move(fila_.front());
                fila_.pop_front();
            }
            std::this_thread::sleep_until(pedaco.quando);
            if (pedaco.dados.empty()) {
                ::shutdown(para_, SHUT_WR);
                return;
            }
            std::size_t enviado = 0;
            while (enviado < pedaco.dados.size()) {
                const ssize_t n = ::send(para_, pedaco.dados.data() + enviado,
                                         pedaco.dados.size() - enviado, MSG_NOSIGNAL);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    // The other side is gone: stop reading this direction as well.
                    ::shutdown(de_, SHUT_RD);
                    descartarAteOFim();
                    return;
                }
                enviado += std::size_t(n);
            }
        }
    }

  private:
    struct Pedaco {
        Relogio::time_point quando;
        std::string dados;
    };

    void descartarAteOFim() {
        std::unique_lock trava(mutex_);
        mudou_.wait(trava, [&] { return fim_; });
    }

    int de_, para_;
    Relogio::duration atraso_;
    Relogio::time_point naoAntesDe_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<Pedaco> fila_;
    bool fim_ = false;
};

void atender(int cliente, sockaddr_in destino, Relogio::duration atraso) {
    const auto aceito = Relogio::now();
    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    if (servidor < 0 ||
        ::connect(servidor, reinterpret_cast<sockaddr*>(&destino), sizeof destino) != 0) {
        std::perror("zanto-latency-relay: connect");
        if (servidor >= 0) ::close(servidor);
        ::close(cliente);
        return;
    }
    const int um = 1;
    ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    ::setsockopt(servidor, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    // The client's first bytes leave after its handshake (one round trip) and travel one way.
    Sentido ida(cliente, servidor, atraso, aceito + 3 * atraso);
    Sentido volta(servidor, cliente, atraso, aceito);
    {
        std::jthread lerIda([&] { ida.ler(); });
        std::jthread escreverIda([&] { ida.escrever(); });
        std::jthread lerVolta([&] { volta.ler(); });
        std::jthread escreverVolta([&] { volta.escrever(); });
    }
    ::close(servidor);
    ::close(cliente);
}

}  // namespace

int main(int argc, char** argv) {
    sockaddr_in escuta{}, destino{};
    long atrasoMs = -1;
    bool temEscuta = false, temDestino = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            const std::string valor = argv[++i];
            if (a == "--listen") {
                escuta = lerEndereco(valor);
                temEscuta = true;
            } else if (a == "--to") {
                destino = lerEndereco(valor);
                temDestino = true;
            } else if (a == "--one-way-ms") {
                char* fim = nullptr;
                atrasoMs = std::strtol(valor.c_str(), &fim, 10);
                if (valor.empty() || *fim != '\0' || atrasoMs < 0 || atrasoMs > 60000)
                    throw std::invalid_argument("--one-way-ms needs 0 to 60000");
            } else {
                throw std::invalid_argument("unknown option " + a);
            }
        }
        if (!temEscuta || !temDestino || atrasoMs < 0)
            throw std::invalid_argument("--listen, --to and --one-way-ms are required");
    } catch (const std::exception& erro) {
        std::cerr << "zanto-latency-relay: " << erro.what() << "\n" << kUso;
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const int um = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&escuta), sizeof escuta) != 0 ||
        ::listen(s, 64) != 0) {
        std::perror("zanto-latency-relay: listen");
        return 1;
    }
    char texto[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &escuta.sin_addr, texto, sizeof texto);
    std::cout << "listening on " << texto << ":" << ntohs(escuta.sin_port) << std::endl;

    const auto atraso = std::chrono::milliseconds(atrasoMs);
    for (;;) {
        const int cliente = ::accept(s, nullptr, nullptr);
        if (cliente < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::perror("zanto-latency-relay: accept");
            return 1;
        }
        std::thread([=] { atender(cliente, destino, atraso); }).detach();
    }
}
