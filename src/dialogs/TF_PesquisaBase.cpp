/*
 * Runs the search cycle that the concrete search dialogs build on. Localizar asks the hooks, turns
 * the choosers and the word into condition lines, puts them into FConsulta and has abrirLinhas run
 * the statement and load FModelo, which feeds the grid. linhasCondicao leaves the value to bind in
 * FValorPalavra, so it must run before abrirLinhas whenever the condition changes. Keys go through
 * the menu actions, and those for OK and Cancela click the tool-bar buttons, so keyboard, menu and
 * mouse share one path.
 */
#include "dialogs/TF_PesquisaBase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "data/GlobalLibrary.h"
#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TModeloPesquisa.h"
#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/Text.h"

namespace zanto {

namespace {

// SQLSTATE of a statement the server cancelled (its time limit ran out).
constexpr const char* kSqlStateCancelado = "57014";

}  // namespace

// Qt keeps override cursors on a stack: the constructor pushes one and the destructor pops it, so
// nested objects balance and an exception also restores the cursor.
TCursorEspera::TCursorEspera() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TCursorEspera::~TCursorEspera() {
    QApplication::restoreOverrideCursor();
}

namespace {

QPushButton* botaoBarra(TBarraFerramentas& barra, const QString& texto, int tag, const char* nome) {
    auto* botao = new QPushButton(texto);
    botao->setObjectName(QString::fromLatin1(nome));
    // Inside a QDialog, buttons are auto-default and could take Enter for themselves; FormKeyDown
    // decides what Enter does here.
    botao->setAutoDefault(false);
    botao->setFixedSize(TBarraFerramentas::LarguraBotao + 20, TBarraFerramentas::AlturaBotao);
    barra.adicionarItem(botao, tag);
    return botao;
}

QAction* acao(QMenu* menu, const QString& texto, const QKeySequence& atalho) {
    QAction* a = menu->addAction(texto);
    // The key is shown in the menu; FormKeyDown handles it while the menu is closed.
    a->setShortcut(atalho);
    // With this context the shortcut acts only while the menu itself has the focus. Two menus use
    // Return, and a window-wide context would make that key ambiguous.
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
}

}  // namespace

TF_PesquisaBase::TF_PesquisaBase(QWidget* dono) : TCF_Global_Form7(dono) {
    setWindowTitle(QStringLiteral("Pesquisa"));

    TBarraFerramentas& barra = barraFerramentas();
    B_Localiza = botaoBarra(barra, QStringLiteral("&Localizar"), 0, "B_Localiza");
    B_OK = botaoBarra(barra, QStringLiteral("&OK"), 2, "B_OK");
    B_Cancela = botaoBarra(barra, QStringLiteral("&Cancela"), 3, "B_Cancela");
    OrdenarBotoesBarra(barra);
    // Matches the empty word field; the textChanged connection below enables the button once there
    // is text. Just the button is held back: F3 and Enter in the word field call Localizar even
    // with an empty word.
    B_Localiza->setEnabled(false);

    pnlPesquisa = new QFrame;
    pnlPesquisa->setObjectName(QStringLiteral("pnlPesquisa"));
    Word_Search = new QLineEdit;
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(180);
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (const char* operador : kOperadoresPesquisa)
        ComboBox2->addItem(QString::fromUtf8(operador));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"));
    RadioMaiuscula->setChecked(true);

    auto* grade = new QGridLayout(pnlPesquisa);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(Word_Search, 0, 0);
    grade->addWidget(ComboBox1, 0, 1);
    grade->addWidget(ComboBox2, 0, 2);
    grade->setColumnStretch(0, 1);
    FLinhaOpcoes = new QHBoxLayout;
    for (QRadioButton* opcao : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        FLinhaOpcoes->addWidget(opcao);
    FLinhaOpcoes->addStretch(1);
    grade->addLayout(FLinhaOpcoes, 1, 0, 1, 3);

    FModelo = new TModeloPesquisa(this);
    Grade = new QTableView;
    Grade->setObjectName(QStringLiteral("Grade"));
    Grade->setModel(FModelo);
    Grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grade->setSelectionMode(QAbstractItemView::SingleSelection);
    Grade->verticalHeader()->hide();
    Grade->horizontalHeader()->setHighlightSections(false);

    // Left empty here; subclasses place their own widgets in it through linhaAcimaGrade().
    FLinhaAcimaGrade = new QHBoxLayout;
    auto* layout = new QVBoxLayout(areaConteudo());
    layout->addWidget(pnlPesquisa);
    layout->addLayout(FLinhaAcimaGrade);
    layout->addWidget(Grade, 1);

    PopupMenu1 = new QMenu(this);
    mnuLocalizar = acao(PopupMenu1, QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3));
    mnuOK = acao(PopupMenu1, QStringLiteral("OK"), QKeySequence(Qt::Key_Return));
    mnuCancela = acao(PopupMenu1, QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    mnuLocalizarPalavra =
        acao(PopupMenu2, QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return));
    // The custom policy makes these widgets emit customContextMenuRequested instead of opening a
    // menu of their own, which replaces the standard edit menu of Word_Search.
    for (QWidget* alvo : std::initializer_list<QWidget*>{this, Grade, Word_Search})
        alvo->setContextMenuPolicy(Qt::CustomContextMenu);
    auto menuEm = [](QWidget* alvo, QMenu* menu) {
        connect(alvo, &QWidget::customContextMenuRequested, menu,
                [alvo, menu](const QPoint& ponto) { menu->popup(alvo->mapToGlobal(ponto)); });
    };
    menuEm(this, PopupMenu1);
    menuEm(Grade, PopupMenu1);
    menuEm(Word_Search, PopupMenu2);

    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& texto) { B_Localiza->setEnabled(!texto.isEmpty()); });
    connect(B_Localiza, &QPushButton::clicked, this, [this] { Localizar(); });
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(mnuLocalizar, &QAction::triggered, this, [this] { Localizar(); });
    // click() does nothing on a disabled button, so the menu entry and the Enter key respect the
    // state of B_OK.
    connect(mnuOK, &QAction::triggered, B_OK, &QPushButton::click);
    connect(mnuCancela, &QAction::triggered, B_Cancela, &QPushButton::click);
    connect(mnuLocalizarPalavra, &QAction::triggered, this, [this] {
        Localizar();
        // Localizar may have accepted the dialog on a single hit; the focus moves to the grid only
        // if the dialog is still open.
        if (isVisible()) Grade->setFocus();
    });
    connect(Grade, &QTableView::doubleClicked, this, [this] { grelhaDuploClique(); });

    resize(780, 500);
}

