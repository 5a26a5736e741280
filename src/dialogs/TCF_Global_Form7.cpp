/*
 * Builds the common window frame and runs its keyboard handling. A key press reaches the
 * application-wide event filter, which picks out those first delivered to this window's focused
 * control and hands them to tratarTecla. That calls FormKeyDown, then FormKeyPress, and swallows
 * the key, lets it through or sends a replacement character, with FReenviando keeping the
 * replacement out of the same handling. Keys the controls ignore climb to keyPressEvent, where the
 * dialog's own Enter and Escape behaviour is held back.
 */
#include "dialogs/TCF_Global_Form7.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "dialogs/TBarraFerramentas.h"
#include "dialogs/Teclado.h"

namespace zanto {

namespace {

constexpr int MargemSuperiorBarra = 2;

// The item view that holds the focus, also when the focus is in one of its cell editors.
QAbstractItemView* gradeComFoco(QWidget* foco) {
    // A cell editor is a descendant of its view, so climbing the parents finds the grid. The climb
    // stops at the window, so a grid in an owner window is not taken.
    for (QWidget* w = foco; w != nullptr && !w->isWindow(); w = w->parentWidget())
        if (auto* grade = qobject_cast<QAbstractItemView*>(w)) return grade;
    return nullptr;
}

bool colunaOculta(const QAbstractItemView& grade, int coluna) {
    // Views other than QTableView are treated as having no hidden columns.
    if (auto* tabela = qobject_cast<const QTableView*>(&grade))
        return tabela->isColumnHidden(coluna);
    return false;
}

}  // namespace

void AvancarColuna(QAbstractItemView& grade) {
    QAbstractItemModel* modelo = grade.model();
    if (modelo == nullptr) return;
    QModelIndex atual = grade.currentIndex();
    const QModelIndex pai = atual.isValid() ? atual.parent() : grade.rootIndex();
    const int colunas = modelo->columnCount(pai);
    if (colunas == 0 || modelo->rowCount(pai) == 0) return;
    const int linha = atual.isValid() ? atual.row() : 0;
    // Without a current cell the walk starts on the last column, so its first step wraps to column
    // 0.
    int coluna = atual.isValid() ? atual.column() : colunas - 1;
    // With three columns and column 2 current, (2 + 1) % 3 gives 0. The bound on the steps ends
    // the loop when all columns are hidden, and the current cell then stays as it was.
    for (int passo = 0; passo < colunas; ++passo) {
        coluna = (coluna + 1) % colunas;
        if (!colunaOculta(grade, coluna)) {
            grade.setCurrentIndex(modelo->index(linha, coluna, pai));
            return;
        }
    }
}

TCF_Global_Form7::TCF_Global_Form7(QWidget* dono)
    : QDialog(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FFaixa = new QFrame(this);
    FFaixa->setObjectName(QStringLiteral("pnlBarraFerramentas"));
    // Without this a child widget does not paint its palette's Window colour, and the strip would
    // not be white.
    FFaixa->setAutoFillBackground(true);
    QPalette paleta = FFaixa->palette();
    paleta.setColor(QPalette::Window, Qt::white);
    FFaixa->setPalette(paleta);
    auto* layoutFaixa = new QVBoxLayout(FFaixa);
    layoutFaixa->setContentsMargins(0, MargemSuperiorBarra, 0, 0);
    layoutFaixa->setSpacing(0);
    FBarra = new TBarraFerramentas(FFaixa);
    FBarra->setObjectName(QStringLiteral("ToolBar"));
    layoutFaixa->addWidget(FBarra);
    auto* linha = new QFrame(FFaixa);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    layoutFaixa->addWidget(linha);
    layout->addWidget(FFaixa);

    // The frame's own separator.
    FBarra->adicionarSeparador(1);

    FConteudo = new QWidget(this);
    FConteudo->setObjectName(QStringLiteral("areaConteudo"));
    layout->addWidget(FConteudo, 1);

    // Application-wide, so that controls created later are covered too; eventFilter keeps only
    // the keys of this window.
    qApp->installEventFilter(this);
}

TCF_Global_Form7::~TCF_Global_Form7() {
    // qApp is null when the application object was destroyed before this window.
    if (qApp) qApp->removeEventFilter(this);
}

bool TCF_Global_Form7::FormKeyDown(QKeyEvent*) {
    return false;
}

bool TCF_Global_Form7::FormKeyPress(QChar& tecla) {
    if (tecla != QChar(u'\r')) return false;
    QWidget* foco = focusWidget();
    // The grid case returns false on purpose: the column has moved, but the Enter must still reach
    // the grid.
    if (QAbstractItemView* grade = gradeComFoco(foco)) {
        AvancarColuna(*grade);
        return false;
    }
    if (qobject_cast<QAbstractButton*>(foco) != nullptr) return false;
    // The null character tells an override that called this first that the Enter is used up.
    tecla = QChar();
    focusNextChild();
    return true;
}

bool TCF_Global_Form7::eventFilter(QObject* objeto, QEvent* evento) {
    // Events of the whole application pass here, so the cheap tests come first. The widget test is
    // also what makes the static_cast below valid.
    if (evento->type() != QEvent::KeyPress || !FKeyPreview || FReenviando ||
        !objeto->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(objeto);
    // Keys typed in another window, including a dialog owned by this one, are left alone.
    if (alvo->window() != this) return false;
    // A key the focused control ignores travels on to its parents as the same event: handle it
    // once, where it is first delivered.
    QWidget* primeiro = focusWidget() != nullptr ? focusWidget() : this;
    if (alvo != primeiro) return false;
    return tratarTecla(alvo, static_cast<QKeyEvent*>(evento));
}

bool TCF_Global_Form7::tratarTecla(QWidget* alvo, QKeyEvent* evento) {
    // The key handlers may delete the focused control; the QPointer then turns null and nothing is
    // sent to it.
    QPointer<QWidget> guarda(alvo);
    if (FormKeyDown(evento)) return true;
    const QChar original = caractereDaTecla(*evento);
    if (original.isNull()) return false;
    QChar tecla = original;
    if (FormKeyPress(tecla)) return true;
    // An unchanged character lets the original event go on, with its own key code and modifiers.
    if (tecla == original) return false;
    // A handler can also swallow the key by clearing the character, even when it returns false.
    if (tecla.isNull()) return true;
    // The character was replaced: the control receives the new one instead.
    if (guarda.isNull()) return true;
    // Characters 1 to 26 are what Ctrl+A to Ctrl+Z type, so 3 is sent as Ctrl+C. Enter (13),
    // Backspace (8) and Tab (9) fall in that range but have keys of their own and go without the
    // modifier.
    const bool controle = tecla.unicode() >= 1 && tecla.unicode() <= 26 && tecla != u'\r' &&
                          tecla != u'\b' && tecla != u'\t';
    QKeyEvent substituto(QEvent::KeyPress, codigoDaTecla(tecla),
                         controle ? Qt::ControlModifier : Qt::NoModifier, QString(tecla));
    // sendEvent runs the application's event filters before it returns, so the flag covers exactly
    // this delivery; without it the new character would be handled as freshly typed.
    FReenviando = true;
    QCoreApplication::sendEvent(guarda.data(), &substituto);
    FReenviando = false;
    return true;
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* evento) {
    // A dialog would take Enter for its default button and Escape to close itself; windows of
    // this library do neither (Enter navigates, and only their own commands close them).
    switch (evento->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            evento->ignore();
            return;
        default:
            QDialog::keyPressEvent(evento);
    }
}

void TCF_Global_Form7::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Done on the first show alone, so a window that was moved, hidden and shown again keeps its
    // place.
    if (!FCentralizado) {
        FCentralizado = true;
        centralizar();
    }
}

void TCF_Global_Form7::centralizar() {
    QScreen* tela = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (tela == nullptr) return;
    // The frame includes the title bar, and move() positions that same frame, so the window is
    // centred as a whole.
    QRect quadro = frameGeometry();
    quadro.moveCenter(tela->availableGeometry().center());
    move(quadro.topLeft());
}

}  // namespace zanto
