#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <set>

#include "data/GlobalLibrary.h"
#include "dialogs/ConsultaPesquisa.h"
#include "dialogs/PesquisaSupport.h"
#include "dialogs/TF_PesquisaGlobal7.h"
#include "dialogs/TF_PesquisaGlobal7Report.h"

using namespace zanto;
using namespace zanto::teste;

namespace {

TEST(CondicaoPesquisa, TextoDaCondicao) {
    const Column nome{"NOME", "nome", ValueType::Text};
    const Column id{"ID", "id", ValueType::Int32};
    const Column aspas{"A\"B", "a\"b", ValueType::Text};
    struct Caso {
        Column coluna;
        TCaixaPesquisa caixa;
        const char* operador;
        const char* palavra;
        const char* condicao;
        Value valor;
    } casos[] = {
        {nome, TCaixaPesquisa::Maiusculas, "Iniciado", " abc ",
         "WHERE Upper(\"nome\") LIKE :PALAVRA_PESQUISA", "ABC%"},
        {nome, TCaixaPesquisa::Minusculas, "Finalizado", "AbC",
         "WHERE Lower(\"nome\") LIKE :PALAVRA_PESQUISA", "%abc"},
        {nome, TCaixaPesquisa::Identico, "Contendo", "AbC", "WHERE \"nome\" LIKE :PALAVRA_PESQUISA",
         "%AbC%"},
        {nome, TCaixaPesquisa::Maiusculas, "<>", "ção",
         "WHERE Upper(\"nome\") <> :PALAVRA_PESQUISA", "ÇÃO"},
        {id, TCaixaPesquisa::Maiusculas, "=", "7",
         "WHERE Upper(CAST(\"id\" AS text)) = :PALAVRA_PESQUISA", "7"},
        {id, TCaixaPesquisa::Identico, ">=", "7", "WHERE \"id\" >= :PALAVRA_PESQUISA", "7"},
        {id, TCaixaPesquisa::Identico, "Contendo", "7",
         "WHERE CAST(\"id\" AS text) LIKE :PALAVRA_PESQUISA", "%7%"},
        {id, TCaixaPesquisa::Identico, "=", "  ", "WHERE \"id\" = :PALAVRA_PESQUISA", Value()},
        {aspas, TCaixaPesquisa::Identico, "<", "x", "WHERE \"a\"\"b\" < :PALAVRA_PESQUISA", "x"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.operador) + " " + caso.palavra);
        const TPredicado p = CondicaoPesquisa(caso.coluna, caso.caixa, caso.operador, caso.palavra);
        EXPECT_EQ(p.comparacao, caso.condicao);
        EXPECT_EQ(p.valor, caso.valor);
    }
    EXPECT_THROW(Predicado("LIKE", "x"), std::invalid_argument);
}

TEST(CondicaoPesquisa, LinhasEntreMarcadores) {
    TLinhasConsulta consulta({"SELECT * FROM (", "q", ") T", kMarcadorWhere, kMarcadorOrderBy});
    consulta.substituirCondicao({"WHERE a = 1", " AND b = 0 "});
    consulta.substituirOrdenacao("ORDER BY \"x\"");
    consulta.substituirCondicao({"WHERE c = 2"});
    consulta.substituirOrdenacao("ORDER BY \"y\" ASC");
    EXPECT_EQ(consulta.texto(),
              "SELECT * FROM (\nq\n) T\n/* Clausula WHERE */\nWHERE c = 2\n"
              "/* Clausula ORDER BY */\nORDER BY \"y\" ASC\n");
    EXPECT_EQ(identificadorEntreAspas("a\"\"b"), "\"a\"\"\"\"b\"");
}

