// Reprints of the last label and of a typed sequence, and the printer choice, on the screen's
// state with an in-memory view; printer files stand in for the label printers.
#include <chrono>

#include "checkpoint/ImpressaoEtiquetas.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "labels/CargaGRF.h"
#include "labels/FlowsSupport.h"
#include "system/Query.h"
#include "state/CheckpointState.h"
#include "support/Connected.h"
#include "support/MemoryView.h"

namespace zanto::teste {
namespace {

using Selecao = CheckpointView::SelecaoEtiquetas;

// Fixture that joins ImpressaoEtiquetas to a real CheckpointState, a MemoryView that records what
// the user would see, and files that take the labels. Today's animals 1 to 6 are in a lot without
// hide labels and animal 7 is in one with them, while the screen already stands at 8, which has no
// registration yet. Tests change `tela` and `view` freely after construction, and the printing
// code sees the changes.
class Reimpressao : public Conectado {
  protected:
    PastaImpressoras impressoras;
    MemoryView view;
    CheckpointState tela;
    // Members are initialised in the order of their declaration, so `tela` and `view` have to stay
    // above the object that is built on them.
    ImpressaoEtiquetas etiquetas{tela, view};

    void SetUp() override {
        Conectado::SetUp();
        auto& p = tela.Parametros;
        p.defaultCompany = Value(1);
        configurarEtiquetas(p, impressoras);
        definirData(0);
        // The screen holds the next animal of a lot that prints hide labels.
        tela.RegistroAbate.sequenciaAbate = Value(8);
        tela.RegistroAbate.ImprimirEtiquetaCouro = 1;
        // Today's last registration (sequence 7) is in lot 3, whose order prints hide labels;
        // sequences 1 to 6 are in lot 1, whose order here does not.
        banco.admin("UPDATE zanto_pec.ordem_compra_gado SET imprimir_etiqueta_couro = 0 "
                    "WHERE id_ordem_compra_gado = 1001");
        // Sequence 7 carries the tag 001007. The tests recognise its identification label by that
        // number and its hide label by "SEQ 7".
        banco.admin(R"(
            INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa,
                   cracha, numero_brinco, id_lote_abate, sequencia_abate, resultado_classificacao)
            VALUES (107, CURRENT_DATE, 1, '001007', 'NR', 3, 7, 'NR'))");
    }

