/*
 * Runs a search dialog that the caller sets up through parametrosPesquisa and that returns text
 * values from one row or from several marked rows. Open checks the parameters against the
 * described columns, prepares the choosers and calls exec(); showEvent then queues the first
 * search. Every search rebuilds the statement in antesDaPesquisa, and linhasExtrasCondicao adds
 * the active/inactive filter. The parameters are cleared however Open ends, so they must be filled
 * again before each call.
 */
#include "dialogs/TF_PesquisaGlobal7Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <stdexcept>

#include "dialogs/TModeloPesquisa.h"
#include "system/Text.h"

namespace zanto {

TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace {

// The grid's data columns; with multiple selection the check column comes first.
constexpr int kColunasDados = 10;

}  // namespace

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* dono) : TF_PesquisaBase(dono) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"));
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkInativos = new QCheckBox(QStringLiteral("Inativos"));
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    linhaOpcoes()->addWidget(chkAtivos);
    linhaOpcoes()->addWidget(chkInativos);
    b_SelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao = new QPushButton(QStringLiteral("Inverter Seleção"));
    for (QPushButton* botao : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        botao->setAutoDefault(false);
        linhaAcimaGrade()->addWidget(botao);
    }
    linhaAcimaGrade()->addStretch(1);

    // A selected row: white text on dark blue.
    QPalette paleta = Grade->palette();
    // Both groups are set so that the selected row keeps its colours while another window is
    // active.
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        paleta.setColor(grupo, QPalette::Highlight, QColor(0x0A, 0x24, 0x6A));
        paleta.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    Grade->setPalette(paleta);

    // clicked fires for the user's action but not for setChecked, so the resets in showEvent start
    // no search. The false argument keeps the dialog open when the new filter leaves a single row.
    connect(chkAtivos, &QCheckBox::clicked, this, [this] { Localizar(false); });
    connect(chkInativos, &QCheckBox::clicked, this, [this] { Localizar(false); });
    connect(b_SelecionarTodos, &QPushButton::clicked, this,
            [this] { marcarLinhas(Marcacao::Todos); });
    connect(b_DesmarcarTodos, &QPushButton::clicked, this,
            [this] { marcarLinhas(Marcacao::Nenhum); });
    connect(b_InverterSelecao, &QPushButton::clicked, this,
            [this] { marcarLinhas(Marcacao::Inverter); });
    LimparParametrosPesquisa();
}

void TF_PesquisaGlobal7Report::LimparParametrosPesquisa() {
    parametrosPesquisa = TParametrosPesquisa{};
}

// Wrapping the caller's query as T lets the condition and ordering refer to its result columns,
// whatever clauses it has inside. Conditions and ordering of the previous statement are dropped.
void TF_PesquisaGlobal7Report::MontarConsultaBase() {
    definirConsulta(TLinhasConsulta(
        {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", kMarcadorWhere, kMarcadorOrderBy}));
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal7Report::Open() {
    // Any failure up to the catch clears the parameters, closes the model and reaches the caller
    // before the dialog has been shown.
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        FMultipla = p.utilizaMultiplasSelecao;
        for (QPushButton* botao : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao})
            botao->setVisible(FMultipla);
        // A field name given by the caller wins; otherwise ATIVO is assumed when the query text
        // contains it in any letter case.
        if (p.nomeCampoAtivo.empty() && maiusculas(p.Sql).find("ATIVO") != std::string::npos)
            p.nomeCampoAtivo = "ATIVO";
        chkAtivos->setVisible(filtroAtivoVisivel());
        chkInativos->setVisible(filtroAtivoVisivel());
        FColunaResultado = p.ResultField.toInt() - 1;
        const int campoPadrao = p.DefaultField.toInt();
        const int operadorPadrao = p.DefaultOperator.toInt();

        MontarConsultaBase();
        // Only the columns are needed here: the rows are read once, by the search that runs
        // when the dialog shows.
        descreverColunas();
        const int colunas = int(modelo().colunas().size());
        // valoresEscolhidos uses this index without checking it again, so it is settled here. With
        // four columns, ResultField 1 to 4 become 0 to 3; 0 becomes -1 and is refused, as is 5.
        if (FColunaResultado < 0 || FColunaResultado >= colunas)
            throw std::runtime_error("Field index out of range");
        // Multiple selection keeps its marks in the SEL column, so the query has to supply one.
        if (FMultipla && modelo().indiceColuna("SEL") < 0)
            throw std::runtime_error("Field 'SEL' not found");

        preencherColunas();
        if (filtroAtivoVisivel()) removerColuna(p.nomeCampoAtivo);
        removerColuna("SEL");
        // The dialog can be opened repeatedly, so the request left by an earlier opening is
        // dropped first. Up to three columns share the width of the grid; more are sized now
        // without rows and once more when the first rows arrive.
        FDimensionarColunas = false;
        if (colunas > 3) {
            Grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
            Grade->resizeColumnsToContents();
            FDimensionarColunas = true;
        } else {
            Grade->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        }
        // Selected after the removals, so the number counts the remaining entries. With columns
        // SEL, CODE, NAME, a DefaultField of 2 selects NAME.
        selecionarEntrada(ComboBox1, campoPadrao);
        selecionarEntrada(ComboBox2, operadorPadrao);
    } catch (...) {
        LimparParametrosPesquisa();
        modelo().fechar();
        throw;
    }

    std::optional<std::vector<std::string>> lista;
    // The values are read from the model, so this has to come before fechar(). A cancelled dialog
    // leaves the optional empty, which differs from an accepted one with an empty list.
    if (exec() == QDialog::Accepted) lista = valoresEscolhidos();
    LimparParametrosPesquisa();
    modelo().fechar();
    return lista;
}

std::vector<std::string> TF_PesquisaGlobal7Report::valoresEscolhidos() const {
    std::vector<std::string> valores;
    const int linhas = modelo().quantidadeLinhas();
    if (FMultipla) {
        // A lone row counts as chosen even unmarked, because the search may have accepted the
        // dialog before the user could mark it. With several rows and no marks the list is empty.
        for (int l = 0; l < linhas; ++l)
            if (linhas == 1 || modelo().marcada(l))
                valores.push_back(modelo().valor(l, FColunaResultado).toString());
    } else if (const int linha = linhaAtual(); linha >= 0) {
        valores.push_back(modelo().valor(linha, FColunaResultado).toString());
    }
    return valores;
}

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* evento) {
    TF_PesquisaBase::showEvent(evento);
    // Set before the queued search runs, so each showing starts with the active rows alone.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    Word_Search->setFocus();
    Word_Search->selectAll();
    // The first search runs once the dialog is up, so that a single row can close it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The dialog may have been closed before this queued call is delivered.
            if (isVisible()) Localizar();
        },
        Qt::QueuedConnection);
}