class Pesquisa : public Conectado {
  protected:
    // The ids the condition finds over kConsultaNomes, through the real statement.
    std::set<int> idsEncontrados(const char* coluna, TCaixaPesquisa caixa, const char* operador,
                                 const std::string& palavra) {
        TLinhasConsulta consulta(
            {"SELECT * FROM (", kConsultaNomes, ") T", kMarcadorWhere, kMarcadorOrderBy});
        const auto colunas = Query(conexaoPrincipal(), consulta.texto()).descrever();
        const auto& alvo = colunas.at(std::size_t(ResultSet(colunas, {}).indiceCampo(coluna)));
        const TPredicado p = CondicaoPesquisa(alvo, caixa, operador, palavra);
        consulta.substituirCondicao({p.comparacao});
        Query q(conexaoPrincipal(), consulta.texto());
        q.bind(kParametroPalavra, p.valor);
        ResultSet linhas = q.abrir();
        std::set<int> ids;
        for (linhas.primeiro(); !linhas.eof(); linhas.proximo())
            ids.insert(linhas.campo("ID").toInt());
        return ids;
    }

    TF_PesquisaGlobal7& dialogo() { return *F_PesquisaGlobal7; }
};

TEST_F(Pesquisa, CondicaoPorCaixaEOperador) {
    using C = TCaixaPesquisa;
    const std::string injecao = "O'Brien; DROP TABLE zanto.clausula_in";
    struct Caso {
        const char* coluna;
        C caixa;
        const char* operador;
        std::string palavra;
        std::set<int> ids;
    } casos[] = {
        {"NOME", C::Maiusculas, "Iniciado", "alf", {1, 2}},
        {"NOME", C::Maiusculas, "Finalizado", "ALFA", {2, 3}},
        {"NOME", C::Maiusculas, "Contendo", " beta ", {1, 3}},
        {"NOME", C::Minusculas, "Contendo", "ALFA", {1, 2, 3}},
        {"NOME", C::Identico, "Contendo", "alfa", {3}},
        {"NOME", C::Identico, "Iniciado", "Alfa", {1}},
        {"NOME", C::Identico, "=", "ALFA", {2}},
        {"NOME", C::Maiusculas, "=", "alfa", {2}},
        {"NOME", C::Maiusculas, "<", "b", {1, 2}},
        {"NOME", C::Maiusculas, "<=", "alfa", {2}},
        {"NOME", C::Maiusculas, ">", "gama", {5}},
        {"NOME", C::Maiusculas, ">=", "gama", {4, 5}},
        {"NOME", C::Maiusculas, "<>", "gama", {1, 2, 3, 5}},
        {"NOME", C::Maiusculas, "Contendo", "", {1, 2, 3, 4, 5}},
        {"NOME", C::Identico, "=", "", {}},
        {"ID", C::Maiusculas, "Contendo", "3", {3}},
        {"ID", C::Identico, ">", "3", {4, 5}},
        {"ID", C::Identico, "=", "", {}},
        // Quotes and semicolons stay part of the value.
        {"NOME", C::Identico, "=", injecao, {5}},
        {"NOME", C::Minusculas, "Contendo", "n; drop", {5}},
        {"NOME", C::Identico, "Contendo", "'; --", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.coluna) + " " + caso.operador + " [" + caso.palavra + "]");
        EXPECT_EQ(idsEncontrados(caso.coluna, caso.caixa, caso.operador, caso.palavra), caso.ids);
    }
    EXPECT_NO_THROW(Query(conexaoPrincipal(), "SELECT 1 FROM zanto.clausula_in").abrir());
}

TEST_F(Pesquisa, CriadosComABibliotecaELiberadosNoLibExit) {
    ASSERT_NE(F_PesquisaGlobal7, nullptr);
    ASSERT_NE(F_PesquisaGlobal7Report, nullptr);
    EXPECT_FALSE(F_PesquisaGlobal7->isVisible());
    QPointer<QWidget> simples = F_PesquisaGlobal7;
    QPointer<QWidget> multipla = F_PesquisaGlobal7Report;
    Library::instancia().LibExit();
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    EXPECT_TRUE(simples.isNull());
    EXPECT_TRUE(multipla.isNull());
}