    void definirData(int diasAFrente) {
        using namespace std::chrono;
        // The server's clock is used because the rows are stored under CURRENT_DATE. Flooring to
        // whole days drops the time, so 0 gives today at midnight and 30 a day without
        // registrations.
        tela.dataAbate = DateTime(floor<days>(DataHoraServidor()) + days(diasAFrente));
        // The date is kept both in the state and as text on the screen, and the two must agree:
        // the notice about a date without animals is compared with the screen's text.
        view.definirTexto(Campo::DataAbate, formatarData(tela.dataAbate, "dd/mm/yyyy"));
    }
    std::string identificacao() const { return impressoras.conteudo("identificacao.prn"); }
    std::string couro() const { return impressoras.conteudo("couro.prn"); }
    // Counts every registration, whatever its date, so that a test can show that a reprint neither
    // adds nor deletes one.
    static long long registros() {
        ResultSet r =
            Query(conexaoPrincipal(), "SELECT count(*) FROM zanto_pec.registro_abate").abrir();
        return r.valor(0).toInt64();
    }
    // The order matters: the button stores the chosen labels and opens the entry, and Enter then
    // prints those labels for the sequence typed in between.
    void segundaViaDe(const std::string& sequencia) {
        etiquetas.btnSegundaViaClick();
        view.sequenciaReimpressao = sequencia;
        etiquetas.teclaEnter();
    }
    // Nothing is left pending: a sequence typed in the entry and Enter print nothing more.
    void esperarNadaPendente() {
        // Compared with what was there before, not with empty text, because most callers have
        // already printed something.
        const std::string antesIdentificacao = identificacao(), antesCouro = couro();
        view.sequenciaReimpressao = "7";
        etiquetas.teclaEnter();
        EXPECT_EQ(identificacao(), antesIdentificacao);
        EXPECT_EQ(couro(), antesCouro);
        view.sequenciaReimpressao.clear();
    }
};

TEST_F(Reimpressao, UltimaEtiquetaReimprimeAMaiorSequenciaDoDia) {
    // The answer to the label selection, queued before the click that asks for it. The first flag
    // is the identification label, the second the hide label, and each selection shown uses up one
    // answer.
    view.selecoesEtiquetas.push_back({true, true});
    const long long antes = registros();
    etiquetas.btnUltimaEtiquetaClick();
    EXPECT_EQ(view.selecoesMostradas, 1);
    // The label is that of 7, the highest sequence registered today, and not of the 8 on the
    // screen.
    EXPECT_NE(identificacao().find("001007"), std::string::npos) << identificacao();
    EXPECT_NE(couro().find("SEQ 7"), std::string::npos) << couro();
    EXPECT_TRUE(view.notificacoes.empty());
    EXPECT_EQ(registros(), antes);
    esperarNadaPendente();
}

// Without hide labels at the station the dialog is not shown and only the identification label
// is reprinted.
TEST_F(Reimpressao, SemEtiquetaDoCouroNaEstacaoReimprimeSoAIdentificacao) {
    tela.Parametros.imprimir_etiqueta_couro_p1 = Value(0);
    etiquetas.btnUltimaEtiquetaClick();
    EXPECT_EQ(view.selecoesMostradas, 0);
    EXPECT_NE(identificacao().find("001007"), std::string::npos);
    EXPECT_EQ(couro(), "");
}

TEST_F(Reimpressao, UltimaEtiquetaSemRegistrosNaData) {
    definirData(30);
    view.selecoesEtiquetas.push_back({true, true});
    etiquetas.btnUltimaEtiquetaClick();
    // The identification label finds no registration and says nothing.
    EXPECT_EQ(identificacao(), "");
    EXPECT_EQ(couro(), "");
    // Both labels were chosen but there is one notice, which comes from the hide label.
    ASSERT_EQ(view.notificacoes.size(), 1u);
    EXPECT_EQ(view.notificacoes[0].texto,
              "Atenção! Nenhum Animal localizado para esta Data de "
              "Abate " +
                  view.texto(Campo::DataAbate) + "!");
    EXPECT_EQ(view.notificacoes[0].tamanho, 15);
    esperarNadaPendente();
}

TEST_F(Reimpressao, CouroDeAnimalDeLoteSemEtiquetaDoCouro) {
    // Without registration 107 the highest sequence of the day is 6, whose lot has hide labels
    // off. The lot on screen still has them on, so the refusal comes from the animal's own lot and
    // names 6.
    banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = 107");
    view.selecoesEtiquetas.push_back({false, true});
    etiquetas.btnUltimaEtiquetaClick();
    EXPECT_EQ(couro(), "");
    ASSERT_EQ(view.notificacoes.size(), 1u);
    EXPECT_EQ(view.notificacoes[0].texto,
              "Atenção! Animal sequência 6 não pertence a um Lote com Impressão de Etiqueta do "
              "Couro Ativa!");
}

// The lot on screen decides: with its hide labels off no hide label is reprinted, silently,
// even for an animal of a lot that has them.
TEST_F(Reimpressao, LoteDaTelaSemCouroRecusaAReimpressaoDoCouro) {
    // This flag is what differs from the first test, where the same sequence 7 did get its hide
    // label.
    tela.RegistroAbate.ImprimirEtiquetaCouro = 0;
    view.selecoesEtiquetas.push_back({false, true});
    etiquetas.btnUltimaEtiquetaClick();
    EXPECT_EQ(couro(), "");
    EXPECT_TRUE(view.notificacoes.empty());
}

TEST_F(Reimpressao, SegundaViaDeSequenciaConhecida) {
    view.selecoesEtiquetas.push_back({true, true});
    etiquetas.btnSegundaViaClick();
    EXPECT_TRUE(view.sequenciaVisivel);
    EXPECT_TRUE(view.sequenciaFocada);
    view.sequenciaReimpressao = "7";
    etiquetas.teclaEnter();
    EXPECT_NE(identificacao().find("001007"), std::string::npos) << identificacao();
    EXPECT_NE(couro().find("SEQ 7"), std::string::npos) << couro();
    EXPECT_FALSE(view.sequenciaVisivel);
    EXPECT_EQ(view.sequenciaReimpressao, "");
    esperarNadaPendente();

    // Sequence 3 is in a lot without hide labels: its identification label only.
    impressoras.apagar("identificacao.prn");
    // The earlier choice was used up by the first Enter, so a new one is needed. Both labels are
    // asked for, and the refusal of the hide label must not hold back the other.
    view.selecoesEtiquetas.push_back({true, true});
    segundaViaDe("3");
    EXPECT_NE(identificacao().find("001003"), std::string::npos) << identificacao();
    // The hide label file still contains the label of sequence 7, so the check is that 3 is
    // absent, not that the file is empty.
    EXPECT_EQ(couro().find("SEQ 3"), std::string::npos);
    ASSERT_EQ(view.notificacoes.size(), 1u);
    EXPECT_EQ(view.notificacoes[0].texto,
              "Atenção! Animal sequência 3 não pertence a um Lote com Impressão de Etiqueta do "
              "Couro Ativa!");
}

TEST_F(Reimpressao, SegundaViaDeSequenciaDesconhecida) {
    view.selecoesEtiquetas.push_back({true, true});
    segundaViaDe("99");
    // The message appears twice because two labels were chosen and each looks for sequence 99 by
    // itself.
    EXPECT_EQ(view.mensagensSimples,
              (std::vector<std::string>{"Etiqueta não encontrada", "Etiqueta não encontrada"}));
    EXPECT_EQ(identificacao(), "");
    EXPECT_EQ(couro(), "");
    EXPECT_FALSE(view.sequenciaVisivel);
    esperarNadaPendente();
}

TEST_F(Reimpressao, SequenciaZeroOuVaziaSoEscondeAEntrada) {
    // Both values act as a cancel: the entry is hidden and, unlike with the unknown 99, no message
    // appears. The second round also shows that the first left nothing behind.
    for (const char* sequencia : {"0", ""}) {
        SCOPED_TRACE(sequencia);
        view.selecoesEtiquetas.push_back({true, true});
        segundaViaDe(sequencia);
        EXPECT_FALSE(view.sequenciaVisivel);
        EXPECT_EQ(view.sequenciaReimpressao, "");
        EXPECT_EQ(identificacao(), "");
        EXPECT_EQ(couro(), "");
        EXPECT_TRUE(view.mensagensSimples.empty());
    }
}

TEST_F(Reimpressao, SegundaViaSemEtiquetaNoPontoNaoPedeSequencia) {
    // With this identification method the button stops before opening the entry, even though an
    // answer to the selection is waiting.
    tela.Parametros.metodoIdentificaAnimalAbate = Value("C");
    view.selecoesEtiquetas.push_back({true, true});
    etiquetas.btnSegundaViaClick();
    EXPECT_FALSE(view.sequenciaVisivel);
    EXPECT_FALSE(view.sequenciaFocada);
}

// A reprint that fails reports it and deletes nothing.
TEST_F(Reimpressao, FalhaNaReimpressaoNaoApagaNada) {
    // The folder "sem-pasta" does not exist, so the port's file cannot be opened. The hide label's
    // port is left working.
    tela.Parametros.portaImpressora = impressoras.caminho("sem-pasta/identificacao.prn");
    const long long antes = registros();
    EXPECT_ANY_THROW(etiquetas.btnUltimaEtiquetaClick());
    EXPECT_EQ(registros(), antes);
    // The number reported is the screen's sequence, 8, and not the 7 whose label was being
    // reprinted.
    EXPECT_EQ(view.linhaMensagem.texto, "Atenção! Falha na Impressão da Etiqueta! Sequência: 8");
    EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
    EXPECT_EQ(view.linhaTecnica.cor, Cor::Vermelho);
    EXPECT_EQ(view.linhaTecnica.tamanho, 9);
    // rfind with position 0 can match at the very start only, so this tests the prefix and leaves
    // the technical text after it open.
    EXPECT_EQ(view.linhaTecnica.texto.rfind("Mensagem Técnica: ", 0), 0u);

    view.selecoesEtiquetas.push_back({true, false});
    view.sequenciaReimpressao = "7";
    EXPECT_ANY_THROW(segundaViaDe("7"));
    EXPECT_EQ(registros(), antes);
}

// The labels chosen at "Segunda Via" wait for the typed sequence: a last-label reprint in between
// neither takes them nor prints them, and the Enter after it prints the typed sequence.
TEST_F(Reimpressao, SegundaViaPendenteSobreviveAUltimaEtiqueta) {
    // The two choices are deliberately opposite, identification here and hide label below, so the
    // printer files show which one each action used.
    view.selecoesEtiquetas.push_back({true, false});
    etiquetas.btnSegundaViaClick();
    view.selecoesEtiquetas.push_back({false, true});
    etiquetas.btnUltimaEtiquetaClick();
    EXPECT_EQ(identificacao(), "");
    EXPECT_NE(couro().find("SEQ 7"), std::string::npos) << couro();
    EXPECT_TRUE(view.sequenciaVisivel);

    // The choice that was waiting is now spent on sequence 3: its identification label is printed
    // and the entry closes.
    view.sequenciaReimpressao = "3";
    etiquetas.teclaEnter();
    EXPECT_NE(identificacao().find("001003"), std::string::npos) << identificacao();
    EXPECT_FALSE(view.sequenciaVisivel);
    esperarNadaPendente();
}

TEST_F(Reimpressao, EscolhaDaImpressora) {
    struct Caso {
        const char* nome;
        int couroNoPonto;
        // One inner list for each dialog shown, with one port for each combo in it. An empty outer
        // list stands for a dialog closed without OK, which differs from {{""}}, an OK with no
        // entry selected.
        std::vector<std::vector<std::string>> respostas;
        int portasNoDialogo;
        std::string identificacao, couro;
    } casos[] = {
        {"uma porta", 0, {{"LPT1"}}, 1, "LPT1", "TSPRN"},
        {"duas portas", 1, {{"COM1", "LPT2"}}, 2, "COM1", "LPT2"},
        {"fechada sem OK", 1, {}, 2, "TSPRN", "TSPRN"},
        {"nenhuma entrada escolhida", 0, {{""}}, 1, "", "TSPRN"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto& p = tela.Parametros;
        // Both ports go back to TSPRN because the state is shared by all cases. A port the dialog
        // does not offer must keep that value, as the hide label's does in "uma porta".
        p.portaImpressora = p.portaImpressoraCouro = "TSPRN";
        p.imprimir_etiqueta_couro_p1 = Value(caso.couroNoPonto);
        view.dialogosPorta.clear();
        view.escolhasPorta = caso.respostas;
        etiquetas.btnImpressoraClick();
        EXPECT_EQ(view.dialogosPorta, std::vector<int>{caso.portasNoDialogo});
        EXPECT_EQ(p.portaImpressora, caso.identificacao);
        EXPECT_EQ(p.portaImpressoraCouro, caso.couro);
    }
}

TEST_F(Reimpressao, CarregarGrfListaOLayoutDaIdentificacao) {
    // An entry left from earlier use. The button has to replace the list and not add to it: after
    // loading with 2, the one row left is 2 and 77 is gone.
    InserirListaParametro(kChaveLayoutsGRF, Value(77.0));
    etiquetas.btnCarregarGRFClick(2);
    EXPECT_EQ(view.cargasGRF, 1);
    ResultSet r =
        Query(conexaoPrincipal(), "SELECT numero FROM zanto.clausula_in WHERE chave = 99").abrir();
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_EQ(r.valor(0).toInt64(), 2);
}

}  // namespace
}  // namespace zanto::teste