TF_PesquisaBase::~TF_PesquisaBase() = default;

void TF_PesquisaBase::grelhaDuploClique() {
    B_OK->click();
}

// Upper case is the fallback, so a state with no option checked also counts as Maiusculas.
TCaixaPesquisa TF_PesquisaBase::caixa() const {
    if (RadioMinuscula->isChecked()) return TCaixaPesquisa::Minusculas;
    if (RadioIdentico->isChecked()) return TCaixaPesquisa::Identico;
    return TCaixaPesquisa::Maiusculas;
}

// Returns true when the key has been dealt with. F3 is consumed even while its menu entry is
// hidden, so it does nothing further in a dialog opened without the word search.
bool TF_PesquisaBase::FormKeyDown(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_F3:
            if (mnuLocalizar->isVisible()) mnuLocalizar->trigger();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Tested before the general case because Enter in the word field must search, not
            // confirm the row that happens to be current.
            if (focusWidget() == Word_Search) {
                mnuLocalizarPalavra->trigger();
                return true;
            }
            // A focused button keeps its Enter.
            if (qobject_cast<QAbstractButton*>(focusWidget()) != nullptr) return false;
            mnuOK->trigger();
            return true;
        case Qt::Key_Escape:
            mnuCancela->trigger();
            return true;
        default:
            return TCF_Global_Form7::FormKeyDown(evento);
    }
}

// Steps run from Qt slots, and an exception must not travel through Qt's event loop. Anything
// derived from std::exception ends here as a message box and the dialog carries on.
void TF_PesquisaBase::executar(const std::function<void()>& passo) {
    try {
        passo();
    } catch (const std::exception& erro) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(erro.what()));
    }
}

void TF_PesquisaBase::abrirLinhas() {
    Connection& conexao = conexaoPrincipal();
    Query consulta(conexao, FConsulta.texto());
    // A statement without a condition has no word parameter, and binding is done only for a name
    // the statement really contains.
    const auto& nomes = consulta.nomesParametros();
    if (std::find(nomes.begin(), nomes.end(), kParametroPalavra) != nomes.end())
        consulta.bind(kParametroPalavra, FValorPalavra);
    ResultSet linhas;
    try {
        conexao.comLimiteDeTempo(FLimitePesquisa, [&] { linhas = consulta.abrir(); });
    } catch (const DatabaseError& erro) {
        // A cancelled statement gets a readable message stating the limit; other database errors
        // pass on unchanged.
        if (erro.sqlState() == kSqlStateCancelado)
            throw DatabaseError(mensagemPesquisaDemorada(FLimitePesquisa), erro.sqlState());
        throw;
    }
    // Reached only after the query succeeded, so a failed search leaves the rows already in the
    // grid.
    FModelo->carregar(std::move(linhas));
    ajustarColunasGrade();
}

