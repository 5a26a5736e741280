// The slaughter date, the lot taken from the schedule and the next slaughter sequence, against
// the demo database.
#include "checkpoint/DialogueFixture.h"
#include "data/GlobalLibrary.h"

namespace zanto::teste {
namespace {

constexpr const char* kDia = "15/03/2031";

// A schedule of lots 2501..2503 with 10, 20 and 15 heads on 15/03/2031: blocks 1-10, 11-30
// and 31-45.
constexpr const char* kEscala = R"(
    INSERT INTO zanto_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_abate)
    VALUES (1901, 1, DATE '2031-03-15');
    INSERT INTO zanto_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, data,
                                      sequencia, id_destino_abate)
    VALUES (93, 1901, 2503, DATE '2031-03-15', 3, 3), (91, 1901, 2501, DATE '2031-03-15', 1, 3),
           (92, 1901, 2502, DATE '2031-03-15', 2, 3);
    INSERT INTO zanto_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate,
                                             id_item_recebimento_gado, numero_curral, quantidade)
    VALUES (91, 91, 3008, '01', 10), (92, 92, 3008, '02', 12), (93, 92, 3008, '03', 8),
           (94, 93, 3008, '04', 15);
    UPDATE zanto_pec.parametros SET utiliza_seq_escala_abate = 1 WHERE codigo_empresa = 1;)";

struct Escala {
    const char* nome;
    int maiorEmpresa1;  // highest sequence of company 1 on the day, 0 for none
    int maiorEmpresa2;
    const char* tipoSequencia;
    int lote;  // lot number chosen, 0 for none
};

class DialogueSchedule : public Dialogo, public ::testing::WithParamInterface<Escala> {
  protected:
    void registrarNoDia(int id, int empresa, int sequencia) {
        banco.admin(
            "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
            "codigo_empresa, numero_brinco, id_lote_abate, sequencia_abate, "
            "resultado_classificacao) VALUES (" +
            std::to_string(id) + ", DATE '2031-03-15', " + std::to_string(empresa) +
            ", 'NR', 91, " + std::to_string(sequencia) + ", 'NR')");
    }
};

TEST_P(DialogueSchedule, PicksTheLotOwningTheNextSequence) {
    const Escala& caso = GetParam();
    banco.admin(kEscala);
    banco.admin(std::string("UPDATE zanto.config_zanto SET tipo_sequencia_abate = ") +
                caso.tipoSequencia);
    if (caso.maiorEmpresa1) registrarNoDia(901, 1, caso.maiorEmpresa1);
    if (caso.maiorEmpresa2) registrarNoDia(902, 2, caso.maiorEmpresa2);
    tela.FormShow();  // the schedule of today first: lot 2401 owns sequence 7
    EXPECT_EQ(tela.RegistroAbate.numeroLoteAbate, Value(2401));
    view.respostas.push_back(std::string(kDia));
    tecla('D', true, true);

    tecla(atalho::F3);
    EXPECT_EQ(mensagem(), "Está parametrizado para seguir a sequência da ESCALA DE ABATE.");
    EXPECT_EQ(corMensagem(), Cor::Branco);
    EXPECT_EQ(tela.operacaoTela.selecionouLoteAbate, caso.lote != 0);
    if (caso.lote) {
        EXPECT_EQ(tela.RegistroAbate.numeroLoteAbate, Value(caso.lote));
        EXPECT_EQ(view.texto(Campo::SeqLote), std::to_string(caso.lote - 2500));
        EXPECT_EQ(atalhoAtual(), atalho::F2);
    } else {
        EXPECT_TRUE(tela.RegistroAbate.idLoteAbate.isNull());
        EXPECT_EQ(atalhoAtual(), atalho::F3);
    }

    // The next-animal step follows the schedule again; without a lot the lot is closed.
    tela.operacaoTela.atalhoAcionado = atalho::ProximoAnimal;
    tela.AcionarAtalho();
    EXPECT_EQ(tela.operacaoTela.selecionouLoteAbate, caso.lote != 0);
    EXPECT_EQ(mensagem(), caso.lote ? "Aguardando Leitura do BRINCO!" : "LOTE ENCERRADO!");
    EXPECT_EQ(corMensagem(), caso.lote ? Cor::Branco : Cor::Vermelho);
}

