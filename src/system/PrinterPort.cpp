#include "system/PrinterPort.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "system/InstallationSettings.h"
#include "system/Text.h"

namespace zanto {

namespace {

// "PRN", "LPTn" and "COMn": the host's device names, which reach a device only through the
// installation's [printers] setting.
bool nomeReservado(const std::string& maiusculo) {
    if (maiusculo == "PRN") return true;
    for (const char* prefixo : {"LPT", "COM"}) {
        if (maiusculo.size() > 3 && maiusculo.rfind(prefixo, 0) == 0 &&
            maiusculo.find_first_not_of("0123456789", 3) == std::string::npos)
            return true;
    }
    return false;
}

// A name the spooler can hold as a queue name: printable, without blanks or path separators.
bool nomeFilaValido(const std::string& nome) {
    if (nome.empty()) return false;
    for (char c : nome)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F || c == '/' || c == '\\' || c == '#')
            return false;
    return true;
}

// cupsd describes a queue without a driver (whose jobs pass unfiltered) this way.
constexpr std::string_view kModeloFilaBruta = "Local Raw Printer";

// A queue of the spooler (nullptr: its default queue); none when the spooler has no such queue
// or does not answer.
std::optional<DestinoImpressora> filaSpooler(const char* nome) {
    cups_dest_t* fila = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nome, nullptr);
    if (fila == nullptr) return std::nullopt;
    const char* modelo = cupsGetOption("printer-make-and-model", fila->num_options, fila->options);
    DestinoImpressora destino{true, fila->name,
                              modelo == nullptr || std::string_view(modelo) != kModeloFilaBruta};
    cupsFreeDests(1, fila);
    return destino;
}

std::string erroSistema(const std::string& acao, const std::string& caminho, int codigo) {
    return acao + " " + caminho + ": " + std::strerror(codigo);
}

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the host's process:
// the signal is blocked on this thread while the object lives, and one raised meanwhile is
// taken off before it is unblocked. The write then fails with EPIPE.
class SemSigpipe {
  public:
    SemSigpipe() {
        sigemptyset(&sigpipe_);
        sigaddset(&sigpipe_, SIGPIPE);
        sigset_t pendentes;
        sigpending(&pendentes);
        jaPendente_ = sigismember(&pendentes, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &sigpipe_, &anterior_);
    }
    ~SemSigpipe() {
        const int erro = errno;
        sigset_t pendentes;
        sigpending(&pendentes);
        if (!jaPendente_ && sigismember(&pendentes, SIGPIPE) == 1) {
            const timespec agora{};
            while (sigtimedwait(&sigpipe_, nullptr, &agora) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
        errno = erro;
    }
    SemSigpipe(const SemSigpipe&) = delete;
    SemSigpipe& operator=(const SemSigpipe&) = delete;

  private:
    sigset_t sigpipe_{}, anterior_{};
    bool jaPendente_ = false;
};

// A device or file. It is opened without blocking, so that a FIFO without a reader or a serial
// line without carrier cannot hold the screen, and every write waits at most
// kPrazoDispositivoImpressora for the device to take more bytes.
class SaidaArquivo final : public SaidaImpressora {
  public:
    explicit SaidaArquivo(std::string caminho) : caminho_(std::move(caminho)) {
        descritor_ = ::open(caminho_.c_str(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
        if (descritor_ < 0) {
            if (errno == ENXIO)
                throw ErroPortaImpressora("open " + caminho_ + ": no process reads from it");
            throw ErroPortaImpressora(erroSistema("open", caminho_, errno));
        }
    }
    ~SaidaArquivo() override {
        if (descritor_ >= 0) ::close(descritor_);
    }

    void escrever(std::string_view bytes) override {
        if (descritor_ < 0) throw ErroPortaImpressora("write " + caminho_ + ": port closed");
        SemSigpipe semSigpipe;
        auto prazo = std::chrono::steady_clock::now() + kPrazoDispositivoImpressora;
        while (!bytes.empty()) {
            const ssize_t escritos = ::write(descritor_, bytes.data(), bytes.size());
            if (escritos > 0) {
                bytes.remove_prefix(std::size_t(escritos));
                prazo = std::chrono::steady_clock::now() + kPrazoDispositivoImpressora;
                continue;
            }
            if (escritos < 0 && errno == EINTR) continue;
            if (escritos == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
                esperarVez(prazo);
                continue;
            }
            const std::string texto = erroSistema("write", caminho_, errno);
            descartarPendentes();
            throw ErroPortaImpressora(texto);
        }
    }

    void fechar() override {
        if (descritor_ < 0) return;
        const int descritor = descritor_;
        descritor_ = -1;
        if (::close(descritor) != 0 && errno != EINTR)
            throw ErroPortaImpressora(erroSistema("close", caminho_, errno));
    }

  private:
    // Waits until the device takes bytes again; fails when the deadline passes first.
    void esperarVez(std::chrono::steady_clock::time_point prazo) {
        for (;;) {
            const auto resta = std::chrono::ceil<std::chrono::milliseconds>(
                prazo - std::chrono::steady_clock::now());
            if (resta.count() <= 0) {
                descartarPendentes();
                throw ErroPortaImpressora(
                    "write " + caminho_ + ": the printer took no data for " +
                    std::to_string(kPrazoDispositivoImpressora.count() / 1000) + " s");
            }
            pollfd vez{descritor_, POLLOUT, 0};
            const int pronto = ::poll(&vez, 1, int(resta.count()));
            if (pronto > 0) return;  // writable, or an error the next write reports
            if (pronto < 0 && errno != EINTR)
                throw ErroPortaImpressora(erroSistema("poll", caminho_, errno));
        }
    }

    // A terminal keeps what it could not send and closing it would wait for that: drop it.
    void descartarPendentes() const {
        if (::isatty(descritor_) == 1) ::tcflush(descritor_, TCOFLUSH);
    }

    std::string caminho_;
    int descritor_ = -1;
};

constexpr const char* kFormatoTextoUtf8 = "text/plain;charset=utf-8";

// One job on a spooler queue; its document is streamed as it is written.
class SaidaSpooler final : public SaidaImpressora {
  public:
    SaidaSpooler(const DestinoImpressora& destino, TipoTrabalhoImpressao tipo,
                 const std::string& titulo)
        : destino_(destino.nome) {
        trabalho_ = cupsCreateJob(CUPS_HTTP_DEFAULT, destino_.c_str(), titulo.c_str(), 0, nullptr);
        if (trabalho_ == 0) throw ErroPortaImpressora(falha("create job"));
        // A text job says its character set: the spooler's text filters read UTF-8 unless told
        // otherwise. A raw queue has no filter, so text goes to it as raw bytes.
        const char* formato = tipo == TipoTrabalhoImpressao::Texto && destino.textoUtf8
                                  ? kFormatoTextoUtf8
                                  : CUPS_FORMAT_RAW;
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, destino_.c_str(), trabalho_, titulo.c_str(),
                              formato, 1) != HTTP_STATUS_CONTINUE) {
            const std::string texto = falha("start document");
            cupsCancelJob2(CUPS_HTTP_DEFAULT, destino_.c_str(), trabalho_, 0);
            throw ErroPortaImpressora(texto);
        }
        aberto_ = true;
    }
    ~SaidaSpooler() override {
        if (!aberto_) return;
        // Left without fechar(): end the request and drop the half-sent job.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, destino_.c_str());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, destino_.c_str(), trabalho_, 0);
    }

    void escrever(std::string_view bytes) override {
        if (!aberto_) throw ErroPortaImpressora("write " + destino_ + ": job closed");
        if (bytes.empty()) return;
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) !=
            HTTP_STATUS_CONTINUE)
            throw ErroPortaImpressora(falha("write"));
        escreveu_ = true;
    }

