#include "dialogs/TF_PesquisaGlobal7.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "data/GlobalLibrary.h"
#include "dialogs/TModeloPesquisa.h"

namespace zanto {

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* dono) : TF_PesquisaBase(dono) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    Grade->horizontalHeader()->setSectionsClickable(true);
    connect(Grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { executar([&] { ordenarPorColuna(coluna); }); });
}

Value TF_PesquisaGlobal7::Open(const std::string& SQL, int ResultField, int DefaultField,
                               int DefaultOperator, pgStyle Style, const std::string& OrderField) {
    FStyle = Style;
    TLinhasConsulta consulta({"SELECT * FROM (", SQL, ") T", kMarcadorWhere, kMarcadorOrderBy});
    if (!OrderField.empty()) {
        // The caller names the column as the host's database reports it; the statement needs
        // the server's own spelling, which its description of the statement gives.
        const std::vector<Column> colunas = Query(conexaoPrincipal(), consulta.texto()).descrever();
        consulta.substituirOrdenacao("ORDER BY " +
                                     identificadorEntreAspas(nomeNoServidor(colunas, OrderField)));
    }
    definirConsulta(std::move(consulta));
    abrirLinhas();

    const bool comPalavra = Style == pgStyle::pgWordSearch;
    pnlPesquisa->setVisible(comPalavra);
    B_Localiza->setVisible(comPalavra);
    mnuLocalizar->setVisible(comPalavra);
    if (comPalavra) {
        preencherColunas();
        // The entry is chosen among all columns, before "ROWID" leaves the chooser.
        selecionarEntrada(ComboBox1, DefaultField);
        removerColuna("ROWID");
        selecionarEntrada(ComboBox2, DefaultOperator);
    }
    Grade->resizeColumnsToContents();
    if (modelo().quantidadeLinhas() > 0) irParaPrimeiraLinha();

    Value resultado;
    if (exec() == QDialog::Accepted) {
        const int linha = linhaAtual();
        const int coluna = ResultField - 1;
        if (linha >= 0 && coluna >= 0 && coluna < int(modelo().colunas().size()))
            resultado = modelo().valor(linha, coluna);
    }
    modelo().fechar();
    return resultado;
}

void TF_PesquisaGlobal7::showEvent(QShowEvent* evento) {
    TF_PesquisaBase::showEvent(evento);
    if (FStyle == pgStyle::pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        Grade->setFocus();
    }
}

void TF_PesquisaGlobal7::ordenarPorColuna(int coluna) {
    const auto& colunas = modelo().colunas();
    if (coluna < 0 || coluna >= int(colunas.size())) return;
    TCursorEspera espera;
    // The rows held are the whole result: they are ordered here, without reading them again.
    // The statement keeps the ordering for the searches that follow.
    consultaEditavel().substituirOrdenacao(
        "ORDER BY " + identificadorEntreAspas(colunas[std::size_t(coluna)].nomeOriginal) + " ASC");
    modelo().ordenarPor(coluna);
    if (modelo().quantidadeLinhas() > 0) irParaPrimeiraLinha();
}

}  // namespace zanto