INSTANTIATE_TEST_SUITE_P(Blocks, DialogueSchedule,
                         ::testing::Values(Escala{"NoneYet", 0, 0, "'E'", 2501},
                                           Escala{"EndOfFirst", 9, 0, "'E'", 2501},
                                           Escala{"FirstUsedUp", 10, 0, "'E'", 2502},
                                           Escala{"Highest25", 25, 0, "'E'", 2502},
                                           Escala{"SecondUsedUp", 30, 0, "'E'", 2503},
                                           Escala{"LastOfThird", 44, 0, "'E'", 2503},
                                           Escala{"After45", 45, 0, "'E'", 0},
                                           Escala{"OtherCompanyIgnored", 25, 40, "'E'", 2502},
                                           Escala{"AllCompanies", 25, 40, "NULL", 2503},
                                           Escala{"AllCompaniesOtherType", 0, 45, "'G'", 0}),
                         [](const auto& p) { return std::string(p.param.nome); });

// The next slaughter sequence of a lot picked on today's demo schedule (lots of 30, 25, 40 heads;
// lot 2401 has sequences 1-6), with a company 2 registration numbered 50 today.
struct Sequencia {
    const char* nome;
    const char* tipoSequencia;
    int buscar;
    std::size_t linhaLote;
    const char* extra;  // kLote3Com60 (a registration of lot 3) or ""
    const char* esperado;
};


// Lot 3 with sequence 60 registered on the screen's day (the registration below).
constexpr const char* kLote3Com60 = "lote 3 com 60";

class DialogueSequence : public Dialogo, public ::testing::WithParamInterface<Sequencia> {};

TEST_P(DialogueSequence, IsPerLotBlockOrGlobal) {
    const Sequencia& caso = GetParam();
    registrar(900, 7, 50, "NR", "", 2);
    banco.admin(std::string("UPDATE zanto.config_zanto SET tipo_sequencia_abate = ") +
                caso.tipoSequencia +
                ", buscar_seq_rastreabilidade = " + std::to_string(caso.buscar));
    if (caso.extra == std::string(kLote3Com60)) registrar(901, 3, 60, "NR");
    mostrarEEscolherLote(caso.linhaLote);
    EXPECT_EQ(view.texto(Campo::SeqAbate), caso.esperado);
    EXPECT_EQ(tela.RegistroAbate.sequenciaAbate, Value(std::stoi(caso.esperado)));
    EXPECT_TRUE(tela.RegistroAbate.numeroBrinco.isNull());  // country 1058
}


INSTANTIATE_TEST_SUITE_P(
    Modes, DialogueSequence,
    ::testing::Values(Sequencia{"PerLotContinues", "'E'", 1, 0, "", "7"},
                      Sequencia{"PerLotStartsAtBlock", "'E'", 1, 1, "", "31"},
                      Sequencia{"PerLotThirdBlock", "'E'", 1, 2, "", "56"},
                      Sequencia{"PerLotIgnoresHigherLots", "'E'", 1, 1, kLote3Com60, "31"},
                      Sequencia{"GlobalPerCompany", "'E'", 0, 1, "", "7"},
                      Sequencia{"GlobalPerCompanyHigherLot", "'E'", 0, 1, kLote3Com60, "61"},
                      Sequencia{"GlobalAllCompanies", "NULL", 1, 1, "", "51"},
                      Sequencia{"GlobalOtherType", "'G'", 1, 0, "", "51"}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueSequence, Country5860UsesTheSequenceAsEarTag) {
    banco.admin("UPDATE zanto.config_zanto SET codigo_pais_empresa = 5860");
    mostrarEEscolherLote(0);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value("7"));
    mostrarEEscolherLote(1);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value("31"));
}

