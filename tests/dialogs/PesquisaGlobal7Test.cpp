/*
 * Runs the search dialogs against a live database: a word, a case mode and an operator become a
 * condition, the rows found fill a grid, and Open returns the value of the chosen row. Open comes
 * back only when the dialog has closed, so each test hands its key presses and checks to a
 * ConduzDialogo created before the call. A second group uses a query that counts its own reads and
 * can be slowed down, which tells sorting in memory from reading again and lets a search exceed
 * its time limit. The last test compares sorting in memory with the database's own ordering.
 */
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
    // What rows the conditions find is checked on the database (CondicaoPorCaixaEOperador); the
    // text is checked only where the test data cannot show it: upper-casing beyond ASCII.
    const Column nome{"NOME", "nome", ValueType::Text};
    const TPredicado p = CondicaoPesquisa(nome, TCaixaPesquisa::Maiusculas, "<>", "ção");
    // The condition upper-cases the column in SQL, while the word is upper-cased before it is
    // bound. Both sides must agree on accented letters, or "ção" would never match. The SQL uses
    // the column's second name, "nome", and not the upper-case one.
    EXPECT_EQ(p.comparacao, "WHERE Upper(\"nome\") <> :PALAVRA_PESQUISA");
    EXPECT_EQ(p.valor, Value("ÇÃO"));
    // The operator becomes part of the SQL text, so one that is not recognised raises an exception
    // instead of being passed on.
    EXPECT_THROW(Predicado("LIKE", "x"), std::invalid_argument);
}

// Each substitution replaces whatever followed its marker, even when the line count differs: two
// condition lines go and one comes in. The marker lines stay in the text, which is how the next
// substitution finds its place.
TEST(CondicaoPesquisa, LinhasEntreMarcadores) {
    TLinhasConsulta consulta({"SELECT * FROM (", "q", ") T", kMarcadorWhere, kMarcadorOrderBy});
    consulta.substituirCondicao({"WHERE a = 1", " AND b = 0 "});
    consulta.substituirOrdenacao("ORDER BY \"x\"");
    consulta.substituirCondicao({"WHERE c = 2"});
    consulta.substituirOrdenacao("ORDER BY \"y\" ASC");
    EXPECT_EQ(consulta.texto(),
              "SELECT * FROM (\nq\n) T\n/* Clausula WHERE */\nWHERE c = 2\n"
              "/* Clausula ORDER BY */\nORDER BY \"y\" ASC\n");
    // Every quote inside the name is doubled and a pair is put around it, so the two inner quotes
    // become four.
    EXPECT_EQ(identificadorEntreAspas("a\"\"b"), "\"a\"\"\"\"b\"");
}

class Pesquisa : public Conectado {
  protected:
    // The ids the condition finds over kConsultaNomes, through the real statement.
    std::set<int> idsEncontrados(const char* coluna, TCaixaPesquisa caixa, const char* operador,
                                 const std::string& palavra) {
        TLinhasConsulta consulta(
            {"SELECT * FROM (", kConsultaNomes, ") T", kMarcadorWhere, kMarcadorOrderBy});
        // The statement is first described without a condition, because building the condition
        // needs the column's type and real name. The markers are SQL comments, so the text is
        // already valid at this point.
        const auto colunas = Query(conexaoPrincipal(), consulta.texto()).descrever();
        // An empty result set is built only to turn the column name into an index. at() throws if
        // that index does not exist.
        const auto& alvo = colunas.at(std::size_t(ResultSet(colunas, {}).indiceCampo(coluna)));
        const TPredicado p = CondicaoPesquisa(alvo, caixa, operador, palavra);
        consulta.substituirCondicao({p.comparacao});
        // A second query is needed, since the first was built from the text before the condition
        // went in. The word is bound as a parameter and never enters the SQL text.
        Query q(conexaoPrincipal(), consulta.texto());
        q.bind(kParametroPalavra, p.valor);
        ResultSet linhas = q.abrir();
        // A set, because these cases check which rows are found and not their order.
        std::set<int> ids;
        for (linhas.primeiro(); !linhas.eof(); linhas.proximo())
            ids.insert(linhas.campo("ID").toInt());
        return ids;
    }

