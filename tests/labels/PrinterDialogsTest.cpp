// The label printing dialogs, offscreen, driven with real keys and clicks.
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "dialogs/DialogsSupport.h"
#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TF_Impressora.h"
#include "dialogs/TF_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "labels/FlowsSupport.h"
#include "screen/TF_ImpressaoGRF7.h"
#include "screen/TF_ImpressaoGRF7_Enviar.h"
#include "screen/TF_PortaImpressao7.h"
#include "support/Connected.h"
#include "system/Query.h"

namespace zanto::teste {
namespace {

// Returns the entry texts in index order, so one comparison with a QStringList checks the number
// of entries, their wording and their order. An empty combo gives an empty list.
QStringList itensDe(const QComboBox& combo) {
    QStringList itens;
    for (int i = 0; i < combo.count(); ++i) itens << combo.itemText(i);
    return itens;
}

// Ctrl+F4 presses the close button of a base form.
void fecharComCtrlF4(QWidget* janela) {
    // The key goes to the focused widget, as a real key press would. QApplication::focusWidget()
    // is null while no widget of the application has the focus, and then the window itself gets
    // the key.
    teclar(QApplication::focusWidget() ? QApplication::focusWidget() : janela, Qt::Key_F4,
           Qt::ControlModifier);
}

TEST(DialogoImpressora, EscolheAPortaPeloTeclado) {
    std::string porta = "tsprn";
    // The answers have to be in place before escolher() is called: it opens a modal dialog and
    // comes back only after that dialog has closed, so nothing written after the call could drive
    // it.
    RespostasModais respostas({[](QWidget* janela) {
        auto* dialogo = qobject_cast<TF_Impressora*>(janela);
        // A fatal assertion inside a lambda leaves only the lambda. Here it keeps a null pointer
        // from being used below; the checks after escolher() still run.
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->windowTitle(), QString::fromUtf8("Configurações de Impressão"));
        EXPECT_EQ(itensDe(*dialogo->cbPortaImpressao),
                  (QStringList{"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"}));
        EXPECT_FALSE(dialogo->cbPortaImpressao->isEditable());
        // The entry of the current port, whatever its letter case, and the focus on the choice.
        EXPECT_EQ(dialogo->cbPortaImpressao->currentText(), "TSPRN");
        EXPECT_EQ(QApplication::focusWidget(), dialogo->cbPortaImpressao);
        // One step down from TSPRN, index 1 of the eight entries, reaches LPT1 at index 2, the
        // value `porta` must hold once OK is pressed.
        teclar(dialogo->cbPortaImpressao, Qt::Key_Down);
        // Enter moves on to the OK button, whose Enter presses it.
        teclar(dialogo->cbPortaImpressao, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(QApplication::focusWidget(), dialogo->btnOK);
        teclar(dialogo->btnOK, Qt::Key_Return, Qt::NoModifier, "\r");
    }});
    TF_Impressora::escolher(nullptr, porta);
    EXPECT_EQ(porta, "LPT1");
}

TEST(DialogoImpressora, FechadoSemOkNaoMudaNadaEPortaForaDaListaFicaVazia) {
    std::string porta = "LPT2";
    // Leaving with the close key must not touch the caller's string, although escolher() receives
    // it by reference and a preselected LPT2 is in the list.
    RespostasModais respostas({[](QWidget* janela) { fecharComCtrlF4(janela); }});
    TF_Impressora::escolher(nullptr, porta);
    EXPECT_EQ(porta, "LPT2");

    // A port that is not among the entries selects none of them, so the index is -1 and the
    // current text is empty. OK writes that empty text back: "/dev/usb/lp0" goes in and "" comes
    // out.
    porta = "/dev/usb/lp0";
    // The first answer was used up by the first dialog, so the second call to escolher() needs one
    // of its own.
    respostas.adicionar([](QWidget* janela) {
        auto* dialogo = qobject_cast<TF_Impressora*>(janela);
        EXPECT_EQ(dialogo->cbPortaImpressao->currentIndex(), -1);
        dialogo->btnOK->click();
    });
    TF_Impressora::escolher(nullptr, porta);
    EXPECT_EQ(porta, "");
}

TEST(DialogoImpressora, DuasPortasComEtiquetaDoCouro) {
    std::string identificacao = "COM1", couro = "TSPRN";
    RespostasModais respostas({[](QWidget* janela) {
        auto* dialogo = qobject_cast<TF_ImpressoraCouro*>(janela);
        ASSERT_NE(dialogo, nullptr);
        EXPECT_EQ(dialogo->cbPortaImpressao->currentText(), "COM1");
        EXPECT_EQ(dialogo->cbPortaImpressaoEtqCouro->currentText(), "TSPRN");
        EXPECT_EQ(QApplication::focusWidget(), dialogo->cbPortaImpressao);
        teclar(dialogo->cbPortaImpressao, Qt::Key_Return, Qt::NoModifier, "\r");
        EXPECT_EQ(QApplication::focusWidget(), dialogo->cbPortaImpressaoEtqCouro);
        // Enter has moved the focus from the first combo to the second without changing COM1. One
        // step up from TSPRN then gives PRN, so just the hide label's port differs at the end.
        teclar(dialogo->cbPortaImpressaoEtqCouro, Qt::Key_Up);
        // Alt+O triggers OK by its mnemonic straight from the combo, without the focus first
        // moving to the button. The changed `couro` after the call shows that the dialog was
        // accepted.
        teclar(dialogo->cbPortaImpressaoEtqCouro, Qt::Key_O, Qt::AltModifier);
    }});
    TF_ImpressoraCouro::escolher(nullptr, identificacao, couro);
    EXPECT_EQ(identificacao, "COM1");
    EXPECT_EQ(couro, "PRN");
}

TEST(DialogoSelecionarEtiqueta, MarcasValemAindaSemOk) {
    // The dialog belongs to the test rather than to a static call, so its boxes can still be read
    // after exec() has returned.
    TF_PontoControleRastreabilidade1SelecionarEtiqueta dialogo;
    RespostasModais respostas({[](QWidget* janela) {
        auto* d = qobject_cast<TF_PontoControleRastreabilidade1SelecionarEtiqueta*>(janela);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Selecionar a Etiqueta para Reimpressão"));
        EXPECT_TRUE(d->chkEtiquetaIdentificacao->isChecked());
        EXPECT_FALSE(d->chkEtiquetaCouro->isChecked());
        EXPECT_EQ(d->chkEtiquetaCouro->text(), "Etiqueta Couro");
        // Space switches the focused box; Enter moves to the next one.
        teclar(d->chkEtiquetaIdentificacao, Qt::Key_Space, Qt::NoModifier, " ");
        teclar(d->chkEtiquetaIdentificacao, Qt::Key_Return, Qt::NoModifier, "\r");
        teclar(d->chkEtiquetaCouro, Qt::Key_Space, Qt::NoModifier, " ");
        fecharComCtrlF4(d);
    }});
    EXPECT_NE(dialogo.exec(), QDialog::Accepted);
    // Each box got one Space, so the opening state of ticked and unticked ends as unticked and
    // ticked. Closing without OK does not restore the boxes; a caller that wants to ignore them
    // has to look at the result of exec().
    EXPECT_FALSE(dialogo.chkEtiquetaIdentificacao->isChecked());
    EXPECT_TRUE(dialogo.chkEtiquetaCouro->isChecked());
}

TEST(DialogoPortaImpressao, ExigePortaEGravaOArquivo) {
    // Declared first and so destroyed last: the PORT.INI that the first dialog writes here must
    // still exist when the second dialog reads it.
    PastaImpressoras pasta;
    TF_PortaImpressao7 dialogo;
    // One answer for each time a modal window comes up, in order: the dialog with nothing chosen,
    // the error box, and the same dialog again once the box is gone.
    RespostasModais respostas({
        [](QWidget* janela) {
            auto* d = qobject_cast<TF_PortaImpressao7*>(janela);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Porta Impressão"));
            EXPECT_EQ(d->ComboBox1->count(), 10);
            EXPECT_EQ(d->ComboBox1->currentText(), "");
            d->btnOK->click();  // nothing chosen: the error box, and the dialog stays
        },
        fecharCaixa,
        [](QWidget* janela) {
            auto* d = qobject_cast<TF_PortaImpressao7*>(janela);
            ASSERT_NE(d, nullptr);
            d->ComboBox1->setFocus();
            // This combo takes free text, unlike the one in TF_Impressora, so a device path can be
            // typed and is saved as it stands.
            digitar(d->ComboBox1, QString("/dev/usb/lp1"));
            d->btnOK->click();
        },
    });
    EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
    // The whole list is compared, so the second press of OK must not have raised another box.
    EXPECT_EQ(respostas.caixas,
              std::vector<std::string>{"A porta de impressão não foi selecionada!"});
    EXPECT_EQ(pasta.conteudo("PORT.INI"), "[PORTA] /dev/usb/lp1");

    // Shown again, it offers the port of the file.
    TF_PortaImpressao7 outro;
    RespostasModais fechar({[](QWidget* janela) {
        auto* d = qobject_cast<TF_PortaImpressao7*>(janela);
        EXPECT_EQ(d->ComboBox1->currentText(), "/dev/usb/lp1");
        d->close();
    }});
    outro.exec();
}

// Fixture for the GRF upload dialogs: a connected database, a printer folder, and a list of
// layouts in use that holds layout 1 and nothing else when a test begins.
class DialogoGRF : public Conectado {
  protected:
    PastaImpressoras pasta;
    void SetUp() override {
        // The base goes first because the layout list is kept in the database, in
        // zanto.clausula_in, and needs the connection.
        Conectado::SetUp();
        // Emptying the list before the insert fixes its size at one, which the single row expected
        // in grdLayouts depends on.
        LimparListaParametro(kChaveLayoutsGRF);
        InserirListaParametro(kChaveLayoutsGRF, Value(1.0));
    }
};

TEST_F(DialogoGRF, CarregaMarcaEEnviaOsArquivos) {
    const std::string porta = pasta.caminho("zebra.prn");
    // With the port stored beforehand, "Arquivos" goes straight to the file list; without it the
    // button ends in the error box that the next test checks.
    GravarPortaArquivo(porta);
    TF_ImpressaoGRF7 dialogo;
    RespostasModais respostas({
        [](QWidget* janela) {
            auto* d = qobject_cast<TF_ImpressaoGRF7*>(janela);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Impressão Etiquetas GRF"));
            // "&Arquivos", "&Porta", then "Sair", left to right.
            EXPECT_LT(d->btnArquivos->x(), d->btnPorta->x());
            EXPECT_LT(d->btnPorta->x(), d->btnSair()->x());
            EXPECT_TRUE(d->btnArquivos->isEnabled());
            EXPECT_EQ(d->pgcPaginas->currentIndex(), 0);
            EXPECT_EQ(d->pgcPaginas->tabText(1), "Layouts Utilizados");
            EXPECT_EQ(d->grdLayouts->rowCount(), 1);
            ASSERT_EQ(d->grdPacotes->rowCount(), 2);
            EXPECT_EQ(d->grdPacotes->horizontalHeaderItem(1)->text(),
                      QString::fromUtf8("Código Pacote"));
            EXPECT_EQ(d->grdPacotes->item(0, 0)->checkState(), Qt::Checked);
            EXPECT_EQ(d->grdPacotes->item(1, 0)->checkState(), Qt::Unchecked);
            EXPECT_EQ(d->grdPacotes->currentRow(), 0);
            // The ticks of rows 0 and 1 start as on and off. Inverting clears row 0, selecting all
            // sets both, and the two presses of Space below clear row 1 and set it again, so both
            // packages are ticked when the file list opens.
            d->btnInverterSelecao->click();
            EXPECT_EQ(d->grdPacotes->item(0, 0)->checkState(), Qt::Unchecked);
            d->btnSelecionarTodos->click();
            // Space on the second row's tick clears it again.
            d->grdPacotes->setFocus();
            d->grdPacotes->setCurrentCell(1, 0);
            teclar(d->grdPacotes, Qt::Key_Space, Qt::NoModifier, " ");
            EXPECT_EQ(d->grdPacotes->item(1, 0)->checkState(), Qt::Unchecked);
            // The tick in the grid and the flag in the loaded data have to change together; a key
            // press that altered only the cell would fail here.
            EXPECT_EQ(d->carga().pacotes[1].selecionado, false);
            teclar(d->grdPacotes, Qt::Key_Space, Qt::NoModifier, " ");
            d->btnArquivos->click();
        },
        [](QWidget* janela) {
            auto* envio = qobject_cast<TF_ImpressaoGRF7_Enviar*>(janela);
            ASSERT_NE(envio, nullptr);
            EXPECT_EQ(envio->windowTitle(), "Selecionar Arquivos");
            // LOGO.GRF, SIF.GRF and SIF-CN.GRF, in that order. Unticking row 0 leaves two files to
            // send, hence two lines in the log further down.
            ASSERT_EQ(envio->grdArquivos->rowCount(), 3);
            EXPECT_EQ(envio->grdArquivos->item(0, 1)->text(), "LOGO.GRF");
            // The first file stays behind.
            envio->grdArquivos->item(0, 0)->setCheckState(Qt::Unchecked);
            envio->btnEnviar->click();
        },
        fecharCaixa,
        [](QWidget* janela) {
            // Back in the file list after the closing message: close it.
            auto* envio = qobject_cast<TF_ImpressaoGRF7_Enviar*>(janela);
            ASSERT_NE(envio, nullptr);
            EXPECT_EQ(envio->mmLog->toPlainText(),
                      "SUCESSO: Arquivo SIF.GRF OK!\nSUCESSO: Arquivo SIF-CN.GRF OK!");
            EXPECT_EQ(envio->grdArquivos->item(0, 0)->checkState(), Qt::Unchecked);
            // Column 4 holds the result of each file. It stays empty for the file that was not
            // sent, while a sent row gets its text and loses its tick.
            EXPECT_EQ(envio->grdArquivos->item(0, 4)->text(), "");
            EXPECT_EQ(envio->grdArquivos->item(1, 4)->text(), "Enviado com sucesso!");
            EXPECT_EQ(envio->grdArquivos->item(1, 0)->checkState(), Qt::Unchecked);
            envio->btnSair()->click();
        },
    });
    // The file list comes back to the upload dialog as the active modal window.
    respostas.adicionar([](QWidget* janela) {
        if (auto* d = qobject_cast<TF_ImpressaoGRF7*>(janela)) d->btnSair()->click();
    });
    dialogo.exec();
    EXPECT_EQ(respostas.caixas, std::vector<std::string>{"Procedimento de Envio concluído!"});
    // The port is an ordinary file here. Both files were logged as sent, yet just the last one is
    // found in it, so each send replaces what the one before had written.
    EXPECT_EQ(pasta.conteudo("zebra.prn"), "~DGR:SIF-CN.GRF,00016,002,0F0F0F0F0F0F0F0F");
    // Closing leaves no listed layout behind.
    EXPECT_EQ(Query(conexaoPrincipal(), "SELECT count(*) FROM zanto.clausula_in WHERE chave = 99")
                  .abrir()
                  .valor(0)
                  .toInt64(),
              0);
}

TEST_F(DialogoGRF, ArquivosSemPortaOuSemArquivo) {
    // A third package with no file attached, inserted before the dialog exists so that it is
    // loaded with the other two and appears as row 2.
    banco.admin("INSERT INTO zanto_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (3, 'VAZIO')");
    TF_ImpressaoGRF7 dialogo;
    RespostasModais respostas({
        [](QWidget* janela) {
            auto* d = qobject_cast<TF_ImpressaoGRF7*>(janela);
            ASSERT_NE(d, nullptr);
            d->btnArquivos->click();  // no port file
        },
        fecharCaixa,
        [this](QWidget* janela) {
            auto* d = qobject_cast<TF_ImpressaoGRF7*>(janela);
            ASSERT_NE(d, nullptr);
            // The port is stored while the dialog is already open. The second press gets past the
            // port check, so the port is looked up at each press and not kept from the opening.
            GravarPortaArquivo(pasta.caminho("zebra.prn"));
            // Clearing every tick and setting row 2 alone gives a selection that is not empty but
            // contains no file, which must be refused like an empty one.
            d->btnDesmarcarTodos->click();
            d->grdPacotes->item(2, 0)->setCheckState(Qt::Checked);
            d->btnArquivos->click();  // only a package without files
        },
        fecharCaixa,
        [](QWidget* janela) {
            if (auto* d = qobject_cast<TF_ImpressaoGRF7*>(janela)) d->btnSair()->click();
        },
    });
    dialogo.exec();
    EXPECT_EQ(respostas.caixas, (std::vector<std::string>{
                                    "A porta de impressão não foi selecionada!",
                                    "É Necessário selecionar ao menos um pacote com arquivo!"}));
}

}  // namespace
}  // namespace zanto::teste
