// The label buttons and the reprint-sequence entry of the real Qt screen, offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "dialogs/DialogsSupport.h"
#include "dialogs/TF_Impressora.h"
#include "dialogs/TF_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "dialogs/TNumEdit.h"
#include "labels/FlowsSupport.h"
#include "screen/TF_ImpressaoGRF7.h"
#include "screen/TF_PontoControleRastreabilidade1.h"
#include "support/Connected.h"
#include "system/InstallationSettings.h"

namespace zanto::teste {
namespace {

class TelaEtiquetas : public Conectado {
  protected:
    PastaImpressoras impressoras;
    std::unique_ptr<TF_PontoControleRastreabilidade1> tela;

    void SetUp() override {
        setenv("ClientName", "DEMO-STATION", 1);
        // LPT1 is a printer file; the settings are read again when the library starts.
        setenv("ZANTO_PRINTER_PORTS", ("LPT1=" + impressoras.caminho("lpt1.prn")).c_str(), 1);
        Conectado::SetUp();
        banco.admin(R"(
            UPDATE zanto_pcp.parametro_balanca SET terminal_sem_porta_serial = 1;
            UPDATE zanto_pec.parametros SET metodo_identifica_animal_abate = 'E',
                   id_layout_etq_identifica_abate = 1 WHERE codigo_empresa = 1)");
        tela = std::make_unique<TF_PontoControleRastreabilidade1>(nullptr);
        tela->show();
        tela->activateWindow();
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        tela.reset();
        Conectado::TearDown();
        unsetenv("ClientName");
        unsetenv("ZANTO_PRINTER_PORTS");
        recarregarConfiguracaoInstalacao();
    }
    template <typename T = QWidget>
    T* componente(const char* nome) {
        T* achado = tela->findChild<T*>(nome);
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
};

TEST_F(TelaEtiquetas, SegundaViaPelaTelaNaImpressoraEscolhida) {
    auto* impressora = componente<QToolButton>("btnImpressora");
    ASSERT_TRUE(impressora->isVisibleTo(tela.get()));
    for (const char* nome : {"btnSegundaVia", "btnUltimaEtiqueta", "btnCarregarGRF"})
        EXPECT_TRUE(componente<QToolButton>(nome)->isEnabled()) << nome;
    EXPECT_FALSE(componente("PanelSequenciaAbate")->isVisibleTo(tela.get()));

    // The station prints hide labels: both ports are offered; the identification label goes
    // to LPT1.
    RespostasModais respostas({[](QWidget* janela) {
        auto* d = qobject_cast<TF_ImpressoraCouro*>(janela);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->cbPortaImpressao->currentText(), "TSPRN");
        d->cbPortaImpressao->setCurrentText("LPT1");
        d->btnOK->click();
    }});
    impressora->click();
    EXPECT_EQ(tela->controlador().Parametros.portaImpressora, "LPT1");

    // "Segunda Via": the selection keeps the identification label; the entry takes the focus.
    respostas.adicionar([](QWidget* janela) {
        auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(janela);
        ASSERT_NE(d, nullptr);
        d->btnOK->click();
    });
    componente<QToolButton>("btnSegundaVia")->click();
    QApplication::processEvents();
    auto* entrada = componente<TNumEdit>("edtSequenciaAbate");
    EXPECT_TRUE(componente("PanelSequenciaAbate")->isVisibleTo(tela.get()));
    EXPECT_EQ(entrada->palette().color(QPalette::Text), QColor(Qt::blue));
    entrada->setFocus();
    digitar(entrada, QString("3"));
    teclar(entrada, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_NE(impressoras.conteudo("lpt1.prn").find("001003"), std::string::npos)
        << impressoras.conteudo("lpt1.prn");
    EXPECT_FALSE(componente("PanelSequenciaAbate")->isVisibleTo(tela.get()));
    EXPECT_EQ(entrada->text(), "");
}

// A reprint that stops with a notice shows the notice and the failure lines, and no error box.
TEST_F(TelaEtiquetas, AvisoSemCaixaDeErro) {
    tela->controlador().Parametros.idLayoutEtqIdentificaAbate = Value();
    RespostasModais respostas({
        [](QWidget* janela) {
            auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(janela);
            ASSERT_NE(d, nullptr);
            d->btnOK->click();
        },
        [](QWidget* janela) {
            // The notice box.
            auto* ok = janela->findChild<QPushButton*>("btnOk");
            ASSERT_NE(ok, nullptr);
            ok->click();
        },
    });
    componente<QToolButton>("btnUltimaEtiqueta")->click();
    EXPECT_TRUE(respostas.caixas.empty());
    EXPECT_TRUE(
        componente<QLabel>("lblMensagem")
            ->text()
            .startsWith(QString::fromUtf8("Atenção! Falha na Impressão da Etiqueta! Sequência: ")));
    EXPECT_EQ(componente<QLabel>("lblMensagemTecnica")->text(),
              "Mensagem Técnica: Operation aborted");
}

TEST_F(TelaEtiquetas, CarregarGrfAbreOUpload) {
    RespostasModais respostas({[](QWidget* janela) {
        auto* d = qobject_cast<TF_ImpressaoGRF7*>(janela);
        ASSERT_NE(d, nullptr);
        // The identification layout's package comes ticked.
        ASSERT_FALSE(d->carga().pacotes.empty());
        EXPECT_TRUE(d->carga().pacotes[0].selecionado);
        d->btnSair()->click();
    }});
    componente<QToolButton>("btnCarregarGRF")->click();
    EXPECT_TRUE(respostas.caixas.empty());
}

}  // namespace
}  // namespace zanto::teste