void TF_PesquisaBase::descreverColunas() {
    FModelo->definirColunas(Query(conexaoPrincipal(), FConsulta.texto()).descrever());
    ajustarColunasGrade();
}

void TF_PesquisaBase::ajustarColunasGrade() {
    const auto& colunas = FModelo->colunas();
    // The hidden state is set anew for every column, so one hidden for an earlier result shows
    // again if it is no longer a ROWID.
    for (std::size_t i = 0; i < colunas.size(); ++i)
        Grade->setColumnHidden(int(i), ehRowid(colunas[i].nome));
}

// The column index is stored as item data because entry positions shift when removerColuna drops
// one. With columns CODE, ROWID, NAME, removing ROWID leaves NAME as entry 1, but its data still
// says column 2.
void TF_PesquisaBase::preencherColunas() {
    ComboBox1->clear();
    const auto& colunas = FModelo->colunas();
    for (std::size_t i = 0; i < colunas.size(); ++i)
        ComboBox1->addItem(QString::fromStdString(colunas[i].nome), int(i));
}

void TF_PesquisaBase::removerColuna(std::string_view nome) {
    // Runs from the end because removing an entry moves those after it; going forward would skip
    // the neighbour of a removed one. Duplicate names are all removed.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (igualSemCaixa(ComboBox1->itemText(i).toStdString(), nome)) ComboBox1->removeItem(i);
}

void TF_PesquisaBase::selecionarEntrada(QComboBox* combo, int entrada) {
    // With five entries, 3 selects index 2, while 0 and 6 give -1 and clear the choice.
    combo->setCurrentIndex(entrada >= 1 && entrada <= combo->count() ? entrada - 1 : -1);
}

std::vector<std::string> TF_PesquisaBase::linhasCondicao() {
    const int coluna = ComboBox1->currentIndex() < 0 ? -1 : ComboBox1->currentData().toInt();
    // Without a usable column or operator there is no condition, and the stored word is cleared so
    // that a value from an earlier search does not linger. The size check covers an entry whose
    // column index lies beyond the current result.
    if (coluna < 0 || coluna >= int(FModelo->colunas().size()) || ComboBox2->currentIndex() < 0) {
        FValorPalavra = Value();
        return {};
    }
    TPredicado condicao =
        CondicaoPesquisa(FModelo->colunas()[std::size_t(coluna)], caixa(),
                         ComboBox2->currentText().toStdString(), Word_Search->text().toStdString());
    FValorPalavra = std::move(condicao.valor);
    return {condicao.comparacao};
}

// The whole step runs inside executar, so an exception from a hook, the condition or the query
// ends in the error box. fecharComUmaLinha is false for callers that want a single hit to stay on
// screen.
void TF_PesquisaBase::Localizar(bool fecharComUmaLinha) {
    executar([&] {
        if (!antesDaPesquisa()) return;
        {
            // The inner block limits the hourglass to the query. It ends before accept(), and on
            // an exception unwinding restores the cursor before executar opens its message box.
            TCursorEspera espera;
            std::vector<std::string> condicao = linhasCondicao();
            const std::vector<std::string> extras = linhasExtrasCondicao();
            // Extra lines continue a WHERE clause, so one must be there.
            if (condicao.empty() && !extras.empty()) condicao.push_back("WHERE 1 = 1");
            condicao.insert(condicao.end(), extras.begin(), extras.end());
            // Replaces the condition of the previous search, so conditions do not pile up; an
            // empty list leaves the statement unrestricted.
            FConsulta.substituirCondicao(condicao);
            abrirLinhas();
        }
        const int linhas = FModelo->quantidadeLinhas();
        // One row with the flag set confirms at once, several rows select the first, and no rows
        // leave the dialog open with nothing chosen.
        if (linhas == 1 && fecharComUmaLinha) {
            accept();
        } else if (linhas >= 1) {
            irParaPrimeiraLinha();
        }
    });
}

void TF_PesquisaBase::irParaPrimeiraLinha() {
    // The current cell has to be a visible one: if column 0 is a hidden ROWID, the cursor goes to
    // row 0, column 1. With every column hidden nothing is selected.
    for (int c = 0; c < FModelo->columnCount(); ++c)
        if (!Grade->isColumnHidden(c)) {
            Grade->setCurrentIndex(FModelo->index(0, c));
            return;
        }
}

int TF_PesquisaBase::linhaAtual() const {
    const QModelIndex atual = Grade->currentIndex();
    // A row counts as current even if the user never clicked, so confirming right after opening
    // takes the first row.
    if (atual.isValid()) return atual.row();
    return FModelo->quantidadeLinhas() > 0 ? 0 : -1;
}

}  // namespace zanto
