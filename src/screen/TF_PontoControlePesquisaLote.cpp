/*
 * Presents a result set of lots as a read-only grid and lets the user pick one row. The
 * constructor copies the values into the grid as text, so the result set is not needed afterwards.
 * Buttons, double click and keys all lead to accept or reject, and after acceptance the caller
 * reads linhaEscolhida(), an index into the same result set.
 */
#include "screen/TF_PontoControlePesquisaLote.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/TBarraFerramentas.h"

namespace zanto {

namespace {

struct ColunaLote {
    const char* campo;
    const char* titulo;
};

// Pairs each result field with its heading. The order here is the column order, and the grid takes
// its column count from this table, so adding an entry is enough to add a column.
constexpr ColunaLote kColunas[] = {
    {"SEQUENCIA_LOTE", "Seq"},         {"NUMERO_LOTE", "Lote"},
    {"CURRAL", "Curral"},              {"ID_ORDEM_COMPRA_GADO", "O.C."},
    {"PECUARISTA", "Pecuarista"},      {"PROCEDENCIA", "Cidade"},
    {"QUANTIDADE_CABECAS", "Quantidade"}, {"DESCRICAO_RASTREADO", ""},
    {"SIGLA_DESTINO_REBAIXADA", "Procedência"}, {"ESPECIE", "Espécie"},
};

}  // namespace

TF_PontoControlePesquisaLote::TF_PontoControlePesquisaLote(const ResultSet& lotes, QWidget* dono)
    : TCF_Single_Form7(dono) {
    setWindowTitle("Pesquisa Lote");
    // The inherited exit button gives way to Cancela, leaving two ways out on the bar.
    btnSair()->hide();
    btnCancela_ = barraFerramentas().adicionarBotao("<F11> &Cancela", "Cancela", 2);
    btnOk_ = barraFerramentas().adicionarBotao("<F12> &Ok", "Ok", 3);
    btnCancela_->setMinimumWidth(110);
    btnOk_->setMinimumWidth(110);
    OrdenarBotoesBarra(barraFerramentas());
    connect(btnOk_, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnCancela_, &QToolButton::clicked, this, &QDialog::reject);

    grade_ = new QTableWidget(int(lotes.quantidade()), int(std::size(kColunas)));
    QStringList titulos;
    for (const auto& coluna : kColunas) titulos << QString::fromUtf8(coluna.titulo);
    grade_->setHorizontalHeaderLabels(titulos);
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->verticalHeader()->hide();
    QFont fonte = grade_->font();
    fonte.setPointSize(12);
    grade_->setFont(fonte);
    for (std::size_t l = 0; l < lotes.quantidade(); ++l)
        for (std::size_t c = 0; c < std::size(kColunas); ++c) {
            // Fields are looked up by name, so their order in the query does not matter. A
            // negative index means the field is absent, and its cell stays blank.
            const int indice = lotes.indiceCampo(kColunas[c].campo);
            const std::string texto =
                indice < 0 ? std::string() : lotes.valor(l, std::size_t(indice)).toString();
            grade_->setItem(int(l), int(c), new QTableWidgetItem(QString::fromStdString(texto)));
        }
    grade_->resizeColumnsToContents();
    // Preselecting the first row lets Enter confirm at once; with no lots there is nothing to
    // choose and Ok is disabled.
    if (lotes.quantidade() > 0) grade_->selectRow(0);
    btnOk_->setEnabled(lotes.quantidade() > 0);
    connect(grade_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (btnOk_->isEnabled()) accept();
    });
    auto* layout = new QVBoxLayout(areaConteudo());
    layout->addWidget(grade_);
    resize(1000, 420);
}

// Grid rows follow the result set's order, so the row number serves as its index. With no current
// row, currentRow() is -1 and this returns 0, the same as for the first row, so callers must rely
// on the dialog having been accepted.
std::size_t TF_PontoControlePesquisaLote::linhaEscolhida() const {
    return std::size_t(std::max(0, grade_->currentRow()));
}

// Enter and Escape are reported as handled even when the button is disabled, which keeps them from
// the base class; other keys go on to it.
bool TF_PontoControlePesquisaLote::FormKeyDown(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        if (btnOk_->isEnabled()) btnOk_->click();
        return true;
    }
    if (evento->key() == Qt::Key_Escape) {
        if (btnCancela_->isEnabled()) btnCancela_->click();
        return true;
    }
    return TCF_Single_Form7::FormKeyDown(evento);
}

}  // namespace zanto
