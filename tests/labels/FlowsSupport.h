#pragma once

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "state/ScreenRecords.h"
#include "support/Modais.h"

namespace zanto::teste {

// A temporary folder that is also the current folder for the life of the object (the upload's
// port file lives in the current folder). Label printers are files in it.
class PastaImpressoras {
  public:
    PastaImpressoras() {
        char modelo[] = "/tmp/zanto-etiquetas-XXXXXX";
        pasta_ = mkdtemp(modelo);
        anterior_ = std::filesystem::current_path();
        std::filesystem::current_path(pasta_);
    }
    ~PastaImpressoras() {
        std::error_code erro;
        std::filesystem::current_path(anterior_, erro);
        std::filesystem::remove_all(pasta_, erro);
    }
    PastaImpressoras(const PastaImpressoras&) = delete;
    PastaImpressoras& operator=(const PastaImpressoras&) = delete;

    std::string caminho(const std::string& nome) const { return (pasta_ / nome).string(); }
    // What a printer file received; empty when nothing was written.
    std::string conteudo(const std::string& nome) const {
        std::ifstream arquivo(caminho(nome), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(arquivo), {});
    }
    bool existe(const std::string& nome) const { return std::filesystem::exists(caminho(nome)); }
    void apagar(const std::string& nome) const { std::filesystem::remove(caminho(nome)); }

  private:
    std::filesystem::path pasta_, anterior_;
};

// Answers modal windows: every time the active modal window changes (a window opens, or the
// one under a closed window becomes active again), the next action runs on it; a failed check
// of an action closes every modal window at once. Message boxes without an action left are
// closed. Actions run from their own event, so an action may open a
// nested modal window.
class RespostasModais {
  public:
    using Acao = std::function<void(QWidget*)>;
    explicit RespostasModais(std::vector<Acao> acoes = {}) : acoes_(std::move(acoes)) {
        vigia_.setInterval(10);
        QObject::connect(&vigia_, &QTimer::timeout, [this] { verificar(); });
        vigia_.start();
    }
    void adicionar(Acao acao) { acoes_.push_back(std::move(acao)); }
    std::vector<std::string> caixas;  // texts of the message boxes seen, in order

  private:
    void verificar() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && !modal->isVisible()) modal = nullptr;
        if (modal == ultimo_) return;
        ultimo_ = modal;
        if (modal == nullptr) return;
        if (auto* caixa = qobject_cast<QMessageBox*>(modal))
            caixas.push_back(caixa->text().toStdString());
        QPointer<QWidget> alvo(modal);
        if (!acoes_.empty()) {
            auto acao = std::make_shared<Acao>(std::move(acoes_.front()));
            acoes_.erase(acoes_.begin());
            // A failed check of the action closes the modal windows instead of leaving them
            // waiting until the test's time-out.
            QTimer::singleShot(0, [acao, alvo] {
                if (alvo) executarNoModal([&] { (*acao)(alvo); });
            });
        } else if (qobject_cast<QMessageBox*>(modal) != nullptr) {
            QTimer::singleShot(0, [alvo] {
                if (auto* caixa = qobject_cast<QMessageBox*>(alvo.data())) caixa->accept();
            });
        }
    }
    std::vector<Acao> acoes_;
    QTimer vigia_;
    QPointer<QWidget> ultimo_;
};

// A station printing both labels: the identification label from the field-list layout 1 and
// the hide label from the template layout 4, each to its own printer file of `impressoras`
// ("identificacao.prn", "couro.prn").
inline void configurarEtiquetas(TParametros& p, const PastaImpressoras& impressoras) {
    p.metodoIdentificaAnimalAbate = Value("E");
    p.idLayoutEtqIdentificaAbate = Value(1);
    p.layout_etiqueta_ativo = Value(1);
    p.novo_layout = Value(0);
    p.portaImpressora = impressoras.caminho("identificacao.prn");
    p.imprimir_etiqueta_couro_p1 = Value(1);
    p.layout_etiqueta_couro = Value(4);
    p.layout_etiqueta_couro_ativo = Value(1);
    p.novo_layout_etiqueta_couro = Value(1);
    p.portaImpressoraCouro = impressoras.caminho("couro.prn");
}

// Closes a message box (the action for a box in RespostasModais).
inline void fecharCaixa(QWidget* modal) {
    if (auto* caixa = qobject_cast<QMessageBox*>(modal)) caixa->accept();
}

}  // namespace zanto::teste
