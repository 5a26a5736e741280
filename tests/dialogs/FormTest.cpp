/*
 * Sends synthetic keys to a live form window and checks three things: which of the form's handlers
 * see a key, what the focused control finally receives, and where the focus goes. The test form
 * overrides the two key handlers and logs their input in vectors that the tests read afterwards.
 * The fixture shows the form and waits for it to become active before each test, because focus
 * depends on that. The closing tests build a form of their own and vary only in how they close it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "dialogs/DialogsSupport.h"
#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TCF_Single_Form7.h"

using namespace zanto;
using namespace zanto::teste;

namespace {

// A window with two edits around a 3-column grid, recording what its screen-level handlers see.
class FormularioTeste : public TCF_Single_Form7 {
  public:
    FormularioTeste() {
        auto* layout = new QVBoxLayout(areaConteudo());
        // Qt's default tab order follows creation order, so edtA, grade, edtB is also the order in
        // which focus advances. The Enter test relies on this when it expects to land on the grid
        // from edtA.
        edtA = new QLineEdit(areaConteudo());
        grade = new QTableView(areaConteudo());
        modelo = new QStandardItemModel(2, 3, grade);
        grade->setModel(modelo);
        edtB = new QLineEdit(areaConteudo());
        layout->addWidget(edtA);
        layout->addWidget(grade);
        layout->addWidget(edtB);
        setWindowTitle(QStringLiteral("Teste"));
    }

    // The key is logged before the decision, so swallowed keys show up in teclasDown too.
    // Returning true keeps the key from the control; the initial teclaEngolida of 0 matches none
    // of the keys sent here.
    bool FormKeyDown(QKeyEvent* evento) override {
        teclasDown.push_back(evento->key());
        return evento->key() == teclaEngolida;
    }
    // The base runs first and may change the character through the reference, so the log holds
    // what the base left: null for an Enter it swallowed, '\r' for one it let through to a grid.
    bool FormKeyPress(QChar& tecla) override {
        const bool engolida = TCF_Single_Form7::FormKeyPress(tecla);
        caracteresAposBase.push_back(tecla);
        if (engolida) return true;
        // Writing to the reference changes what the control receives. Both members start as the
        // null character, so nothing is altered until a test sets them.
        if (tecla == substituir) tecla = substituto;
        return false;
    }

    QLineEdit* edtA;
    QTableView* grade;
    QStandardItemModel* modelo;
    QLineEdit* edtB;
    std::vector<int> teclasDown;
    std::vector<QChar> caracteresAposBase;
    int teclaEngolida = 0;
    QChar substituir, substituto;
};

class DialogsForm : public ::testing::Test {
  protected:
    // A failed ASSERT here makes the framework skip the test body, so no test runs its focus
    // checks on an inactive window.
    void SetUp() override { ASSERT_TRUE(mostrarAtiva(form)); }
    FormularioTeste form;
};

}  // namespace

TEST_F(DialogsForm, FrameHasPlaceholderCaptionAndSairLeadingTheBar) {
    // A separate base form is needed because the fixture's form has already replaced its caption
    // with "Teste".
    EXPECT_EQ(TCF_Global_Form7().windowTitle(), QStringLiteral("<Inserir um Título>"));
    TBarraFerramentas& barra = form.barraFerramentas();
    ASSERT_EQ(barra.item(0), form.btnSair());
    EXPECT_EQ(form.btnSair()->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(form.btnSair()->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_EQ(form.btnSair()->size(), QSize(70, 26));
    EXPECT_EQ(barra.tag(0), 0);
    // The frame's own separator carries Tag 1 and follows the button.
    EXPECT_EQ(barra.tag(1), 1);
    // The button is 70 wide and starts at 0, so the separator touches it with no gap.
    EXPECT_EQ(barra.item(1)->x(), 70);
    EXPECT_TRUE(form.keyPreview());
}

// returnPressed staying at 0 shows that the edit never received the Enter; focus moving alone
// would not prove that.
TEST_F(DialogsForm, EnterOutsideAGridMovesToTheNextControlAndIsSwallowed) {
    int retornos = 0;
    QObject::connect(form.edtA, &QLineEdit::returnPressed, [&] { ++retornos; });
    form.edtA->setFocus();
    teclar(form.edtA, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(foco(), form.grade);
    EXPECT_EQ(retornos, 0);
    ASSERT_EQ(form.caracteresAposBase.size(), 1u);
    EXPECT_TRUE(form.caracteresAposBase[0].isNull()) << "the base leaves the null character";

    // The keypad Enter too, and with no text in the event.
    form.edtB->setFocus();
    teclar(form.edtB, Qt::Key_Enter, Qt::KeypadModifier);
    // Only leaving edtB is checked, since this test does not fix which control follows the last
    // one.
    EXPECT_NE(foco(), form.edtB);
}

// With column 1 hidden, Enter starting from column 0 goes to 2, wraps to 0, then goes to 2 again.
// The row stays at 1 throughout, so wrapping does not move down a line.
TEST_F(DialogsForm, EnterInAGridMovesAcrossColumnsAndWraps) {
    form.grade->setColumnHidden(1, true);
    form.grade->setFocus();
    form.grade->setCurrentIndex(form.modelo->index(1, 0));
    const int esperadas[] = {2, 0, 2};  // column 1 is hidden
    for (int coluna : esperadas) {
        teclar(form.grade, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(form.grade->currentIndex().column(), coluna);
        EXPECT_EQ(form.grade->currentIndex().row(), 1);
        EXPECT_EQ(foco(), form.grade);
    }
    // The grid's Enter is not swallowed: the handlers after the base still see it.
    EXPECT_EQ(form.caracteresAposBase.back(), QChar(u'\r'));
}

// Typing "zax" gives "bx": z is swallowed at key down, a is replaced by b at key press, and x
// passes untouched. All three keys are still logged.
TEST_F(DialogsForm, KeyPreviewSeesKeysBeforeTheFocusedControl) {
    form.edtA->setFocus();
    form.teclaEngolida = Qt::Key_Z;
    form.substituir = u'a';
    form.substituto = u'b';
    digitar(form.edtA, QStringLiteral("zax"));
    EXPECT_EQ(form.edtA->text(), QStringLiteral("bx"));
    EXPECT_EQ(form.teclasDown, (std::vector<int>{Qt::Key_Z, Qt::Key_A, Qt::Key_X}));

    // A control created after the window is covered as well, each key seen once.
    auto* tardio = new QLineEdit(form.areaConteudo());
    form.areaConteudo()->layout()->addWidget(tardio);
    tardio->show();
    tardio->setFocus();
    form.teclasDown.clear();
    digitar(tardio, QStringLiteral("za"));
    EXPECT_EQ(tardio->text(), QStringLiteral("b"));
    // Two keys typed and two logged: a control watched twice would log four.
    EXPECT_EQ(form.teclasDown.size(), 2u);
}

// A key to swallow is set on purpose: z reaching the edit proves that the handler is bypassed, not
// merely idle.
TEST_F(DialogsForm, KeyPreviewOffLeavesKeysToTheControl) {
    form.setKeyPreview(false);
    form.teclaEngolida = Qt::Key_Z;
    form.edtA->setFocus();
    digitar(form.edtA, QStringLiteral("za"));
    teclar(form.edtA, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(form.edtA->text(), QStringLiteral("za"));
    EXPECT_TRUE(form.teclasDown.empty());
    EXPECT_EQ(foco(), form.edtA) << "no Enter navigation without screen-level handling";
    EXPECT_TRUE(form.isVisible()) << "Enter must not act as a dialog's default button";
}

TEST_F(DialogsForm, SearchEntriesAreHiddenAndTheirKeysReachTheWindow) {
    EXPECT_FALSE(form.actLocalizar()->isVisible());
    EXPECT_FALSE(form.actLimparFiltro()->isVisible());
    EXPECT_TRUE(form.actSair()->isVisible());
    EXPECT_EQ(form.actLocalizar()->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form.actLimparFiltro()->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(form.actSair()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(form.actSair()->text(), QStringLiteral("&Sair"));

    int localizar = 0;
    QObject::connect(form.actLocalizar(), &QAction::triggered, [&] { ++localizar; });
    form.edtA->setFocus();
    teclar(form.edtA, Qt::Key_F9);
    teclar(form.edtA, Qt::Key_F10);
    EXPECT_EQ(localizar, 0);
    // Both keys are logged by the window's handler, so the hidden actions did not consume them as
    // shortcuts.
    EXPECT_EQ(form.teclasDown, (std::vector<int>{Qt::Key_F9, Qt::Key_F10}));

    form.FormCreate();  // running the creation step again changes nothing
    EXPECT_FALSE(form.actLocalizar()->isVisible());
    EXPECT_TRUE(form.actSair()->isVisible());
}

// QDialog rejects itself on Escape by default, so the form has to hold that back.
TEST_F(DialogsForm, EscapeDoesNotCloseTheWindow) {
    form.edtA->setFocus();
    teclar(form.edtA, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_TRUE(form.isVisible());
}

// Ctrl+F4 closes the window from any control, whatever the screen-level handling; so does Sair.
class DialogsFormFechar : public ::testing::TestWithParam<int> {};

// Counting finished as well as checking visibility catches a close that runs twice or a window
// that is merely hidden.
TEST_P(DialogsFormFechar, ClosesTheWindow) {
    FormularioTeste form;
    ASSERT_TRUE(mostrarAtiva(form));
    int fechamentos = 0;
    QObject::connect(&form, &QDialog::finished, [&] { ++fechamentos; });
    switch (GetParam()) {
        case 0:
            form.edtA->setFocus();
            teclar(form.edtA, Qt::Key_F4, Qt::ControlModifier);
            break;
        case 1:
            form.setKeyPreview(false);
            form.grade->setFocus();
            teclar(form.grade, Qt::Key_F4, Qt::ControlModifier);
            break;
        case 2:
            form.btnSair()->click();
            break;
    }
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(fechamentos, 1);
}

// The parameter is used directly as an index into nomes, so a new value needs its own name here
// and its own case in the switch.
static std::string nomeFechar(const ::testing::TestParamInfo<int>& caso) {
    static const char* const nomes[] = {"CtrlF4InEdit", "CtrlF4InGridPreviewOff", "SairButton"};
    return nomes[caso.param];
}

INSTANTIATE_TEST_SUITE_P(Casos, DialogsFormFechar, ::testing::Values(0, 1, 2), nomeFechar);
