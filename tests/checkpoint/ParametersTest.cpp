/*
 * Each test shapes the company, station or platform settings, by SQL or by writing the loaded
 * values directly, and then checks both what the controller holds and what the in-memory view
 * shows. The parameterised test runs a table of cases through one path: SQL first, then FormShow,
 * then the case's own checks. FormShow is what reads the database, so a change made after it stays
 * unseen until the next show. The later tests cover the layout rules alone and what a second show
 * or a close resets.
 */
#include <functional>

#include "checkpoint/CheckpointFixture.h"

namespace zanto::teste {
namespace {

struct CasoParametros;
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoParametros& caso, std::ostream* saida);

struct CasoParametros {
    const char* descricao;
    const char* sql;  // shapes the company's parameters before the screen is shown
    std::function<void(const CheckpointController&, const MemoryView&)> verificar;
};

void PrintTo(const CasoParametros& caso, std::ostream* saida) { *saida << caso.descricao; }

// The fixture already brings the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class Parametros : public Checkpoint, public ::testing::WithParamInterface<CasoParametros> {};

TEST_P(Parametros, CarregaEAplicaNaTela) {
    const CasoParametros& caso = GetParam();
    // An empty string keeps the demo data as it is. The first character is read without a null
    // check, so a case must give "" and never a null pointer.
    if (*caso.sql) banco.admin(caso.sql);
    tela.FormShow();
    caso.verificar(tela, view);
}

const CasoParametros kCasos[] = {
    {"demo station and company", "",
     [](const CheckpointController& t, const MemoryView& v) {
         EXPECT_EQ(t.Parametros.defaultCompany, Value(1));
         EXPECT_EQ(t.Parametros.estacao, Value("DEMO-STATION"));
         EXPECT_EQ(t.Parametros.tipo_leitor, Value("S"));
         EXPECT_EQ(t.Parametros.tipo_sequencia_abate, Value("E"));
         EXPECT_EQ(t.Parametros.portaImpressora, "TSPRN");
         EXPECT_EQ(v.tituloCracha, "Crachá");
         EXPECT_EQ(v.atalhoCracha, "F4");
         EXPECT_TRUE(v.botoesOcultos.count(Botao::Impressora));
         EXPECT_TRUE(v.linhaClassificacao);
         EXPECT_EQ(v.alturaTela, 742);
         EXPECT_EQ(v.layoutGeneroCarimbo, LayoutGeneroCarimbo::Ambos);
         EXPECT_TRUE(v.quadroSequencias);
         EXPECT_FALSE(v.legendaIdade.empty());
         // The manual reasons are loaded, then emptied by the initial state (F8 refills them).
         EXPECT_TRUE(v.motivos().empty());
         // These reasons sit in the slaughter record, not in the view's list, and are still filled
         // while that list is empty.
         EXPECT_EQ(t.RegistroAbate.anomalias.DIA.siglaMotivo, "B#D.I.A.");
         EXPECT_EQ(t.RegistroAbate.anomalias.sexoRecebimento.siglaMotivo, "S#RECEB");
         // Initial state: lot to choose, every lot value unknown.
         EXPECT_EQ(t.operacaoTela.atalhoAcionado, atalho::F3);
         EXPECT_EQ(v.texto(Campo::Quantidade), "?");
         EXPECT_TRUE(v.destacadas.count(Area::Lote));
     }},
    {"no parameter row for the company", "DELETE FROM zanto_pec.parametros WHERE codigo_empresa = 1",
     [](const CheckpointController& t, const MemoryView& v) {
         // A missing row leaves the values null, unlike a row whose columns are NULL, which reads
         // as 0 in the next case.
         EXPECT_TRUE(t.Parametros.pontoLeituraCracha.isNull());
         EXPECT_TRUE(t.Parametros.NaoAlteraClassifPontoAnt.isNull());
         EXPECT_TRUE(t.Parametros.utilizaSeqLoteAutomatica.isNull());
         // The printer port is still filled, so it does not depend on the company's row.
         EXPECT_EQ(t.Parametros.portaImpressoraCouro, "TSPRN");
         EXPECT_EQ(v.tituloCracha, "Etiqueta");
         EXPECT_EQ(v.atalhoCracha, "");
         EXPECT_FALSE(v.linhaClassificacao);
         // The height follows the classification row: 742 with it, 664 without it, a difference of
         // 78.
         EXPECT_EQ(v.alturaTela, 664);
         EXPECT_EQ(v.layoutGeneroCarimbo, LayoutGeneroCarimbo::Oculto);
         EXPECT_FALSE(v.quadroSequencias);
         EXPECT_EQ(t.operacaoTela.atalhoAcionado, atalho::F3);
     }},
    {"NVL columns null read as 0",
     "UPDATE zanto_pec.parametros SET tolerancia_mes = NULL, nao_altera_classif_ponto_ant = NULL, "
     "imprimir_etiqueta_couro_p1 = NULL",
     [](const CheckpointController& t, const MemoryView& v) {
         EXPECT_EQ(t.Parametros.tolerancia_mes, Value(0));
         EXPECT_EQ(t.Parametros.NaoAlteraClassifPontoAnt, Value(0));
         EXPECT_EQ(t.Parametros.imprimir_etiqueta_couro_p1, Value(0));
         EXPECT_FALSE(v.linhaClassificacao);
     }},
    {"label method with the badge read here shows the printer button",
     "UPDATE zanto_pec.parametros SET metodo_identifica_animal_abate = 'E', "
     "ponto_leitura_cracha_rastreab = 1",
     [](const CheckpointController&, const MemoryView& v) {
         // The button needs both conditions: method 'E' and reading point 1. The two cases that
         // follow keep it hidden with 'E' and 2, and with 'Z' and 7.
         EXPECT_FALSE(v.botoesOcultos.count(Botao::Impressora));
         EXPECT_EQ(v.tituloCracha, "Etiqueta");
         EXPECT_EQ(v.atalhoCracha, "");
     }},
    {"label method with the badge at checkpoint #2 hides it",
     "UPDATE zanto_pec.parametros SET metodo_identifica_animal_abate = 'E', "
     "ponto_leitura_cracha_rastreab = 2",
     [](const CheckpointController&, const MemoryView& v) {
         EXPECT_TRUE(v.botoesOcultos.count(Botao::Impressora));
         EXPECT_EQ(v.tituloCracha, "Etiqueta");
         EXPECT_TRUE(v.avisos.count(Aviso::ExecPonto2));
     }},
    {"unknown codes and texts behave as any other value",
     "UPDATE zanto_pec.parametros SET metodo_identifica_animal_abate = 'Z', "
     "ponto_leitura_cracha_rastreab = 7, informa_genero_primeiro_ponto = 9, "
     "informar_veiculo_ponto1 = 9",
     [](const CheckpointController&, const MemoryView& v) {
         EXPECT_EQ(v.tituloCracha, "Etiqueta");
         EXPECT_TRUE(v.botoesOcultos.count(Botao::Impressora));
         EXPECT_EQ(v.layoutGeneroCarimbo, LayoutGeneroCarimbo::Oculto);
     }},
    {"reader type of another station is not used",
     "UPDATE zanto_pcp.parametro_balanca SET estacao = 'OTHER-STATION'",
     [](const CheckpointController& t, const MemoryView&) {
         // The update renames the station on every row, so none is left for DEMO-STATION and the
         // type stays null instead of being taken from another station.
         EXPECT_TRUE(t.Parametros.tipo_leitor.isNull());
     }},
    {"automatic schedule picks the lot at show",
     "UPDATE zanto_pec.parametros SET utiliza_seq_escala_abate = 1",
     [](const CheckpointController& t, const MemoryView& v) {
         // No key was pressed and no lot was picked by the test; FormShow alone made the
         // selection.
         EXPECT_TRUE(t.operacaoTela.selecionouLoteAbate);
         EXPECT_EQ(v.linhaMensagem.texto,
                   "Está parametrizado para seguir a sequência da ESCALA DE ABATE.");
     }},
};

// Test names may hold only letters, digits and underscores, which rules out the descriptions with
// their spaces. The index gives caso0, caso1 and so on, so inserting a case in the middle renames
// those after it.
std::string nomeDoCaso(const ::testing::TestParamInfo<CasoParametros>& caso) {
    return "caso" + std::to_string(caso.index);
}

INSTANTIATE_TEST_SUITE_P(Casos, Parametros, ::testing::ValuesIn(kCasos), nomeDoCaso);

struct CasoLayout {
    Value genero, carimbo;
    LayoutGeneroCarimbo esperado;
};

TEST_F(Checkpoint, AjustarLayoutDaLinhaGeneroCarimbo) {
    // A null beside a 1 counts as shown, so null/1 gives Ambos while 0/1 gives SoCarimbo. Two
    // nulls hide the line, and a 2 is not taken as a 1: 2/0 gives Oculto.
    const CasoLayout casos[] = {
        {Value(1), Value(1), LayoutGeneroCarimbo::Ambos},
        {Value(1), Value(0), LayoutGeneroCarimbo::SoGenero},
        {Value(0), Value(1), LayoutGeneroCarimbo::SoCarimbo},
        {Value(), Value(1), LayoutGeneroCarimbo::Ambos},
        {Value(1), Value(), LayoutGeneroCarimbo::Ambos},
        {Value(0), Value(0), LayoutGeneroCarimbo::Oculto},
        {Value(), Value(), LayoutGeneroCarimbo::Oculto},
        {Value(2), Value(0), LayoutGeneroCarimbo::Oculto},
    };
    for (const auto& caso : casos) {
        tela.Parametros.informa_genero_primeiro_ponto = caso.genero;
        tela.Parametros.informar_veiculo_ponto1 = caso.carimbo;
        // The same screen is adjusted for every row without a new show, so each call must also
        // replace the layout left by the row before.
        tela.parametrosEstacao.AjustarLayout();
        EXPECT_EQ(view.layoutGeneroCarimbo, caso.esperado)
            << caso.genero.toString() << "/" << caso.carimbo.toString();
    }
    // The panel, the button and the lamp of the second reader go together. Switching off first and
    // on afterwards shows that the hiding is undone.
    tela.parametroPeriferico.AtivaLeitor2 = 0;
    tela.parametrosEstacao.AjustarLayout();
    EXPECT_FALSE(view.rfidVisivel);
    EXPECT_TRUE(view.botoesOcultos.count(Botao::LeitorRFID));
    EXPECT_TRUE(view.lampadasOcultas.count(Lampada::RFID));
    tela.parametroPeriferico.AtivaLeitor2 = 1;
    tela.parametrosEstacao.AjustarLayout();
    EXPECT_TRUE(view.rfidVisivel);
    EXPECT_FALSE(view.botoesOcultos.count(Botao::LeitorRFID));
    EXPECT_FALSE(view.lampadasOcultas.count(Lampada::RFID));
}

TEST_F(Checkpoint, MostrarDeNovoRecarregaTudoEVoltaAoEstadoInicial) {
    mostrarEEscolherLote(0);
    // Without a selected lot here, the later check that the selection is gone would pass without
    // proving anything.
    ASSERT_TRUE(tela.operacaoTela.selecionouLoteAbate);
    // Changed after the first show, so the 0 expected below can only come from a fresh read.
    banco.admin("UPDATE zanto_pec.parametros SET nao_altera_classif_ponto_ant = 0");
    tela.FormShow();
    EXPECT_FALSE(tela.operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(tela.operacaoTela.atalhoAcionado, atalho::F3);
    EXPECT_EQ(tela.Parametros.NaoAlteraClassifPontoAnt, Value(0));
    EXPECT_FALSE(view.linhaClassificacao);
}

// The platform counts as configured only with a row named exactly "ECOTRACE" when the screen
// was shown; the answer is kept until the screen is shown again.
TEST_F(Checkpoint, PlataformaConfiguradaLidaAoMostrar) {
    banco.admin("INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome) VALUES (1, 'Ecotrace')");
    tela.FormShow();
    // An open query does not mean a match: the row is there, but its name differs in letter case.
    EXPECT_TRUE(tela.parametrosEstacao.consultaPlataformaAberta());
    EXPECT_FALSE(tela.parametrosEstacao.integracaoPlataformaConfigurada());

    banco.admin("UPDATE zanto_mat.integracao_api SET nome = 'ECOTRACE'");
    // The row matches by now, yet the answer read at the last show still stands.
    EXPECT_FALSE(tela.parametrosEstacao.integracaoPlataformaConfigurada());
    tela.FormClose();
    EXPECT_FALSE(tela.parametrosEstacao.consultaPlataformaAberta());
    // Asked while closed, the query is opened again.
    EXPECT_TRUE(tela.parametrosEstacao.integracaoPlataformaConfigurada());
    tela.FormShow();
    EXPECT_TRUE(tela.parametrosEstacao.integracaoPlataformaConfigurada());
}

}  // namespace
}  // namespace zanto::teste