// Per-lot sequences for a lot whose purchase order is not in the day's schedule: the lot owns no
// block, so there is no sequence; the confirmation is refused and nothing is written.
TEST_F(DialogueSequence, PerLotWithoutScheduleRowRefusesTheConfirmation) {
    banco.admin("UPDATE zanto_pec.ordem_compra_gado SET data_abate = data_abate - interval '1 day' "
                "WHERE id_ordem_compra_gado IN (SELECT id_ordem_compra_gado "
                "FROM zanto_pec.lote_abate WHERE numero_lote = 2401)");
    mostrarEEscolherLote(0);
    EXPECT_TRUE(tela.RegistroAbate.sequenciaAbate.isNull());
    EXPECT_EQ(view.texto(Campo::SeqAbate), "");
    ler(kBrinco7);
    ler(kCracha);
    ler("G1");
    tecla(atalho::F10);
    ASSERT_TRUE(confirmaHabilitado());
    ler("900000");
    EXPECT_EQ(view.linhaTecnica.texto,
              "Mensagem Técnica: Sequência de abate não encontrada: o lote não está na escala "
              "de abate da data.");
    EXPECT_TRUE(tela.operacaoTela.leuBrinco);  // the animal stays on screen
    EXPECT_EQ(Query(conexaoPrincipal(), "SELECT count(*) FROM zanto_pec.registro_abate "
                                        "WHERE numero_brinco = :B")
                  .bind("B", kBrinco7)
                  .abrir()
                  .valor(0)
                  .toInt(),
              0);
}

// The day's registrations panel is read only while the company shows it.
TEST_F(Dialogo, RegistrationsPanelIsReadOnlyWhenShown) {
    for (int exibir : {0, 1}) {
        SCOPED_TRACE(exibir);
        banco.admin("UPDATE zanto_pec.parametros SET exibir_quadro_ponto1 = " +
                    std::to_string(exibir));
        view.atualizacoesSequencias = 0;
        mostrarEEscolherLote(0);
        EXPECT_EQ(view.quadroSequencias, exibir == 1);
        EXPECT_EQ(view.atualizacoesSequencias > 0, exibir == 1);
    }
}

// Shift+Ctrl+D: a valid date, a text that is no date (server date), blank or cancelled
// (unchanged). The date is set to 15/03/2031 first so that "unchanged" is visible.
struct Data {
    const char* nome;
    std::optional<std::string> resposta;
    bool servidor;      // expects the server's date
    const char* texto;  // otherwise the date shown
};

class DialogueSlaughterDate : public Dialogo, public ::testing::WithParamInterface<Data> {};

TEST_P(DialogueSlaughterDate, PromptAnswer) {
    const Data& caso = GetParam();
    tela.FormShow();
    const std::string servidor = hoje();
    view.respostas.push_back(std::string(kDia));
    tecla('D', true, true);
    ASSERT_EQ(hoje(), kDia);

    view.respostas.push_back(caso.resposta);
    tecla(100, true, true);
    EXPECT_EQ(view.perguntas,
              (std::vector<std::string>{"Alteração Data Abate", "Alteração Data Abate"}));
    const std::string esperado = caso.servidor ? servidor : caso.texto;
    EXPECT_EQ(hoje(), esperado);
    EXPECT_EQ(view.texto(Campo::DataAbate), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DialogueSlaughterDate,
    ::testing::Values(Data{"Valid", std::string("20/04/2031"), false, "20/04/2031"},
                      Data{"ValidWithBlanks", std::string("  20/04/2031 "), false, "20/04/2031"},
                      Data{"NoSuchDay", std::string("31/02/2031"), true, ""},
                      Data{"Text", std::string("amanhã"), true, ""},
                      Data{"IsoFormat", std::string("2031-04-20"), true, ""},
                      Data{"Blank", std::string("   "), false, kDia},
                      Data{"Empty", std::string(""), false, kDia},
                      Data{"Cancelled", std::nullopt, false, kDia}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueSlaughterDate, OtherModifiersDoNotOpenThePrompt) {
    tela.FormShow();
    tecla('D', false, true);
    tecla('D', true, false);
    EXPECT_TRUE(view.perguntas.empty());
}

}  // namespace
}  // namespace zanto::teste