bool TF_PesquisaGlobal7Report::antesDaPesquisa() {
    // Unticking the last box comes through here as well; the search stops and the grid keeps the
    // rows it had.
    if (filtroAtivoVisivel() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(kMensagemSituacao),
                                 QMessageBox::Ok);
        return false;
    }
    // The statement starts again from the caller's query; the rows are read once, with the
    // condition.
    MontarConsultaBase();
    return true;
}

std::vector<std::string> TF_PesquisaGlobal7Report::linhasExtrasCondicao() {
    // Both boxes ticked need no filter, and both unticked were already stopped by antesDaPesquisa.
    if (!filtroAtivoVisivel() || chkAtivos->isChecked() == chkInativos->isChecked()) return {};
    const std::string coluna = identificadorEntreAspas(
        nomeNoServidor(modelo().colunas(), parametrosPesquisa.nomeCampoAtivo));
    // Only chkAtivos ticked compares with 1, only chkInativos with 0. A row whose field is null
    // meets neither comparison and appears only with both ticked. The leading AND relies on
    // Localizar putting a WHERE line first.
    return {" AND " + coluna + (chkAtivos->isChecked() ? " = 1 " : " = 0 ")};
}

void TF_PesquisaGlobal7Report::grelhaDuploClique() {
    const int linha = linhaAtual();
    if (linha < 0) return;
    // The row is marked before confirming because valoresEscolhidos collects marked rows; rows
    // marked earlier stay in the result.
    if (FMultipla) modelo().marcar(linha, true);
    B_OK->click();
}

void TF_PesquisaGlobal7Report::ajustarColunasGrade() {
    // The base goes first because it sets the visibility of every column; the hiding below would
    // otherwise be undone.
    TF_PesquisaBase::ajustarColunasGrade();
    const int sel = FMultipla ? modelo().indiceColuna("SEL") : -1;
    modelo().definirColunaMarca(sel);
    modelo().definirColunaAtivo(
        filtroAtivoVisivel() ? modelo().indiceColuna(parametrosPesquisa.nomeCampoAtivo) : -1);
    // The check column and the ten data columns take the result's columns in order; the rest
    // have no grid column.
    const int visiveis = kColunasDados + (FMultipla ? 1 : 0);
    // With marks in use visiveis is 11, so columns from index 11 on are hidden; without them
    // hiding starts at index 10.
    for (int c = visiveis; c < modelo().columnCount(); ++c) Grade->setColumnHidden(c, true);
    // The columns fit the content of the first rows read after opening.
    if (FDimensionarColunas && modelo().quantidadeLinhas() > 0) {
        // Cleared after one use, so later searches keep the widths the user has set.
        FDimensionarColunas = false;
        Grade->resizeColumnsToContents();
    }
}

void TF_PesquisaGlobal7Report::marcarLinhas(Marcacao marcacao) {
    const int linhas = modelo().quantidadeLinhas();
    if (linhas == 0) return;
    // Remembered and put back at the end, so changing the marks leaves the user on the same row.
    const QModelIndex atual = Grade->currentIndex();
    for (int l = 0; l < linhas; ++l) {
        const bool marcada = marcacao == Marcacao::Todos    ? true
                             : marcacao == Marcacao::Nenhum ? false
                                                            : !modelo().marcada(l);
        modelo().marcar(l, marcada);
    }
    Grade->setCurrentIndex(atual);
}

}  // namespace zanto
