#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "system/Query.h"

namespace zanto {

// The client-side copy of a search's rows: the grid reads it, selection marks change only it
// and never reach the database.
class TModeloPesquisa : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TModeloPesquisa(QObject* dono = nullptr);

    // Takes the result's columns and rows (the rows are moved, not copied).
    void carregar(ResultSet&& resultado);
    // Knows the columns of a statement before any row is read; the rows are closed.
    void definirColunas(std::vector<Column> colunas);
    // Closes the rows; the columns stay known for naming them in the next statement.
    void fechar();
    // Orders the rows held by one column, ascending, as the server orders them: nulls last,
    // numbers by value, dates by time, texts by the user's collation; equal values keep their
    // order. No row is read again.
    void ordenarPor(int coluna);

    const std::vector<Column>& colunas() const { return FColunas; }
    int indiceColuna(std::string_view nome) const;
    int quantidadeLinhas() const { return int(FLinhas.size()); }
    const Value& valor(int linha, int coluna) const;

    // The column drawn as a check box (checked when its value is 1); -1 for none.
    void definirColunaMarca(int coluna) { FColunaMarca = coluna; }
    int colunaMarca() const { return FColunaMarca; }
    bool marcada(int linha) const;
    void marcar(int linha, bool marcada);

    // The column whose value "1" marks an active row; other rows are drawn in red. -1: none.
    void definirColunaAtivo(int coluna);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

  private:
    std::vector<Column> FColunas;
    std::vector<std::vector<Value>> FLinhas;
    int FColunaMarca = -1;
    int FColunaAtivo = -1;
};

}  // namespace zanto
