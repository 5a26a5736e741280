/*
 * Opens the modal notice box and operates it from a timer, because a modal call does not return
 * until the box closes. Each test arms quandoAvisoAbrir first and only then calls MostrarAviso or
 * exec; the timer fires inside the box's own event loop, where the callback inspects the box and
 * has to close it. The parameterised test also controls the sound file setting and counts the
 * beeps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/DialogsSupport.h"
#include "dialogs/TF_Aviso.h"
#include "system/InstallationSettings.h"
#include "support/Modais.h"

using namespace zanto;
using namespace zanto::teste;

namespace {

// Once a notice box is the active modal window, inspects it and then acts on it (clicks OK by
// default), so that a modal show returns. A failed check closes the box at once; no box within a
// few seconds fails the test, so that it never hangs.
void quandoAvisoAbrir(std::function<void(TF_Aviso&)> agir) {
    // The clock and the timer live on the heap because this function returns before the box is
    // even opened; the timer's handler frees both.
    auto* relogio = new QElapsedTimer;
    relogio->start();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, relogio, agir] {
        auto* aviso = qobject_cast<TF_Aviso*>(QApplication::activeModalWidget());
        // Polls every 10 ms and gives up after 5000 ms without a box.
        if (aviso == nullptr && relogio->elapsed() < 5000) return;
        // The timer stops before relogio is deleted, since another tick would read the deleted
        // clock and run agir twice. It is freed with deleteLater because its own signal is still
        // being handled.
        timer->stop();
        timer->deleteLater();
        delete relogio;
        if (aviso)
            executarNoModal([&] { agir(*aviso); });
        else
            ADD_FAILURE() << "no notice box was shown";
    });
    timer->start();
}

// Points the installation's sound setting at a file (or at nothing) for the life of the object.
class ArquivoSom {
  public:
    explicit ArquivoSom(std::optional<std::string> arquivo) {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv below.
        if (const char* v = std::getenv("ZANTO_SOUND_FILE")) FAnterior = v;
        if (arquivo)
            setenv("ZANTO_SOUND_FILE", arquivo->c_str(), 1);
        else
            unsetenv("ZANTO_SOUND_FILE");
        // The reload must follow the change of the variable, so that the settings are read from
        // the new value; the destructor keeps the same order.
        recarregarConfiguracaoInstalacao();
    }
    ~ArquivoSom() {
        if (FAnterior)
            setenv("ZANTO_SOUND_FILE", FAnterior->c_str(), 1);
        else
            unsetenv("ZANTO_SOUND_FILE");
        recarregarConfiguracaoInstalacao();
    }
    // A copy would restore the variable a second time, perhaps over a newer value.
    ArquivoSom(const ArquivoSom&) = delete;
    ArquivoSom& operator=(const ArquivoSom&) = delete;

  private:
    // Empty when the variable was not set at all, in which case the destructor removes it again.
    std::optional<std::string> FAnterior;
};

struct CasoSom {
    // Becomes part of the generated test's name, so it may hold only letters, digits and
    // underscores.
    const char* nome;
    bool somErro;
    std::optional<std::string> arquivo;
    int bipesEsperados;
};

class DialogsMostrarAviso : public ::testing::TestWithParam<CasoSom> {};

}  // namespace

TEST_P(DialogsMostrarAviso, ShowsTheMessageWithOkOnly) {
    const CasoSom& caso = GetParam();
    ArquivoSom som(caso.arquivo);
    BipeContado bipe;
    // Proves that the callback ran; without it the checks inside could be skipped unnoticed.
    bool visto = false;
    quandoAvisoAbrir([&](TF_Aviso& aviso) {
        visto = true;
        EXPECT_EQ(aviso.lblAviso->text(), QStringLiteral("Lote encerrado!"));
        EXPECT_EQ(aviso.lblAviso->font().pointSize(), 15);
        EXPECT_TRUE(aviso.lblAviso->font().bold());
        EXPECT_TRUE(aviso.btnOk->isVisible());
        EXPECT_FALSE(aviso.btnSim->isVisible());
        EXPECT_FALSE(aviso.btnNao->isVisible());
        EXPECT_EQ(aviso.DisparaSomErro, caso.somErro);
        EXPECT_EQ(bipe.bipes, caso.bipesEsperados) << "the sound plays when the box shows";
        aviso.btnOk->click();
    });
    // The blanks and the line break around the message must be gone from the label.
    MostrarAviso(QStringLiteral("  Lote encerrado!\n"), 15, caso.somErro);
    EXPECT_TRUE(visto);
    // Counted again after closing: the box must not beep a second time on its way out.
    EXPECT_EQ(bipe.bipes, caso.bipesEsperados);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A sound that is requested but has no usable file falls back to one beep, whether the file is
// missing or none is set. With no request there is no beep.
INSTANTIATE_TEST_SUITE_P(
    Casos, DialogsMostrarAviso,
    ::testing::Values(CasoSom{"NoSoundRequested", false, std::string("/nao/existe/Erro.wav"), 0},
                      CasoSom{"MissingFileBeeps", true, std::string("/nao/existe/Erro.wav"), 1},
                      CasoSom{"NoFileSetBeeps", true, std::nullopt, 1}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST(DialogsAviso, EachButtonAnswersAndCloses) {
    struct Caso {
        QPushButton* TF_Aviso::*botao;
        int resposta;
    };
    for (const Caso& caso : {Caso{&TF_Aviso::btnOk, mrOk}, Caso{&TF_Aviso::btnSim, mrYes},
                             Caso{&TF_Aviso::btnNao, mrNo}}) {
        TF_Aviso aviso;
        // The pointer to member picks the button on whichever box is active, here the local aviso
        // that exec shows.
        quandoAvisoAbrir([&](TF_Aviso& aberto) { (aberto.*caso.botao)->click(); });
        EXPECT_EQ(aviso.exec(), caso.resposta);
        EXPECT_EQ(aviso.resposta, caso.resposta);
    }
}

TEST(DialogsAviso, EnterOnTheFocusedOkClosesTheBox) {
    bool fechouComEnter = false;
    quandoAvisoAbrir([&](TF_Aviso& aviso) {
        EXPECT_EQ(aviso.focusWidget(), aviso.btnOk);
        teclar(aviso.focusWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // Recorded before the reject below, so that a forced close cannot pass for a successful
        // Enter.
        fechouComEnter = !aviso.isVisible() && aviso.resposta == mrOk;
        if (aviso.isVisible()) aviso.reject();  // keep the test from hanging
    });
    MostrarAviso(QStringLiteral("Aviso"), 12, false);
    EXPECT_TRUE(fechouComEnter);
}