TEST_F(Pesquisa, UmaLinhaFechaComOk) {
    ConduzDialogo conduz(dialogo(), [&] {
        EXPECT_EQ(QApplication::focusWidget(), dialogo().Word_Search);
        EXPECT_EQ(dialogo().ComboBox1->currentText(), "NOME");
        EXPECT_EQ(dialogo().ComboBox2->currentText(), "Contendo");
        EXPECT_FALSE(dialogo().B_Localiza->isEnabled());
        digitarNoFoco("gam");
        EXPECT_TRUE(dialogo().B_Localiza->isEnabled());
        teclaNoFoco(Qt::Key_Return);
        EXPECT_FALSE(dialogo().isVisible());
    });
    const Value valor = dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, "");
    EXPECT_TRUE(conduz.executou());
    EXPECT_EQ(valor, Value(4));
    EXPECT_EQ(dialogo().modelo().quantidadeLinhas(), 0);  // the rows are closed
}

TEST_F(Pesquisa, NenhumaOuVariasLinhasFicamAbertas) {
    ConduzDialogo conduz(dialogo(), [&] {
        QTest::keyClicks(dialogo().Word_Search, "zzz");
        teclaNoFoco(Qt::Key_F3);
        EXPECT_TRUE(dialogo().isVisible());
        EXPECT_TRUE(valoresColuna(dialogo(), "ID").empty());
        dialogo().Word_Search->selectAll();
        digitarNoFoco("ALFA");
        dialogo().B_Localiza->click();
        EXPECT_TRUE(dialogo().isVisible());
        EXPECT_EQ(valoresColuna(dialogo(), "ID"), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(dialogo().Grade->currentIndex().row(), 0);
        // Enter in the word field searches and moves the focus to the grid; there Enter is OK.
        dialogo().Word_Search->setFocus();
        teclaNoFoco(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialogo().Grade);
        teclaNoFoco(Qt::Key_Down);
        teclaNoFoco(Qt::Key_Return);
    });
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 2, 2, 3, pgStyle::pgWordSearch, ""), Value("ALFA"));
}

TEST_F(Pesquisa, FormasDeTerminar) {
    struct Caso {
        const char* nome;
        std::function<void(TF_PesquisaGlobal7&)> terminar;
        Value esperado;
    } casos[] = {
        {"Esc", [](TF_PesquisaGlobal7&) { teclaNoFoco(Qt::Key_Escape); }, Value()},
        {"Cancela", [](TF_PesquisaGlobal7& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); },
         Value()},
        {"fechar a janela", [](TF_PesquisaGlobal7& d) { d.close(); }, Value()},
        {"OK", [](TF_PesquisaGlobal7& d) { QTest::mouseClick(d.B_OK, Qt::LeftButton); }, Value(1)},
        {"Enter na grade",
         [](TF_PesquisaGlobal7& d) {
             d.Grade->setFocus();
             teclaNoFoco(Qt::Key_Down);
             teclaNoFoco(Qt::Key_Return);
         },
         Value(2)},
        {"duplo clique", [](TF_PesquisaGlobal7& d) { duploClique(*d.Grade, 2, 1); }, Value(3)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ConduzDialogo conduz(dialogo(), [&] { caso.terminar(dialogo()); });
        EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, ""),
                  caso.esperado);
    }
}

