// zanto-reader-sim: stands in for a serial barcode or RFID reader. It creates a pseudo-terminal
// pair (or opens a given device), prints the device the station should open, and sends every
// line read from standard input as one packet: start string + line + stop string.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Enquadramento.h"
#include "common/PseudoTerminal.h"
#include "common/Sinais.h"

using zanto::simulador::enquadrar;
using zanto::simulador::lerEscapes;

namespace {

using zanto::ferramentas::g_parar;

// The doubled backslashes print as single ones, so the user sees the escapes as they are to be
// typed.
const char* kUso =
    "usage: zanto-reader-sim [--link PATH | --device PATH] [--start TEXT] [--stop TEXT]\n"
    "                        [--baud N] [--delay MS] [--hold]\n"
    "\n"
    "Sends each line of standard input as one reader packet: START + line + STOP.\n"
    "  --link PATH    also make PATH a symbolic link to the created pseudo-terminal\n"
    "  --device PATH  write to this existing device instead of creating a pseudo-terminal\n"
    "  --start TEXT   start string (default empty)\n"
    "  --stop TEXT    stop string (default \\r)\n"
    "                 escapes: \\r \\n \\t \\e \\0 \\\\ \\xHH\n"
    "  --baud N       line speed of --device (default 9600)\n"
    "  --delay MS     pause after every packet (default 0)\n"
    "  --hold         keep the pseudo-terminal open after the input ends, until interrupted\n"
    "The first line printed on standard output is the device to open.\n";

// An empty link or dispositivo means the option was not given; main chooses between opening a
// device and creating a pseudo-terminal by testing dispositivo.
struct Opcoes {
    std::string link, dispositivo, inicio, fim = "\r";
    int baud = 9600;
    int pausaMs = 0;
    bool manter = false;
};

// Reports bad input by throwing, std::stoi included, and main turns that into the message plus
// usage text. When an option is repeated, the last value wins.
Opcoes lerOpcoes(int argc, char** argv) {
    Opcoes o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances the loop's own i, so the value is not read again as an option: with --baud at
        // index 1 it returns argv[2], and the loop goes on at index 3. The value is taken as it
        // stands, even if it starts with dashes.
        auto valor = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--link")
            o.link = valor();
        else if (a == "--device")
            o.dispositivo = valor();
        else if (a == "--start")
            o.inicio = lerEscapes(valor());
        else if (a == "--stop")
            o.fim = lerEscapes(valor());
        else if (a == "--baud")
            o.baud = std::stoi(valor());
        else if (a == "--delay")
            o.pausaMs = std::stoi(valor());
        else if (a == "--hold")
            o.manter = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUso, stdout);
            std::exit(0);
        } else {
            throw std::invalid_argument("unknown option " + a);
        }
    }
    // Checked after the loop so that the order of the two options does not matter. The cleanup in
    // main relies on it: a link is set only when a pseudo-terminal was created.
    if (!o.link.empty() && !o.dispositivo.empty())
        throw std::invalid_argument("--link and --device exclude each other");
    return o;
}

// termios takes its own speed constants, which need not equal the number of bauds, so each
// supported rate is mapped by hand.
speed_t velocidade(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            throw std::invalid_argument("unsupported --baud " + std::to_string(baud));
    }
}

// Raw mode stops the terminal layer from changing the packets: otherwise it could turn \r into \n,
// echo bytes back or hold them until a line ends. The current settings are read first because
// cfmakeraw and the speed calls change only part of the structure.
void modoBruto(int fd, speed_t taxa) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;  // not a terminal: a plain file or pipe
    cfmakeraw(&t);
    cfsetispeed(&t, taxa);
    cfsetospeed(&t, taxa);
    tcsetattr(fd, TCSANOW, &t);
}

