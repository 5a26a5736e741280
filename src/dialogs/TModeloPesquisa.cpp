#include "dialogs/TModeloPesquisa.h"

#include <QColor>

#include "platform/Text.h"

namespace zanto {

TModeloPesquisa::TModeloPesquisa(QObject* dono) : QAbstractTableModel(dono) {}

void TModeloPesquisa::carregar(const ResultSet& resultado) {
    beginResetModel();
    FColunas = resultado.colunas();
    FLinhas.assign(resultado.quantidade(), {});
    for (std::size_t l = 0; l < resultado.quantidade(); ++l) {
        FLinhas[l].reserve(FColunas.size());
        for (std::size_t c = 0; c < FColunas.size(); ++c)
            FLinhas[l].push_back(resultado.valor(l, c));
    }
    endResetModel();
}

void TModeloPesquisa::fechar() {
    beginResetModel();
    FLinhas.clear();
    endResetModel();
}

int TModeloPesquisa::indiceColuna(std::string_view nome) const {
    for (std::size_t i = 0; i < FColunas.size(); ++i)
        if (igualSemCaixa(FColunas[i].nome, nome)) return int(i);
    return -1;
}

const Value& TModeloPesquisa::valor(int linha, int coluna) const {
    return FLinhas.at(std::size_t(linha)).at(std::size_t(coluna));
}

bool TModeloPesquisa::marcada(int linha) const {
    return FColunaMarca >= 0 && valor(linha, FColunaMarca) == Value(1);
}

void TModeloPesquisa::marcar(int linha, bool marcada) {
    if (FColunaMarca < 0) return;
    FLinhas.at(std::size_t(linha))[std::size_t(FColunaMarca)] = Value(marcada ? 1 : 0);
    const QModelIndex celula = index(linha, FColunaMarca);
    emit dataChanged(celula, celula, {Qt::CheckStateRole});
}

void TModeloPesquisa::definirColunaAtivo(int coluna) {
    FColunaAtivo = coluna;
    if (!FLinhas.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
}

int TModeloPesquisa::rowCount(const QModelIndex& pai) const {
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
    if (indice.isValid() && indice.column() == FColunaMarca) f |= Qt::ItemIsUserCheckable;
    return f;
}

}  // namespace zanto