    void fechar() override {
        if (!aberto_) return;
        aberto_ = false;
        const ipp_status_t estado = cupsFinishDocument(CUPS_HTTP_DEFAULT, destino_.c_str());
        if (!escreveu_) {
            // The spooler refuses an empty document; the empty job is withdrawn, so that it
            // neither prints nor waits in the queue.
            cupsCancelJob2(CUPS_HTTP_DEFAULT, destino_.c_str(), trabalho_, 0);
            return;
        }
        if (estado > IPP_STATUS_OK_CONFLICTING) throw ErroPortaImpressora(falha("finish job"));
    }

  private:
    std::string falha(const char* acao) const {
        return std::string(acao) + " on printer " + destino_ + ": " + cupsLastErrorString();
    }

    std::string destino_;
    int trabalho_ = 0;
    bool aberto_ = false;
    bool escreveu_ = false;
};

}  // namespace

DestinoImpressora selecionarDestinoImpressora(std::string_view porta, bool prnEhPadrao) {
    std::string nome = aparar(porta);
    if (nome.empty()) throw ErroPortaImpressora("no printer port name");
    if (nome.front() == '/') return {false, nome};
    if (nome.back() == ':') nome.pop_back();
    const std::string maiusculo = maiusculas(nome);

    if (maiusculo == "TSPRN" || (prnEhPadrao && maiusculo == "PRN")) {
        if (auto padrao = filaSpooler(nullptr)) return *padrao;
        throw ErroPortaImpressora("no default printer is set up");
    }
    const auto& mapa = configuracaoInstalacao().portasImpressoras;
    if (const auto achado = mapa.find(maiusculo); achado != mapa.end() && !achado->second.empty())
        return {false, achado->second};
    if (nomeReservado(maiusculo))
        throw ErroPortaImpressora("printer port " + maiusculo +
                                  " is not mapped to a device ([printers] setting)");

    // "\\server\queue": a printer shared by a Windows server; here the spooler's queue.
    std::string fila = nome;
    if (fila.rfind("\\\\", 0) == 0) {
        const std::size_t barra = fila.find('\\', 2);
        fila = barra == std::string::npos || barra == 2 ? std::string() : fila.substr(barra + 1);
    }
    if (nomeFilaValido(fila)) {
        if (auto destino = filaSpooler(fila.c_str())) return *destino;
    }
    // Never a file of that name in the current folder: the label would be taken as printed.
    throw ErroPortaImpressora("printer port " + nome +
                              " is neither mapped to a device ([printers] setting) nor a "
                              "print spooler queue");
}

std::unique_ptr<SaidaImpressora> abrirSaidaImpressora(const DestinoImpressora& destino,
                                                      TipoTrabalhoImpressao tipo,
                                                      const std::string& titulo) {
    if (destino.spooler) return std::make_unique<SaidaSpooler>(destino, tipo, titulo);
    return std::make_unique<SaidaArquivo>(destino.nome);
}

}  // namespace zanto