    // The dialog is a global object created with the library. LibExit sets the pointer to null, so
    // this must not be called after it.
    TF_PesquisaGlobal7& dialogo() { return *F_PesquisaGlobal7; }
};

TEST_F(Pesquisa, CondicaoPorCaixaEOperador) {
    using C = TCaixaPesquisa;
    // Row 5 holds exactly this text, so finding it shows that quotes and semicolons are compared
    // as data.
    const std::string injecao = "O'Brien; DROP TABLE zanto.clausula_in";
    // One search and the exact ids it must find. An empty word has rules of its own: Contendo then
    // matches all five rows, while = matches none, on NOME and ID alike.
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
        {"ID", C::Identico, "=", "  ", {}},
        {"ID", C::Maiusculas, "=", "4", {4}},
        {"ID", C::Identico, ">=", "4", {4, 5}},
        {"ID", C::Identico, "Contendo", "3", {3}},
        {"NOME", C::Minusculas, "Finalizado", "ALFA", {2, 3}},
        // Quotes and semicolons stay part of the value.
        {"NOME", C::Identico, "=", injecao, {5}},
        {"NOME", C::Minusculas, "Contendo", "n; drop", {5}},
        {"NOME", C::Identico, "Contendo", "'; --", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.coluna) + " " + caso.operador + " [" + caso.palavra + "]");
        EXPECT_EQ(idsEncontrados(caso.coluna, caso.caixa, caso.operador, caso.palavra), caso.ids);
    }
    // If any word had run as SQL, the table named in injecao would be gone and this query would
    // throw.
    EXPECT_NO_THROW(Query(conexaoPrincipal(), "SELECT 1 FROM zanto.clausula_in").abrir());
}

TEST_F(Pesquisa, CriadosComABibliotecaELiberadosNoLibExit) {
    ASSERT_NE(F_PesquisaGlobal7, nullptr);
    ASSERT_NE(F_PesquisaGlobal7Report, nullptr);
    EXPECT_FALSE(F_PesquisaGlobal7->isVisible());
    // QPointer turns null when its object is destroyed, so these two prove that the dialogs were
    // deleted and not merely that the global pointers were cleared.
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
        // Searching is possible only once there is a word, so the button starts disabled and the
        // first letters enable it.
        EXPECT_FALSE(dialogo().B_Localiza->isEnabled());
        digitarNoFoco("gam");
        EXPECT_TRUE(dialogo().B_Localiza->isEnabled());
        // "gam" matches only row 4, and a search that finds a single row accepts it at once, so
        // the dialog is already closed on the next line.
        teclaNoFoco(Qt::Key_Return);
        EXPECT_FALSE(dialogo().isVisible());
    });
    // The first number is the column whose value is returned, counted from 1. The second is the
    // column selected for searching, and the third is the position of the initial operator: 3
    // gives Contendo, 6 gives <=.
    const Value valor = dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, "");
    // The checks inside the steps count only if the steps ran; without this line, a dialog that
    // never ran them could pass unnoticed.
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
        // Selecting first makes the new word replace "zzz" instead of being added to it.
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
    // Column 2 is returned this time. Down moved from the first row to the second, the one with id
    // 2, whose name is "ALFA".
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 2, 2, 3, pgStyle::pgWordSearch, ""), Value("ALFA"));
}

// Every way of giving up returns an empty value. OK without moving returns the first row, since a
// row is current from the start. Enter after Down returns the second, and a double click returns
// the row clicked: index 2 is the third row, id 3.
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
        // The same dialog object is opened again for each case, so a choice left over from an
        // earlier round would show up as a wrong value.
        ConduzDialogo conduz(dialogo(), [&] { caso.terminar(dialogo()); });
        EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, ""),
                  caso.esperado);
    }
}

