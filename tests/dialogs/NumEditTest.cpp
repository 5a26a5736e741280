/*
 * Checks a numeric edit from several sides: reading a number out of text, filtering typed and
 * pasted characters, formatting for editing and for display, and keeping the focus while the value
 * is out of range. Reading cases pass the decimal separator explicitly, while the other tests
 * first install the Brazilian locale, so a comma marks decimals and a dot marks groups. Beeps are
 * counted instead of sounded, which makes a refused key or focus change measurable. The focus
 * tests use a shown, active window and let pending events run after leaving a field before they
 * look at the focus.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <string>

#include "dialogs/DialogsSupport.h"
#include "dialogs/TNumEdit.h"

using namespace zanto;
using namespace zanto::teste;

namespace {

// Types characters into the edit: control characters become Backspace or Ctrl+letter.
void teclarNum(QWidget* alvo, const QString& teclas) {
    for (QChar c : teclas) {
        // Backspace is character 8 and would otherwise fall into the next branch as Ctrl+H. That
        // branch maps 3 to Key_A + 2, which is Ctrl+C, and 22 to Ctrl+V.
        if (c == u'\b')
            teclar(alvo, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        else if (c.unicode() >= 1 && c.unicode() <= 26)
            teclar(alvo, Qt::Key_A + c.unicode() - 1, Qt::ControlModifier, QString(c));
        else
            digitar(alvo, c);
    }
}

// nome is the name given to the reader along with the text. A text equal to it counts as no
// number, so "NumEdit1" reads as 0 under that name but as 1 under "edt".
struct CasoLeitura {
    const char* texto;
    const char* nome;
    double valor;
};

class DialogsNumEditLeitura : public ::testing::TestWithParam<CasoLeitura> {};

// One typing scenario: the starting text, caret and selection, the keys sent, then the text, caret
// and number of beeps they must leave.
struct CasoTecla {
    const char* nome;
    const char* texto;
    int cursor;
    int inicioSelecao;  // -1: nothing selected
    int tamanhoSelecao;
    int decimais;
    const char* teclas;
    const char* esperado;
    int cursorEsperado;  // -1: not checked
    int bipes;
};

// As fixture members, the locale and the beep counter are in place before the test body creates
// its edit and are restored only after that edit is gone.
class DialogsNumEditTeclas : public ::testing::TestWithParam<CasoTecla> {
  protected:
    LocalidadeBrasil localidade;
    BipeContado bipe;
};

}  // namespace

TEST_P(DialogsNumEditLeitura, ReadsTheNumberInTheText) {
    const CasoLeitura& caso = GetParam();
    EXPECT_DOUBLE_EQ(
        TNumEdit::lerValor(QString::fromUtf8(caso.texto), u',', QString::fromUtf8(caso.nome)),
        caso.valor);
}

// Group dots and letters are skipped, so "12a3" is 123. Only the first separator counts, so
// "1,2,3" is 1.23. A minus matters only in front: "5-" is 5, and a lone "-" is 0.
INSTANTIATE_TEST_SUITE_P(
    Casos, DialogsNumEditLeitura,
    ::testing::Values(CasoLeitura{"-1.234,5", "edt", -1234.5}, CasoLeitura{"12a3", "edt", 123},
                      CasoLeitura{"", "edt", 0}, CasoLeitura{"-", "edt", 0},
                      CasoLeitura{"1,2,3", "edt", 1.23}, CasoLeitura{",5", "edt", 0.5},
                      CasoLeitura{"-0,50", "edt", -0.5}, CasoLeitura{"5-", "edt", 5},
                      CasoLeitura{"NumEdit1", "NumEdit1", 0}, CasoLeitura{"NumEdit1", "edt", 1}));

TEST_P(DialogsNumEditTeclas, FiltersTypedCharacters) {
    const CasoTecla& caso = GetParam();
    TNumEdit edit;
    // Decimals are set before the text because changing them rewrites what the edit already holds.
    edit.SetDecimals(static_cast<std::uint8_t>(caso.decimais));
    edit.setText(QString::fromUtf8(caso.texto));
    edit.setCursorPosition(caso.cursor);
    // The selection comes after the caret, since setCursorPosition clears any selection.
    if (caso.inicioSelecao >= 0) edit.setSelection(caso.inicioSelecao, caso.tamanhoSelecao);
    teclarNum(&edit, QString::fromUtf8(caso.teclas));
    EXPECT_EQ(edit.text(), QString::fromUtf8(caso.esperado));
    if (caso.cursorEsperado >= 0) {
        EXPECT_EQ(edit.cursorPosition(), caso.cursorEsperado);
    }
    EXPECT_EQ(bipe.bipes, caso.bipes);
}

// With two decimals, a comma typed after the 1 of "12345" gives "1,2345", which is cut to "1,23".
// A 9 typed after the comma of "1,23" pushes out the last digit and gives "1,92", while at the
// very end there is no digit left to push out, so it beeps. Toggling the sign shifts the caret
// with the text: 2 becomes 3, then 2 again.
INSTANTIATE_TEST_SUITE_P(
    Casos, DialogsNumEditTeclas,
    ::testing::Values(
        CasoTecla{"NoDecimalsSeparatorBeeps", "12", 2, -1, 0, 0, ",", "12", 2, 1},
        CasoTecla{"DotIsTheDecimalSeparator", "", 0, -1, 0, 2, "1.5", "1,5", 3, 0},
        CasoTecla{"LetterBeeps", "12", 2, -1, 0, 2, "a", "12", 2, 1},
        CasoTecla{"MinusTogglesSignKeepingCaret", "12,50", 2, -1, 0, 2, "-", "-12,50", 3, 0},
        CasoTecla{"MinusTwiceRestores", "12,50", 2, -1, 0, 2, "--", "12,50", 2, 0},
        CasoTecla{"MinusOnZeroDoesNothing", "0,00", 1, -1, 0, 2, "-", "0,00", 1, 0},
        CasoTecla{"MinusWithAllSelectedIsTyped", "12,50", 5, 0, 5, 2, "-5", "-5", 2, 0},
        CasoTecla{"NegativeRefusesDigitAtStart", "-12", 0, -1, 0, 2, "5", "-12", 0, 1},
        CasoTecla{"NegativeTakesDigitOverSelection", "-12", 0, 0, 1, 2, "5", "512", 1, 0},
        CasoTecla{"SecondSeparatorJumpsPastTheFirst", "12,5", 1, -1, 0, 2, ",", "12,5", 3, 0},
        CasoTecla{"SeparatorCutsToDecimals", "12345", 1, -1, 0, 2, ",", "1,23", 2, 0},
        CasoTecla{"SeparatorOverAllSelected", "12,50", 5, 0, 5, 2, ",7", ",7", 2, 0},
        CasoTecla{"DigitReplacesLastDecimal", "1,23", 2, -1, 0, 2, "9", "1,92", 3, 0},
        CasoTecla{"DigitAfterFullDecimalsBeeps", "1,23", 4, -1, 0, 2, "9", "1,23", 4, 1},
        CasoTecla{"DigitsBeforeSeparatorFree", "1,23", 0, -1, 0, 2, "45", "451,23", 2, 0},
        CasoTecla{"BackspaceAtEnd", "1,23", 4, -1, 0, 2, "\b", "1,2", 3, 0},
        // Backspace and copy never drop a decimal digit besides what they do themselves.
        CasoTecla{"BackspaceAmongFullDecimals", "1,23", 3, -1, 0, 2, "\b", "1,3", 2, 0},
        CasoTecla{"CopyAmongFullDecimals", "1,23", 3, -1, 0, 2, "\x03", "1,23", 3, 0}),
    [](const auto& p) { return std::string(p.param.nome); });

// Pasting is all or nothing: group dots, letters or more decimals than the edit's two leave the
// text unchanged. "1,234" is therefore refused for its third decimal and not cut to "1,23".
TEST(DialogsNumEdit, PasteOnlyTakesReadableNumbers) {
    LocalidadeBrasil localidade;
    QClipboard* area = QGuiApplication::clipboard();
    TNumEdit edit;
    struct Caso {
        const char* colado;
        const char* esperado;
    };
    for (const Caso& caso :
         {Caso{"abc", ""}, Caso{"1.234,56", ""}, Caso{"1,234", ""}, Caso{"-12,5", "-12,5"}}) {
        edit.clear();
        area->setText(QString::fromUtf8(caso.colado));
        // The text is read back because some platforms offer no working clipboard. The skip leaves
        // the whole test, including the checks after the loop.
        if (area->text() != QString::fromUtf8(caso.colado)) GTEST_SKIP() << "no clipboard";
        edit.paste();
        EXPECT_EQ(edit.text(), QString::fromUtf8(caso.esperado)) << caso.colado;
    }
    edit.setText(QStringLiteral("7"));
    edit.setCursorPosition(1);
    area->setText(QStringLiteral("x"));
    teclarNum(&edit, QStringLiteral("\x16"));  // Ctrl+V
    EXPECT_EQ(edit.text(), QStringLiteral("7"));
    // Inserting from code works at the caret, behind the 7, and accepts the text because "78,1" is
    // a readable number.
    edit.insert(QStringLiteral("8,1"));
    EXPECT_EQ(edit.text(), QStringLiteral("78,1"));
}

TEST(DialogsNumEdit, ValueAndDecimalsWriteFixedNotation) {
    LocalidadeBrasil localidade;
    TNumEdit edit;
    edit.SetValue(1234.5);
    EXPECT_EQ(edit.text(), QStringLiteral("1234,50"));
    EXPECT_DOUBLE_EQ(edit.Value(), 1234.5);
    // Negative zero must not show a minus sign.
    edit.SetValue(-0.0);
    EXPECT_EQ(edit.text(), QStringLiteral("0,00"));
    edit.SetValue(12.75);
    // The text holds the value, so rounding is final: 12.75 becomes "13", and asking for three
    // decimals afterwards gives "13,000", not "12,750".
    edit.SetDecimals(0);
    EXPECT_EQ(edit.text(), QStringLiteral("13"));
    edit.SetDecimals(3);
    EXPECT_EQ(edit.text(), QStringLiteral("13,000"));
}

TEST(DialogsNumEdit, DrawnTextWhenNotFocused) {
    LocalidadeBrasil localidade;
    TNumEdit edit;
    edit.SetDecimals(0);
    edit.SetValue(1234567);
    EXPECT_EQ(edit.textoExibido(), QStringLiteral("1.234.567"));
    edit.SetShowSeparator(false);
    EXPECT_EQ(edit.textoExibido(), QStringLiteral("1234567"));
    edit.SetShowSeparator(true);
    edit.SetDecimals(2);
    edit.SetValue(-1234.5);
    EXPECT_EQ(edit.textoExibido(), QStringLiteral("-1.234,50"));
    EXPECT_EQ(edit.text(), QStringLiteral("-1234,50")) << "the text itself is not grouped";
    // Disabled and centred are set before grabbing so that those drawing paths run too.
    edit.setEnabled(false);
    edit.SetAlignment(Qt::AlignCenter);
    edit.resize(120, 24);
    // Smoke check only: it paints without crashing (nothing about how it looks).
    EXPECT_FALSE(edit.grab().isNull());
}

namespace {

// A window with the numeric edit between two plain edits.
class DialogsNumEditFoco : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&janela);
        antes = new QLineEdit(&janela);
        num = new TNumEdit(&janela);
        num->setObjectName(QStringLiteral("edtNum"));
        depois = new QLineEdit(&janela);
        layout->addWidget(antes);
        layout->addWidget(num);
        layout->addWidget(depois);
        ASSERT_TRUE(mostrarAtiva(janela));
        // Focus starts outside the numeric edit, so giving it focus later is a real entry and
        // triggers what happens on entering.
        antes->setFocus();
    }
    // Lets a return of focus that was put off until the event loop take place before the test
    // checks it.
    void processar() { QCoreApplication::processEvents(); }

    // The window is declared after these two, so it is destroyed first, while the locale and the
    // beep counter still apply.
    LocalidadeBrasil localidade;
    BipeContado bipe;
    QWidget janela;
    QLineEdit* antes;
    TNumEdit* num;
    QLineEdit* depois;
};

}  // namespace

// Entering turns "7" into "7,00" and selects it, so the next digit typed replaces the whole value.
TEST_F(DialogsNumEditFoco, EnteringRewritesAndSelectsAll) {
    num->setText(QStringLiteral("7"));
    num->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(num->text(), QStringLiteral("7,00"));
    EXPECT_EQ(num->selectedText(), QStringLiteral("7,00"));
}

// An ordinary click puts the caret where the mouse is and drops the selection, so the selection is
// checked only after both press and release.
TEST_F(DialogsNumEditFoco, ClickOnUnfocusedFieldSelectsAll) {
    num->SetValue(42);
    const QPoint ponto(num->width() / 2, num->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, ponto, num->mapToGlobal(ponto), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(num, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, ponto, num->mapToGlobal(ponto), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(num, &release);
    EXPECT_EQ(foco(), num);
    EXPECT_EQ(num->selectedText(), QStringLiteral("42,00"));
}

// The limits are inclusive: 100 may leave a 1 to 100 range. Both limits at 0 mean no range at all,
// so 150 passes, but a single 0 is a real limit, as in -10 to 0.
TEST_F(DialogsNumEditFoco, LeavingOutOfRangeKeepsTheFocus) {
    struct Caso {
        double minimo, maximo, valor;
        bool sai;
    };
    for (const Caso& caso :
         {Caso{1, 100, 150, false}, Caso{1, 100, 0.5, false}, Caso{1, 100, 100, true},
          Caso{0, 0, 150, true}, Caso{-10, 0, -3, true}}) {
        antes->setFocus();
        num->SetMinValue(caso.minimo);
        num->SetMaxValue(caso.maximo);
        num->SetValue(caso.valor);
        num->setFocus(Qt::TabFocusReason);
        // Read after the field is entered, so a beep caused by moving to antes at the top of the
        // loop is not counted for this case.
        const int bipesAntes = bipe.bipes;
        depois->setFocus(Qt::TabFocusReason);
        processar();
        EXPECT_EQ(foco() == depois, caso.sai) << caso.valor;
        EXPECT_EQ(bipe.bipes - bipesAntes, caso.sai ? 0 : 1) << caso.valor;
        if (!caso.sai) {
            EXPECT_EQ(foco(), num);
            // The refused value is selected again, ready to be typed over.
            EXPECT_EQ(num->selectedText(), num->text());
        }
    }
}

TEST_F(DialogsNumEditFoco, OutOfRangeHandlerReplacesTheBeep) {
    int chamadas = 0;
    num->OnOutOfRange = [&](TNumEdit& edit) {
        EXPECT_EQ(&edit, num);
        ++chamadas;
    };
    num->SetMinValue(1);
    num->SetMaxValue(100);
    num->SetValue(150);
    num->setFocus(Qt::TabFocusReason);
    depois->setFocus(Qt::TabFocusReason);
    processar();
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(bipe.bipes, 0);
    // The text is selected again along with the focus, so the 50 typed next replaces 150 instead
    // of being added to it.
    EXPECT_EQ(foco(), num);
    // Fixed: now it lets go.
    teclarNum(num, QStringLiteral("50"));
    depois->setFocus(Qt::TabFocusReason);
    processar();
    EXPECT_EQ(foco(), depois);
    EXPECT_EQ(chamadas, 1);
}

// Moving to outro makes num take the focus back, which in turn takes it from outro, also out of
// range. Only the first field left may object; otherwise the two would pull the focus back and
// forth, so exactly one beep is expected.
TEST_F(DialogsNumEditFoco, TwoFieldsOutOfRangeDoNotFightOverTheFocus) {
    auto* outro = new TNumEdit(&janela);
    janela.layout()->addWidget(outro);
    outro->show();
    for (TNumEdit* e : {num, outro}) {
        e->SetMinValue(1);
        e->SetMaxValue(10);
        e->SetValue(50);
    }
    num->setFocus(Qt::TabFocusReason);
    outro->setFocus(Qt::TabFocusReason);
    processar();
    EXPECT_EQ(foco(), num);
    EXPECT_EQ(bipe.bipes, 1);
}
