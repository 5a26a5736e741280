/*
 * Drives the search dialog through its real modal loop, with queries on the test database, and
 * checks what Open() returns and how grid, marks and filter behave. The tests fill
 * parametrosPesquisa, build a ConduzDialogo holding the steps, then call Open(), which blocks
 * until the dialog closes. The driver must exist before that call, because its timer acts from
 * inside the modal loop. A returned list means the dialog was confirmed and nullopt that it was
 * cancelled. Open() puts the parameters back to their defaults, so they are filled again before
 * each call.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "dialogs/PesquisaSupport.h"
#include "dialogs/TF_PesquisaGlobal7Report.h"

using namespace zanto;
using namespace zanto::teste;

namespace {

using Lista = std::optional<std::vector<std::string>>;
using Textos = std::vector<std::string>;

// No row starts marked, and four rows keep the dialog from closing by itself. Columns count from 1
// in ResultField, so 2 returns id and 3 nome.
constexpr const char* kConsultaMarcas =
    "SELECT 0 AS sel, id, nome FROM (VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd')) V(id, nome)";

class PesquisaReport : public Conectado {
  protected:
    TF_PesquisaGlobal7Report& dialogo() { return *F_PesquisaGlobal7Report; }

    // Clicks the check box itself and not just its cell. The style computes the box from the
    // cell's rectangle, and both are in viewport coordinates, which is why the click goes to the
    // viewport. The row must be laid out in view.
    void clicarMarca(int linha) {
        QTableView& grade = *dialogo().Grade;
        QStyleOptionViewItem opcao;
        opcao.initFrom(grade.viewport());
        opcao.rect = grade.visualRect(grade.model()->index(linha, 0));
        // Without this flag the style lays the cell out with no check box, leaving no rectangle to
        // aim at.
        opcao.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect marca =
            grade.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opcao, &grade);
        QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, marca.center());
    }

    // Used both before a first search and after Open(), so a field left over from the previous
    // search shows up here.
    static void esperarPadroes(const TParametrosPesquisa& p) {
        EXPECT_EQ(p.Sql, "");
        EXPECT_EQ(p.ResultField, Value(1));
        EXPECT_EQ(p.DefaultField, Value(2));
        EXPECT_EQ(p.DefaultOperator, Value(3));
        EXPECT_EQ(p.nomeCampoAtivo, "");
        EXPECT_EQ(p.Style, pgStyle::pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
    }
};

// The single row closes the dialog on opening, so the steps are empty and must not run.
// ResultField 2 picks id, hence "7" in both passes.
TEST_F(PesquisaReport, PrimeiraPesquisaComUmaLinhaFechaNaAbertura) {
    // With multiple selection the only row is returned although it is not marked.
    for (bool multipla : {true, false}) {
        SCOPED_TRACE(multipla);
        dialogo().parametrosPesquisa.Sql =
            "SELECT 0 AS sel, id, nome FROM (VALUES (7, 'Único')) V(id, nome)";
        dialogo().parametrosPesquisa.ResultField = 2;
        dialogo().parametrosPesquisa.utilizaMultiplasSelecao = multipla;
        ConduzDialogo conduz(dialogo(), [] {});
        EXPECT_EQ(dialogo().Open(), Lista(Textos{"7"}));
        // False shows that the driver's timer did not find the dialog visible and active.
        EXPECT_FALSE(conduz.executou());
        esperarPadroes(dialogo().parametrosPesquisa);
    }
}

TEST_F(PesquisaReport, MarcasEBotoesDeSelecao) {
    // Needed before each of the three Open() calls below, as the previous one has reset the
    // parameters.
    auto preparar = [&] {
        dialogo().parametrosPesquisa.Sql = kConsultaMarcas;
        dialogo().parametrosPesquisa.ResultField = 2;
        dialogo().parametrosPesquisa.utilizaMultiplasSelecao = true;
    };
    auto marcas = [&] { return valoresColuna(dialogo(), "SEL"); };
    preparar();
    ConduzDialogo conduz(dialogo(), [&] {
        TF_PesquisaGlobal7Report& d = dialogo();
        EXPECT_TRUE(d.b_SelecionarTodos->isVisible());
        EXPECT_FALSE(d.chkAtivos->isVisible());
        EXPECT_EQ(d.modelo().colunaMarca(), 0);
        EXPECT_EQ(d.modelo().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "");
        EXPECT_EQ(d.ComboBox1->findText("SEL"), -1);
        EXPECT_EQ(d.ComboBox1->currentText(), "NOME");
        // Stops the steps here if rows are missing, since those below address rows up to index 3.
        // The driver then closes the dialog.
        ASSERT_EQ(d.modelo().quantidadeLinhas(), 4);

        QTest::mouseClick(d.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(marcas(), (Textos{"1", "1", "1", "1"}));
        // Puts the current row on 2 so that the check after unmarking can tell whether the button
        // moved it.
        d.Grade->setCurrentIndex(d.modelo().index(2, 0));
        QTest::mouseClick(d.b_DesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(marcas(), (Textos{"0", "0", "0", "0"}));
        EXPECT_EQ(d.Grade->currentIndex().row(), 2);
        // Space on the check cell and a click on a check box mark one row each.
        d.Grade->setFocus();
        d.Grade->setCurrentIndex(d.modelo().index(1, 0));
        teclaNoFoco(Qt::Key_Space);
        clicarMarca(3);
        EXPECT_EQ(marcas(), (Textos{"0", "1", "0", "1"}));
        // Inverting 0,1,0,1 gives 1,0,1,0: rows 0 and 2, whose ids 1 and 3 are the list Open()
        // returns.
        QTest::mouseClick(d.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(marcas(), (Textos{"1", "0", "1", "0"}));
        EXPECT_EQ(d.Grade->currentIndex().row(), 1);  // a click on a check box keeps the row
        QTest::mouseClick(d.B_OK, Qt::LeftButton);
    });
    EXPECT_EQ(dialogo().Open(), Lista(Textos{"1", "3"}));

    // A double click marks its row and confirms; unmarked rows stay out.
    preparar();
    // Row 2 holds id 3, and column 2 is nome, so neither press lands on the check box. The first
    // driver is still alive but has already run its steps, so it does not act on this dialog.
    ConduzDialogo comDuploClique(dialogo(), [&] { duploClique(*dialogo().Grade, 2, 2); });
    EXPECT_EQ(dialogo().Open(), Lista(Textos{"3"}));

    preparar();
    // Enter in the word field searches and moves to the grid, where Enter is OK.
    ConduzDialogo nenhuma(dialogo(), [&] {
        teclaNoFoco(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), dialogo().Grade);
        teclaNoFoco(Qt::Key_Return);
    });
    // Confirming several rows with none marked gives an empty list, which is not the nullopt of a
    // cancel.
    EXPECT_EQ(dialogo().Open(), Lista(Textos{}));
}

TEST_F(PesquisaReport, FiltroDeAtivos) {
    // Must be ticking before the click that raises the message, because it answers the box and
    // records its text.
    ResponderMensagens respostas;
    dialogo().parametrosPesquisa.Sql = kConsultaNomes;  // holds "ativo": the filter shows
    ConduzDialogo conduz(dialogo(), [&] {
        TF_PesquisaGlobal7Report& d = dialogo();
        EXPECT_TRUE(d.chkAtivos->isVisible());
        EXPECT_TRUE(d.chkAtivos->isChecked());
        EXPECT_FALSE(d.chkInativos->isChecked());
        EXPECT_EQ(d.ComboBox1->findText("ATIVO"), -1);
        // Ids 2 and 5 have ativo 0, so the initial filter leaves 1, 3 and 4.
        EXPECT_EQ(valoresColuna(d, "ID"), (Textos{"1", "3", "4"}));

        QTest::mouseClick(d.chkInativos, Qt::LeftButton);  // both
        EXPECT_EQ(valoresColuna(d, "ID"), (Textos{"1", "2", "3", "4", "5"}));
        // Inactive rows in red, others black; the current row white on dark blue.
        EXPECT_EQ(d.modelo().data(d.modelo().index(1, 1), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::red));
        EXPECT_EQ(d.modelo().data(d.modelo().index(0, 1), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::black));
        EXPECT_EQ(d.Grade->palette().color(QPalette::Highlight), QColor(0x0A, 0x24, 0x6A));
        EXPECT_EQ(d.Grade->palette().color(QPalette::HighlightedText), QColor(Qt::white));

        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);  // only Inativos
        EXPECT_EQ(valoresColuna(d, "ID"), (Textos{"2", "5"}));

        QTest::mouseClick(d.chkInativos, Qt::LeftButton);  // neither: message, rows kept
        EXPECT_EQ(respostas.textos, (Textos{kMensagemSituacao}));
        EXPECT_EQ(valoresColuna(d, "ID"), (Textos{"2", "5"}));

        // A search started by a box does not close on one row.
        QTest::keyClicks(d.Word_Search, "gama");
        // Both boxes were off, so this click leaves only Ativos on. The word "gama" then matches
        // 'Gama', id 4, whatever its case.
        QTest::mouseClick(d.chkAtivos, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(valoresColuna(d, "ID"), (Textos{"4"}));
        teclaNoFoco(Qt::Key_Escape);
    });
    EXPECT_EQ(dialogo().Open(), std::nullopt);
}

// Checks the reset after a confirm, a cancel and a failing query. The values set in the loop each
// differ from the default, otherwise a missing reset would go unnoticed.
TEST_F(PesquisaReport, ParametrosVoltamAoPadrao) {
    esperarPadroes(dialogo().parametrosPesquisa);
    struct Caso {
        const char* nome;
        const char* sql;
        std::function<void()> terminar;
        bool lista;
        bool erro;
    } casos[] = {
        {"OK", kConsultaMarcas,
         [] {
             teclaNoFoco(Qt::Key_Return);
             teclaNoFoco(Qt::Key_Return);
         },
         true, false},
        {"Cancela", kConsultaMarcas, [] { teclaNoFoco(Qt::Key_Escape); }, false, false},
        {"erro da consulta", "SELECT * FROM tabela_inexistente", [] {}, false, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TParametrosPesquisa& p = dialogo().parametrosPesquisa;
        p.Sql = caso.sql;
        p.ResultField = 3;
        p.DefaultField = 1;
        p.DefaultOperator = 4;
        p.nomeCampoAtivo = "SEL";  // no row is active: nothing closes at showing
        p.Style = pgStyle::pgSingle;
        p.utilizaMultiplasSelecao = true;
        ConduzDialogo conduz(dialogo(), caso.terminar);
        // Stays without a value when Open() throws, so the error case also expects no list.
        Lista lista;
        if (caso.erro)
            EXPECT_THROW(lista = dialogo().Open(), std::exception);
        else
            lista = dialogo().Open();
        EXPECT_EQ(lista.has_value(), caso.lista);
        esperarPadroes(dialogo().parametrosPesquisa);
    }
}

TEST_F(PesquisaReport, ColunasDaGrade) {
    // Twelve columns, sel and c1 to c11. Two rows are generated because a single one would close
    // the dialog before the steps could look at the grid.
    const std::string doze =
        "SELECT 0 AS sel, g AS c1, g AS c2, g AS c3, g AS c4, g AS c5, g AS c6, g AS c7, g AS c8, "
        "g AS c9, g AS c10, g AS c11 FROM generate_series(1, 2) g";
    struct Caso {
        std::string sql;
        bool multipla;
        int visiveis;
        QHeaderView::ResizeMode modo;
    } casos[] = {
        {doze, false, 10, QHeaderView::Interactive},
        {doze, true, 11, QHeaderView::Interactive},
        {"SELECT g AS id, 'n' || g AS nome FROM generate_series(1, 2) g", false, 2,
         QHeaderView::Stretch},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql + (caso.multipla ? " multipla" : ""));
        dialogo().parametrosPesquisa.Sql = caso.sql;
        dialogo().parametrosPesquisa.utilizaMultiplasSelecao = caso.multipla;
        ConduzDialogo conduz(dialogo(), [&] {
            QTableView& grade = *dialogo().Grade;
            int visiveis = 0;
            // Counts columns by their hidden flag, so one merely scrolled out of view still
            // counts.
            for (int c = 0; c < grade.model()->columnCount(); ++c)
                visiveis += !grade.isColumnHidden(c);
            EXPECT_EQ(visiveis, caso.visiveis);
            EXPECT_EQ(grade.horizontalHeader()->sectionResizeMode(0), caso.modo);
        });
        // The steps leave the dialog open, so the driver rejects it and no list comes back.
        EXPECT_EQ(dialogo().Open(), std::nullopt);
    }
}

}  // namespace