TEST_F(Pesquisa, RowidSaiDoSeletorDepoisDaEscolha) {
    // DefaultField counts the columns as the query gives them, "ROWID" included.
    struct Caso {
        // Both cases ask for column 2. In the first query that is ROWID itself, which cannot be
        // offered, so the next column, NOME, is selected. In the second, ROWID is column 1 and
        // column 2 is ID, so removing it from the list must not shift the choice to NOME.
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
            // MatchFixedString ignores case, so any spelling of the name left in the list would be
            // found.
            EXPECT_EQ(dialogo().ComboBox1->findText("ROWID", Qt::MatchFixedString), -1);
            EXPECT_EQ(dialogo().ComboBox1->count(), 2);
            EXPECT_EQ(dialogo().ComboBox1->currentText(), caso.escolhida);
            EXPECT_EQ(dialogo().ComboBox2->currentText(), "<=");
            const int rowid = dialogo().modelo().indiceColuna("ROWID");
            EXPECT_TRUE(dialogo().Grade->isColumnHidden(rowid));
            // Still hidden after the rows are reopened.
            teclaNoFoco(Qt::Key_F3);
            EXPECT_TRUE(dialogo().Grade->isColumnHidden(rowid));
            // A neighbouring column is checked as well, in case reopening hid more than ROWID.
            EXPECT_FALSE(dialogo().Grade->isColumnHidden(rowid == 0 ? 1 : 0));
        });
        // None of the steps chooses a row, so the result is empty.
        EXPECT_EQ(dialogo().Open(caso.sql, 1, 2, 6, pgStyle::pgWordSearch, ""), Value());
    }
}

TEST_F(Pesquisa, OrdemPorOrderFieldEPorTituloDeColuna) {
    ConduzDialogo conduz(dialogo(), [&] {
        EXPECT_EQ(valoresColuna(dialogo(), "ID"),
                  (std::vector<std::string>{"2", "1", "4", "5", "3"}));
        QHeaderView* titulos = dialogo().Grade->horizontalHeader();
        auto clicarTitulo = [&](int coluna) {
            // The header receives mouse events on its viewport, so the click goes there, 4 pixels
            // in from the left edge of the section.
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
        // By name these three rows would come as 2, 1, 3, as the first check shows. Getting 1, 2,
        // 3 means that the new search kept the order of the clicked title.
        EXPECT_EQ(valoresColuna(dialogo(), "ID"), (std::vector<std::string>{"1", "2", "3"}));
    });
    // The caller names the column as the host reports it.
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, "NOME"), Value());
}

// The column is really called a"b, written in SQL with the quote doubled. The name has to survive
// in the list, in the search condition and in the ordering. Searching it for 2 leaves one row, so
// Enter accepts it and returns its second column, "y".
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

// In this style the whole search part is hidden and the focus starts in the grid, so Down and
// Enter choose the second row straight away.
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

// Errors take two routes. One raised while opening goes to the caller as an exception and must
// leave no window behind. One raised by a later search is shown to the user, and the dialog
// carries on with the rows it had.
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
        // "abc" cannot be compared with the numeric ID column, which makes this search fail. The
        // five rows from opening remain in the grid.
        digitarNoFoco("abc");
        teclaNoFoco(Qt::Key_Return);
        EXPECT_TRUE(dialogo().isVisible());
        EXPECT_EQ(dialogo().modelo().quantidadeLinhas(), 5);
    });
    EXPECT_EQ(dialogo().Open(kConsultaNomes, 1, 2, 3, pgStyle::pgWordSearch, ""), Value());
    // This has to stop the test when no message came, because the next line reads the first one.
    ASSERT_EQ(respostas.textos.size(), 1u);
    EXPECT_NE(respostas.textos[0].find("abc"), std::string::npos);
}

}  // namespace