// One write may take only part of the packet, so the loop goes on from feito: if 10 of 15 bytes
// are accepted, the next call offers the last 5. An empty packet succeeds without writing.
bool escreverTudo(int fd, const std::string& bytes) {
    std::size_t feito = 0;
    while (feito < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
        if (n < 0) {
            // A signal that did not ask to stop only repeats the write; once g_parar is set the
            // packet is abandoned, so a blocked device cannot delay the exit.
            if (errno == EINTR && !g_parar) continue;
            return false;
        }
        feito += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Opcoes o;
    try {
        o = lerOpcoes(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zanto-reader-sim: %s\n\n%s", e.what(), kUso);
        return 2;
    }

    // Comes before the link is created, so that a stop request ends the loop through g_parar and
    // still reaches the unlink at the end.
    zanto::ferramentas::instalarSinaisDeParada();

    int saida = -1;    // where packets are written
    int escravo = -1;  // the station's side of the pseudo-terminal, held open
    std::string caminho;
    if (!o.dispositivo.empty()) {
        // Opened for reading too, because the loop drains what the station sends back. O_NOCTTY
        // keeps a serial device from becoming the controlling terminal of this process.
        saida = ::open(o.dispositivo.c_str(), O_RDWR | O_NOCTTY);
        if (saida < 0) {
            std::fprintf(stderr, "zanto-reader-sim: %s: %s\n", o.dispositivo.c_str(),
                         std::strerror(errno));
            return 1;
        }
        try {
            modoBruto(saida, velocidade(o.baud));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zanto-reader-sim: %s\n", e.what());
            return 2;
        }
        caminho = o.dispositivo;
    } else {
        std::string erro;
        caminho = zanto::ferramentas::abrirPseudoTerminal(o.link, saida, escravo, erro);
        if (caminho.empty()) {
            std::fprintf(stderr, "zanto-reader-sim: %s\n", erro.c_str());
            return 1;
        }
        // Set on the station's side before the path is printed. The speed is nominal here, as a
        // pseudo-terminal does not pace its bytes by it.
        modoBruto(escravo, B9600);
    }
    std::printf("%s\n", caminho.c_str());
    // Standard output is fully buffered when piped; without the flush, a script waiting for the
    // path would not get it while the loop runs.
    std::fflush(stdout);

    std::string linha;
    bool fimEntrada = false;
    int estado = 0;
    char bloco[512];
    while (!g_parar) {
        // poll skips a negative descriptor. After the input ends this keeps its end-of-file from
        // waking the loop again and again, while the device is still watched under --hold.
        pollfd fds[2] = {{fimEntrada ? -1 : STDIN_FILENO, POLLIN, 0}, {saida, POLLIN, 0}};
        if (fimEntrada && !o.manter) break;
        if (poll(fds, 2, -1) < 0) {
            // Going back to the loop condition is what notices a stop signal that arrived during
            // the endless wait.
            if (errno == EINTR) continue;
            break;
        }
        // A device whose other end hung up reports it on every poll: stop instead of spinning.
        bool desligado = fds[1].revents & (POLLHUP | POLLERR | POLLNVAL);
        // Whatever the station writes back (reader feedback) is read and dropped.
        if (!desligado && (fds[1].revents & POLLIN)) {
            const ssize_t n = ::read(saida, bloco, sizeof bloco);
            desligado = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
        }
        if (desligado) {
            std::fprintf(stderr, "zanto-reader-sim: %s: the device hung up\n", caminho.c_str());
            estado = 1;
            break;
        }
        // A pipe whose writer has closed may report POLLHUP without POLLIN; the read is still
        // needed to find the end of the input.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t n = ::read(STDIN_FILENO, bloco, sizeof bloco);
            if (n <= 0) {
                fimEntrada = true;
                continue;
            }
            // Reads do not line up with lines, so linha carries the unfinished tail: after
            // "AB\nCD", AB is sent and CD waits for the next block.
            linha.append(bloco, static_cast<std::size_t>(n));
            std::size_t quebra;
            while ((quebra = linha.find('\n')) != std::string::npos) {
                std::string codigo = linha.substr(0, quebra);
                linha.erase(0, quebra + 1);
                // Input with CRLF line ends would otherwise put a second \r in the packet:
                // "123\r\n" is sent as "123\r" with the default stop string, not "123\r\r".
                if (!codigo.empty() && codigo.back() == '\r') codigo.pop_back();
                if (!escreverTudo(saida, enquadrar(o.inicio, codigo, o.fim))) {
                    std::fprintf(stderr, "zanto-reader-sim: write: %s\n", std::strerror(errno));
                    // The break leaves only the inner loop; g_parar ends the outer one.
                    g_parar = 1;
                    break;
                }
                if (o.pausaMs > 0) usleep(static_cast<useconds_t>(o.pausaMs) * 1000u);
            }
        }
    }
    // Let the station read the last packet before the pseudo-terminal goes away.
    if (escravo >= 0) tcdrain(saida);
    if (!o.link.empty()) ::unlink(o.link.c_str());
    if (escravo >= 0) ::close(escravo);
    ::close(saida);
    return estado;
}
