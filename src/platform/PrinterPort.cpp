#include "platform/PrinterPort.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/InstallationSettings.h"
#include "platform/Text.h"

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

std::string erroSistema(const std::string& acao, const std::string& caminho, int codigo) {
    return acao + " " + caminho + ": " + std::strerror(codigo);
}

class SaidaArquivo final : public SaidaImpressora {
  public:
    explicit SaidaArquivo(std::string caminho) : caminho_(std::move(caminho)) {
        descritor_ =
            ::open(caminho_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
        if (descritor_ < 0) throw ErroPortaImpressora(erroSistema("open", caminho_, errno));
    }
    ~SaidaArquivo() override {
        if (descritor_ >= 0) ::close(descritor_);
    }

    void escrever(std::string_view bytes) override {
        if (descritor_ < 0) throw ErroPortaImpressora("write " + caminho_ + ": port closed");
        while (!bytes.empty()) {
            const ssize_t escritos = ::write(descritor_, bytes.data(), bytes.size());
            if (escritos < 0) {
                if (errno == EINTR) continue;
                throw ErroPortaImpressora(erroSistema("write", caminho_, errno));
            }
            bytes.remove_prefix(std::size_t(escritos));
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
    std::string caminho_;
    int descritor_ = -1;
};

// One job on a spooler destination; its document is streamed as it is written.
class SaidaSpooler final : public SaidaImpressora {
  public:
    SaidaSpooler(std::string destino, TipoTrabalhoImpressao tipo, const std::string& titulo)
        : destino_(std::move(destino)) {
        trabalho_ = cupsCreateJob(CUPS_HTTP_DEFAULT, destino_.c_str(), titulo.c_str(), 0, nullptr);
        if (trabalho_ == 0) throw ErroPortaImpressora(falha("create job"));
        const char* formato =
            tipo == TipoTrabalhoImpressao::Texto ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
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
    const std::string nome = aparar(porta);
    if (nome.empty()) throw ErroPortaImpressora("no printer port name");
    const std::string maiusculo = maiusculas(nome);

    if (maiusculo == "TSPRN" || (prnEhPadrao && maiusculo == "PRN")) {
        cups_dest_t* padrao = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (padrao == nullptr) throw ErroPortaImpressora("no default printer is set up");
        DestinoImpressora destino{true, padrao->name};
        cupsFreeDests(1, padrao);
        return destino;
    }
    if (nomeReservado(maiusculo)) {
        const auto& mapa = configuracaoInstalacao().portasImpressoras;
        const auto achado = mapa.find(maiusculo);
        if (achado == mapa.end() || achado->second.empty())
            throw ErroPortaImpressora("printer port " + maiusculo +
                                      " is not mapped to a device ([printers] setting)");
        return {false, achado->second};
    }
    return {false, nome};
}

std::unique_ptr<SaidaImpressora> abrirSaidaImpressora(const DestinoImpressora& destino,
                                                      TipoTrabalhoImpressao tipo,
                                                      const std::string& titulo) {
    if (destino.impressoraPadrao) return std::make_unique<SaidaSpooler>(destino.nome, tipo, titulo);
    return std::make_unique<SaidaArquivo>(destino.nome);
}

}  // namespace zanto