namespace {

// Five rows as kConsultaNomes; every read of them takes five values of the temporary sequence
// "leituras", and, while the session setting zanto.lento is '1', the statement sleeps 3 s.
constexpr const char* kConsultaContada =
    "SELECT id, nome, nextval('pg_temp.leituras') AS leitura FROM (VALUES (3, 'c'), (1, 'a'), "
    "(5, 'e'), (2, 'b'), (4, 'd')) AS V(id, nome) WHERE (SELECT 1 FROM pg_sleep(CASE WHEN "
    "current_setting('zanto.lento', true) = '1' THEN 3 ELSE 0 END)) = 1";

class PesquisaContada : public Pesquisa {
  protected:
    void SetUp() override {
        Pesquisa::SetUp();
        // A temporary sequence exists only in the session that created it, so the base set-up must
        // have connected first. It has to be there before a dialog opens, because the counted
        // query takes values from it.
        conexaoPrincipal().executarDireto("CREATE TEMP SEQUENCE leituras");
    }
    // Rows read so far by the statements of kConsultaContada.
    int linhasLidas() {
        // A new sequence already reports last_value 1 while is_called is false, so reading
        // last_value alone would count one row before any was read.
        return Query(conexaoPrincipal(),
                     "SELECT CASE WHEN is_called THEN last_value ELSE 0 END AS N "
                     "FROM pg_temp.leituras")
            .abrir()
            .campo("N")
            .toInt();
    }
    // The setting lasts for the session, so it slows every later run of the counted query until it
    // is switched off again.
    void lento(bool sim) {
        conexaoPrincipal().executarDireto(std::string("SET zanto.lento = '") + (sim ? "1" : "0") +
                                          "'");
    }
};

void clicarTitulo(QTableView& grade, int coluna) {
    QHeaderView* titulos = grade.horizontalHeader();
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                      QPoint(titulos->sectionViewportPosition(coluna) + 4, 4));
}

TEST(PesquisaMensagens, PesquisaDemorada) {
    using std::chrono::milliseconds;
    // The unit is plural only above one second, so half a second stays singular. Fractions use a
    // decimal comma, and whole seconds show no decimals.
    const std::pair<milliseconds, const char*> casos[] = {
        {milliseconds(10000), "10 segundos"},
        {milliseconds(1000), "1 segundo"},
        {milliseconds(500), "0,5 segundo"},
        {milliseconds(2500), "2,5 segundos"},
    };
    for (const auto& [limite, texto] : casos)
        EXPECT_EQ(mensagemPesquisaDemorada(limite), std::string("A pesquisa demorou mais que ") +
                                                        texto +
                                                        " e foi cancelada. Refine o filtro.");
    EXPECT_EQ(kLimitePesquisaPadrao, milliseconds(10000));
}

