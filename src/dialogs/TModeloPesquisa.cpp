/*
 * Holds the rows of a search in memory and serves them to Qt views as a flat table. Columns and
 * rows are replaced together inside a model reset, while sorting is announced as a layout change
 * so that views keep their place. The mark and active columns are plain indexes into the loaded
 * columns; data() turns them into check boxes and red text, and loading leaves them as they were,
 * so they must be set to suit the new columns.
 */
#include "dialogs/TModeloPesquisa.h"

#include <QCollator>
#include <QColor>
#include <algorithm>

#include "system/Text.h"

namespace zanto {

TModeloPesquisa::TModeloPesquisa(QObject* dono) : QAbstractTableModel(dono) {}

void TModeloPesquisa::carregar(ResultSet&& resultado) {
    beginResetModel();
    FColunas = resultado.colunas();
    FLinhas = resultado.tomarLinhas();
    endResetModel();
}

void TModeloPesquisa::definirColunas(std::vector<Column> colunas) {
    beginResetModel();
    FColunas = std::move(colunas);
    FLinhas.clear();
    endResetModel();
}

namespace {

// Values compared by their kind rather than by their text.
bool comparaPorTipo(const Value& v) {
    // Null counts as typed so that ordenarPor sends it to compararValores, which puts it last,
    // instead of collating it as a text.
    return v.isNull() || v.isNumber() || v.isDateTime() || v.tipo() == ValueType::Boolean;
}

// -1, 0 or 1 as a is ordered before, with or after b; nulls go last. Values of different kinds
// (a column of mixed texts and numbers) compare by their text.
int compararValores(const Value& a, const Value& b) {
    // A null against a value gives 1 - 0 = 1, so the null goes after; two nulls give 0 and keep
    // their order.
    if (a.isNull() || b.isNull()) return int(a.isNull()) - int(b.isNull());
    if (a.isNumber() && b.isNumber()) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.isDateTime() && b.isDateTime()) {
        const DateTime x = a.toDateTime();
        const DateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.tipo() == ValueType::Boolean && b.tipo() == ValueType::Boolean)
        return int(a.toBool()) - int(b.toBool());
    const std::string x = a.toString();
    const std::string y = b.toString();
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

void TModeloPesquisa::ordenarPor(int coluna) {
    // An unknown column, such as the -1 returned by indiceColuna, leaves the order unchanged.
    if (coluna < 0 || coluna >= int(FColunas.size())) return;
    const auto c = std::size_t(coluna);
    const std::size_t n = FLinhas.size();
    // Texts are compared with the user's collation, each converted once.
    const QCollator colacao;
    std::vector<QString> textos(n);
    std::vector<bool> ehTexto(n);
    for (std::size_t l = 0; l < n; ++l) {
        const Value& v = FLinhas[l][c];
        ehTexto[l] = !comparaPorTipo(v);
        if (ehTexto[l]) textos[l] = QString::fromStdString(v.toString());
    }
    // Works on row numbers, not rows: the sort permutes ordem while FLinhas and textos stay in
    // their original order.
    auto antes = [&](std::size_t x, std::size_t y) {
        if (ehTexto[x] && ehTexto[y]) return colacao.compare(textos[x], textos[y]) < 0;
        return compararValores(FLinhas[x][c], FLinhas[y][c]) < 0;
    };

    // Must precede any move of rows, since views respond by saving their positions as persistent
    // indexes, which are read back below.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::size_t> ordem(n);
    for (std::size_t i = 0; i < n; ++i) ordem[i] = i;
    std::stable_sort(ordem.begin(), ordem.end(), antes);
    // Each row moves once; the view's current and selected cells follow their rows.
    std::vector<std::vector<Value>> ordenadas;
    ordenadas.reserve(n);
    // Inverse of ordem: if ordem is {2, 0, 1}, old row 2 becomes row 0 and novaPosicao is {1, 2,
    // 0}.
    std::vector<int> novaPosicao(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Moving empties the old row, so antes must not be called from here on.
        ordenadas.push_back(std::move(FLinhas[ordem[i]]));
        novaPosicao[ordem[i]] = int(i);
    }
    FLinhas = std::move(ordenadas);
    // Read only after the announcement above, so that indexes created by views in response to it
    // are included.
    const QModelIndexList anteriores = persistentIndexList();
    QModelIndexList novos;
    novos.reserve(anteriores.size());
    for (const QModelIndex& indice : anteriores)
        novos.push_back(index(novaPosicao[std::size_t(indice.row())], indice.column()));
    changePersistentIndexList(anteriores, novos);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TModeloPesquisa::fechar() {
    beginResetModel();
    FLinhas.clear();
    endResetModel();
}

// Ignores case and returns the first match, or -1 when no column has the name.
int TModeloPesquisa::indiceColuna(std::string_view nome) const {
    for (std::size_t i = 0; i < FColunas.size(); ++i)
        if (igualSemCaixa(FColunas[i].nome, nome)) return int(i);
    return -1;
}

const Value& TModeloPesquisa::valor(int linha, int coluna) const {
    // Both at() calls check their index and throw std::out_of_range for a row or column not held.
    return FLinhas.at(std::size_t(linha)).at(std::size_t(coluna));
}

bool TModeloPesquisa::marcada(int linha) const {
    return FColunaMarca >= 0 && valor(linha, FColunaMarca) == Value(1);
}

void TModeloPesquisa::marcar(int linha, bool marcada) {
    if (FColunaMarca < 0) return;
    // Stored as the number 1 or 0, the form marcada() compares with. Only the check state is
    // announced, as the mark column has no text to redraw.
    FLinhas.at(std::size_t(linha))[std::size_t(FColunaMarca)] = Value(marcada ? 1 : 0);
    const QModelIndex celula = index(linha, FColunaMarca);
    emit dataChanged(celula, celula, {Qt::CheckStateRole});
}

void TModeloPesquisa::definirColunaAtivo(int coluna) {
    FColunaAtivo = coluna;
    // With no rows there is no valid cell to announce; otherwise the whole table is repainted,
    // because the colour applies to the full row.
    if (!FLinhas.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

int TModeloPesquisa::rowCount(const QModelIndex& pai) const {
    // A valid parent is a cell, and cells of a table have no children.
    return pai.isValid() ? 0 : int(FLinhas.size());
}

int TModeloPesquisa::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(FColunas.size());
}

QVariant TModeloPesquisa::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) return {};
    const int linha = indice.row();
    const int coluna = indice.column();
    switch (papel) {
        case Qt::DisplayRole:
            if (coluna == FColunaMarca) return {};
            return QString::fromStdString(valor(linha, coluna).toString());
        case Qt::CheckStateRole:
            if (coluna != FColunaMarca) return {};
            return marcada(linha) ? Qt::Checked : Qt::Unchecked;
        case Qt::ForegroundRole:
            // Compared as text, so a numeric 1 and a text "1" both count as active.
            if (FColunaAtivo >= 0 && valor(linha, FColunaAtivo).toString() != "1")
                return QColor(Qt::red);
            return QColor(Qt::black);
        default:
            return {};
    }
}

bool TModeloPesquisa::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
    if (!indice.isValid() || indice.column() != FColunaMarca || papel != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked marks the row; unchecked and partially checked both clear it.
    marcar(indice.row(), valor.toInt() == Qt::Checked);
    return true;
}

QVariant TModeloPesquisa::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel != Qt::DisplayRole) return {};
    if (orientacao == Qt::Vertical) return secao + 1;
    if (secao < 0 || secao >= int(FColunas.size()) || secao == FColunaMarca) return QString();
    return QString::fromStdString(FColunas[std::size_t(secao)].nome);
}

Qt::ItemFlags TModeloPesquisa::flags(const QModelIndex& indice) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(indice);
    // Without this flag views draw the box but do not let the user toggle it through setData.
    if (indice.isValid() && indice.column() == FColunaMarca) f |= Qt::ItemIsUserCheckable;
    return f;
}

}  // namespace zanto