TEST_F(Pesquisa, RowidSaiDoSeletorDepoisDaEscolha) {
    // DefaultField counts the columns as the query gives them, "ROWID" included.
    struct Caso {
        const char* sql;
        const char* escolhida;
    } casos[] = {
        {"SELECT id, 'r' || id AS rowid, nome FROM (VALUES (1, 'A'), (2, 'B')) V(id, nome)",
         "NOME"},
        {"SELECT 'r' || id AS \"RowId\", id, nome FROM (VALUES (1, 'A'), (2, 'B')) V(id, nome)",
         "ID"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        ConduzDialogo conduz(dialogo(), [&] {
            EXPECT_EQ(dialogo().ComboBox1->findText("ROWID", Qt::MatchFixedString), -1);
            EXPECT_EQ(dialogo().ComboBox1->count(), 2);
            EXPECT_EQ(dialogo().ComboBox1->currentText(), caso.escolhida);
            EXPECT_EQ(dialogo().ComboBox2->currentText(), "<=");
            const int rowid = dialogo().modelo().indiceColuna("ROWID");
            EXPECT_TRUE(dialogo().Grade->isColumnHidden(rowid));
            // Still hidden after the rows are reopened.
            teclaNoFoco(Qt::Key_F3);
            EXPECT_TRUE(dialogo().Grade->isColumnHidden(rowid));
            EXPECT_FALSE(dialogo().Grade->isColumnHidden(rowid == 0 ? 1 : 0));
        });
        EXPECT_EQ(dialogo().Open(caso.sql, 1, 2, 6, pgStyle::pgWordSearch, ""), Value());
    }
}

TEST_F(Pesquisa, OrdemPorOrderFieldEPorTituloDeColuna) {
    ConduzDialogo conduz(dialogo(), [&] {
        EXPECT_EQ(valoresColuna(dialogo(), "ID"),
                  (std::vector<std::string>{"2", "1", "4", "5", "3"}));
        QHeaderView* titulos = dialogo().Grade->horizontalHeader();
        auto clicarTitulo = [&](int coluna) {
            QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                              QPoint(titulos->sectionViewportPosition(coluna) + 4, 4));
        };
        clicarTitulo(dialogo().modelo().indiceColuna("ATIVO"));
        EXPECT_EQ(valoresColuna(dialogo(), "ATIVO"),
                  (std::vector<std::string>{"0", "0", "1", "1", "1"}));
        clicarTitulo(dialogo().modelo().indiceColuna("ID"));
        EXPECT_EQ(valoresColuna(dialogo(), "ID"),
                  (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        // The ordering stays with a new search.
        dialogo().Word_Search->setFocus();
        digitarNoFoco("alf");
        teclaNoFoco(Qt::Key_F3);
        EXPECT_EQ(valoresColuna(dialogo(), "ID"), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_NE(dialogo().consulta().texto().find("ORDER BY \"id\" ASC"), std::string::npos);
    });
    // The caller names the column as the host reports it.
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, "NOME"), Value());
}

TEST_F(Pesquisa, NomesComAspasSaoIdentificadores) {
    const char* sql = "SELECT 1 AS \"a\"\"b\", 'x' AS \"Quem\" UNION ALL SELECT 2, 'y'";
    ConduzDialogo conduz(dialogo(), [&] {
        EXPECT_EQ(dialogo().ComboBox1->currentText(), "A\"B");
        dialogo().RadioIdentico->click();
        digitarNoFoco("2");
        teclaNoFoco(Qt::Key_Return);
    });
    EXPECT_EQ(dialogo().Open(sql, 2, 1, 4, pgStyle::pgWordSearch, "a\"b"), Value("y"));
}

TEST_F(Pesquisa, SemPesquisaPorPalavra) {
    ConduzDialogo conduz(dialogo(), [&] {
        EXPECT_FALSE(dialogo().pnlPesquisa->isVisible());
        EXPECT_FALSE(dialogo().B_Localiza->isVisible());
        EXPECT_FALSE(dialogo().mnuLocalizar->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialogo().Grade);
        teclaNoFoco(Qt::Key_F3);  // no search: still all rows
        EXPECT_EQ(dialogo().modelo().quantidadeLinhas(), 5);
        teclaNoFoco(Qt::Key_Down);
        teclaNoFoco(Qt::Key_Return);
    });
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgSingle, ""), Value(2));
}

TEST_F(Pesquisa, ErroDaConsultaChegaAoChamador) {
    EXPECT_THROW(
        dialogo().Open("SELECT * FROM tabela_inexistente", 1, 2, 3, pgStyle::pgWordSearch, ""),
        std::exception);
    EXPECT_FALSE(dialogo().isVisible());
    // An error inside the dialog is shown and the dialog stays open.
    ResponderMensagens respostas;
    ConduzDialogo conduz(dialogo(), [&] {
        dialogo().RadioIdentico->click();
        dialogo().ComboBox1->setCurrentText("ID");
        dialogo().ComboBox2->setCurrentText(">");
        digitarNoFoco("abc");
        teclaNoFoco(Qt::Key_Return);
        EXPECT_TRUE(dialogo().isVisible());
        EXPECT_EQ(dialogo().modelo().quantidadeLinhas(), 5);
    });
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, ""), Value());
    ASSERT_EQ(respostas.textos.size(), 1u);
    EXPECT_NE(respostas.textos[0].find("abc"), std::string::npos);
}

}  // namespace