// Opening reads the five rows once. Clicking a title reorders them in memory, so the count stays
// at 5, and only the next search brings it to 10.
TEST_F(PesquisaContada, TituloOrdenaAsLinhasSemLerDeNovo) {
    ConduzDialogo conduz(dialogo(), [&] {
        ASSERT_EQ(linhasLidas(), 5);
        clicarTitulo(*dialogo().Grade, dialogo().modelo().indiceColuna("ID"));
        EXPECT_EQ(valoresColuna(dialogo(), "ID"),
                  (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        // The names must follow their ids: sorting moves whole rows and not just the clicked
        // column.
        EXPECT_EQ(valoresColuna(dialogo(), "NOME"),
                  (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(dialogo().Grade->currentIndex().row(), 0);
        EXPECT_EQ(linhasLidas(), 5);
        // The next search reads again, in the clicked order.
        teclaNoFoco(Qt::Key_F3);
        EXPECT_EQ(linhasLidas(), 10);
        EXPECT_EQ(valoresColuna(dialogo(), "ID"),
                  (std::vector<std::string>{"1", "2", "3", "4", "5"}));
        teclaNoFoco(Qt::Key_Escape);
    });
    EXPECT_EQ(dialogo().Open(kConsultaContada, 1, 2, 3, pgStyle::pgWordSearch, ""), Value());
    EXPECT_TRUE(conduz.executou());
}

TEST_F(PesquisaContada, PesquisaDemoradaECanceladaEODialogoContinua) {
    dialogo().definirLimitePesquisa(std::chrono::milliseconds(500));
    ResponderMensagens respostas;
    ConduzDialogo conduz(dialogo(), [&] {
        // Slowed only once the dialog is open, because the search at opening would otherwise hit
        // the limit too. The statement sleeps 3 seconds against a limit of half a second.
        lento(true);
        teclaNoFoco(Qt::Key_F3);
        EXPECT_TRUE(dialogo().isVisible());
        EXPECT_EQ(
            respostas.textos,
            (std::vector<std::string>{mensagemPesquisaDemorada(std::chrono::milliseconds(500))}));
        EXPECT_EQ(valoresColuna(dialogo(), "ID").size(), 5u);  // the rows shown stay
        // Switched off before the next search, which would otherwise be cancelled like the
        // previous one.
        lento(false);
        // The message box took the activation with it: the keys go to the word field itself.
        dialogo().Word_Search->setFocus();
        QTest::keyClicks(dialogo().Word_Search, "c");
        QTest::keyClick(dialogo().Word_Search, Qt::Key_Return);  // one row: OK
    });
    EXPECT_EQ(dialogo().Open(kConsultaContada, 1, 2, 3, pgStyle::pgWordSearch, ""), Value(3));
    EXPECT_TRUE(conduz.executou());
}

TEST_F(PesquisaContada, ReportLeAsLinhasUmaVezEResisteAPesquisaDemorada) {
    TF_PesquisaGlobal7Report& report = *F_PesquisaGlobal7Report;
    report.definirLimitePesquisa(std::chrono::milliseconds(500));
    // This dialog takes its query from parametrosPesquisa and not from arguments, so it has to be
    // set before Open.
    report.parametrosPesquisa.Sql = kConsultaContada;
    ResponderMensagens respostas;
    // A count of 5 here means one read of five rows; describing the statement by running it in
    // full would have made it 10.
    ConduzDialogo conduz(report, [&] {
        // Opening only described the statement; the search at showing read it once.
        EXPECT_EQ(linhasLidas(), 5);
        EXPECT_EQ(report.modelo().quantidadeLinhas(), 5);
        lento(true);
        teclaNoFoco(Qt::Key_F3);
        EXPECT_TRUE(report.isVisible());
        EXPECT_EQ(
            respostas.textos,
            (std::vector<std::string>{mensagemPesquisaDemorada(std::chrono::milliseconds(500))}));
        lento(false);
        // The message box took the activation with it: the keys go to the word field itself.
        report.Word_Search->setFocus();
        QTest::keyClicks(report.Word_Search, "d");
        QTest::keyClick(report.Word_Search, Qt::Key_Return);  // one row: OK
    });
    // The result is a list of values as text. "d" matches only the row with id 4, so Enter accepts
    // it directly.
    EXPECT_EQ(report.Open(), (std::optional<std::vector<std::string>>{{"4"}}));
    EXPECT_TRUE(conduz.executou());
}

// Ordering by a title on the client gives the server's ORDER BY: numbers by value, dates by
// time, nulls last, equal values in the order they were.
TEST_F(Pesquisa, OrdemNoClienteIgualAoServidor) {
    // Each sorted column has one null and one pair of equal values: rows 1 and 5 tie in inteiro,
    // quando and texto, rows 1 and 3 in valor. For inteiro the expected order of ids is 4, 2, 1,
    // 5, 3; compared as text, 10 would come before 9.
    const std::string sql =
        "SELECT * FROM (VALUES (1, 10, 2.5::numeric(10,2), TIMESTAMP '2026-01-02 10:00', 'b'), "
        "(2, 9, -1.25, TIMESTAMP '2025-12-31 23:59', NULL), (3, NULL, 2.5, NULL, 'a'), "
        "(4, -3, NULL, TIMESTAMP '2026-01-02 09:00', 'ab'), (5, 10, 100, "
        "TIMESTAMP '2026-01-02 10:00', 'b')) AS V(id, inteiro, valor, quando, texto)";
    for (const char* coluna : {"inteiro", "valor", "quando", "texto"}) {
        SCOPED_TRACE(coluna);
        TModeloPesquisa cliente;
        // The client starts from id order, so a sort that keeps equal rows as they were leaves
        // ties by id. That matches the id added to the server's ORDER BY below.
        cliente.carregar(Query(conexaoPrincipal(), sql + " ORDER BY id").abrir());
        cliente.ordenarPor(cliente.indiceColuna(coluna));
        TModeloPesquisa servidor;
        servidor.carregar(Query(conexaoPrincipal(), sql + " ORDER BY " + coluna + ", id").abrir());
        std::vector<std::string> esperado, obtido;
        for (int l = 0; l < 5; ++l) {
            // Column 0 is the id, which is unique, so comparing the ids compares the order of
            // whole rows, even where the sorted values are equal or null.
            esperado.push_back(servidor.valor(l, 0).toString());
            obtido.push_back(cliente.valor(l, 0).toString());
        }
        EXPECT_EQ(obtido, esperado);
    }
}

}  // namespace
