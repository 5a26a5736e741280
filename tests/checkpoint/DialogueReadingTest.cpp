// Readings and keys through the real controller and database: the cycle of one animal, scanned
// commands, the keyboard-wedge protocol, odd input and readings arriving under open dialogs.
#include "checkpoint/DialogueFixture.h"

namespace zanto::teste {
namespace {

using DialogueCycle = Dialogo;

TEST_F(DialogueCycle, OneAnimalFromShowToTheNextEarTag) {
    tela.FormShow();
    EXPECT_EQ(atalhoAtual(), atalho::F3);  // 0 leaves the screen waiting for the lot
    EXPECT_EQ(view.texto(Campo::SeqLote), "?");
    EXPECT_FALSE(tela.operacaoTela.selecionouLoteAbate);

    view.escolhasLote.push_back(0);
    tecla(atalho::F3);
    EXPECT_EQ(atalhoAtual(), atalho::F2);
    EXPECT_EQ(view.texto(Campo::Brinco), "?");
    EXPECT_TRUE(view.avisos.count(Aviso::AguardandoBrinco));

    ler(kBrinco7);
    EXPECT_EQ(mensagem(), "Brinco OK");
    EXPECT_EQ(atalhoAtual(), atalho::F4);  // the badge is read here, method "C"
    EXPECT_FALSE(confirmaHabilitado());

    ler(kCracha);
    EXPECT_EQ(atalhoAtual(), atalho::F5);
    EXPECT_TRUE(confirmaHabilitado());

    ler("G1");
    tecla(atalho::F10);  // the lot's only reception stamp is taken
    ler("900000");
    EXPECT_EQ(atalhoAtual(), atalho::F2) << mensagem() << " / " << view.linhaTecnica.texto;
    EXPECT_EQ(view.texto(Campo::Quantidade), "7 - 30");
    EXPECT_EQ(view.texto(Campo::SeqAbate), "8");
    EXPECT_EQ(view.texto(Campo::Brinco), "?");
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_FALSE(tela.operacaoTela.leuCracha);
}

// Whole-text and prefix commands with a lot chosen and no ear tag read yet (code 113).
struct SemBrinco {
    const char* leitura;
    int atalho;
    const char* mensagem;
    const char* tecnica;
    const char* brinco;  // ear-tag field afterwards
};

class DialogueCommandsWithoutTag : public Dialogo,
                                   public ::testing::WithParamInterface<SemBrinco> {};

TEST_P(DialogueCommandsWithoutTag, SetTheCodeAndTheMessage) {
    const SemBrinco& caso = GetParam();
    mostrarEEscolherLote(0);
    ler(caso.leitura);
    EXPECT_EQ(atalhoAtual(), caso.atalho);
    EXPECT_EQ(mensagem(), caso.mensagem);
    EXPECT_EQ(corMensagem(), Cor::Branco);
    EXPECT_EQ(view.linhaTecnica.texto, caso.tecnica);
    EXPECT_EQ(view.texto(Campo::Brinco), caso.brinco);
}

constexpr const char* kPrecisa = "É necessário LER O BRINCO antes !";

INSTANTIATE_TEST_SUITE_P(
    Scanned, DialogueCommandsWithoutTag,
    ::testing::Values(
        SemBrinco{"F1", 113, kPrecisa, "", "?"}, SemBrinco{"F2", 113, "", "", "?"},
        SemBrinco{" F2 ", 113, "", "", "?"},
        SemBrinco{"F4", 113, "É necessário LER O BRINCO antes!", "", "?"},
        SemBrinco{"F5", 116, kPrecisa, "", "?"}, SemBrinco{"F6", 113, kPrecisa, "", "?"},
        SemBrinco{"F7", 113, kPrecisa, "", "?"}, SemBrinco{"F8", 113, kPrecisa, "", "?"},
        SemBrinco{"F9", 117, "", "É necessário informar a Idade antes !", "?"},
        SemBrinco{"F11", 113, kPrecisa, "", "?"},
        SemBrinco{"900000", 113, "Informe o BRINCO para poder CONFIRMAR!", "", "?"},
        // Not commands: looked up as ear tags, accepted without a DIA, then the badge.
        SemBrinco{"F10", 115, "D.I.A. Não Localizado!", "", "F10"},
        SemBrinco{"F12", 115, "D.I.A. Não Localizado!", "", "F12"},
        SemBrinco{"SB", 115, "Animal Sem Brinco!", "", "SB"},
        SemBrinco{"SBX9", 115, "D.I.A. Não Localizado!", "", "SBX9"},
        SemBrinco{"S1", 116, kPrecisa, "", "?"},
        SemBrinco{"BC0105350001001073", 115, "Brinco OK", "", "0105350001001073"}));

// A shortcut whose area the station's parameters hide stops before its entry: the area stays
// greyed, nothing is painted and the code stays the key's. Shown, the same key enters its area.
struct AreaDoAtalho {
    const char* nome;
    int atalho;
    Area area;
    Value genero, carimbo, classificacao;  // the three parameters of the optional rows
    bool entra;
};

class DialogueShortcutArea : public Dialogo, public ::testing::WithParamInterface<AreaDoAtalho> {};

TEST_P(DialogueShortcutArea, EntersOnlyAShownArea) {
    const AreaDoAtalho& caso = GetParam();
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    ASSERT_TRUE(tela.operacaoTela.leuBrinco) << mensagem();
    tela.Parametros.informa_genero_primeiro_ponto = caso.genero;
    tela.Parametros.informar_veiculo_ponto1 = caso.carimbo;
    tela.Parametros.NaoAlteraClassifPontoAnt = caso.classificacao;
    const int pinturas = view.pinturas;
    tecla(caso.atalho);
    EXPECT_EQ(atalhoAtual(), caso.atalho) << mensagem();
    EXPECT_EQ(view.areaHabilitada(caso.area), caso.entra);
    EXPECT_EQ(view.pinturas > pinturas, caso.entra);
}

std::string nomeDoAtalho(const ::testing::TestParamInfo<AreaDoAtalho>& caso) {
    return caso.param.nome;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogueShortcutArea,
    ::testing::Values(
        AreaDoAtalho{"F1Hidden", atalho::F1, Area::Tipificacao, Value(1), Value(1), Value(0),
                     false},
        AreaDoAtalho{"F1Shown", atalho::F1, Area::Tipificacao, Value(1), Value(1), Value(1), true},
        AreaDoAtalho{"F11Hidden", atalho::F11, Area::Qualidade, Value(1), Value(1), Value(0),
                     false},
        AreaDoAtalho{"F11Shown", atalho::F11, Area::Qualidade, Value(1), Value(1), Value(1), true},
        // Stamp only, then gender only.
        AreaDoAtalho{"F9Hidden", atalho::F9, Area::Genero, Value(0), Value(1), Value(1), false},
        AreaDoAtalho{"F9Shown", atalho::F9, Area::Genero, Value(1), Value(0), Value(1), true},
        AreaDoAtalho{"F10Hidden", atalho::F10, Area::Carimbo, Value(1), Value(0), Value(1), false},
        AreaDoAtalho{"F10Shown", atalho::F10, Area::Carimbo, Value(0), Value(1), Value(1), true}),
    nomeDoAtalho);

TEST_F(DialogueCycle, ScannedF3ShowsThePickerAndACancelKeepsTheLot) {
    mostrarEEscolherLote(1);
    ler("F3");  // no answer queued: the picker is cancelled
    EXPECT_EQ(view.ultimoLotes.quantidade(), 5u);
    EXPECT_TRUE(tela.operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(view.texto(Campo::SeqLote), "2");
    EXPECT_EQ(atalhoAtual(), atalho::F2);
}

// Commands with the ear tag of lot 2401 #7 read (male, 20 months, band "2", NELORE).
struct ComBrinco {
    const char* leitura;
    int atalho;
    std::function<void(Dialogo&, const MemoryView&, const CheckpointController&)> confere;
};

class DialogueCommandsWithTag : public Dialogo, public ::testing::WithParamInterface<ComBrinco> {
  public:
    Value chave(Lista lista) const { return chaveSelecionada(lista); }
};

TEST_P(DialogueCommandsWithTag, ReachTheirFieldAndValue) {
    const ComBrinco& caso = GetParam();
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    ASSERT_TRUE(tela.operacaoTela.leuBrinco);
    ler(caso.leitura);
    EXPECT_EQ(atalhoAtual(), caso.atalho) << mensagem();
    if (caso.confere) caso.confere(*this, view, tela);
}

auto sexo(const char* esperado) {
    return [esperado](Dialogo&, const MemoryView& v, const CheckpointController&) {
        EXPECT_EQ(v.texto(Campo::Sexo), esperado);
    };
}
auto selecao(Lista lista, int chave) {
    return [lista, chave](Dialogo& d, const MemoryView&, const CheckpointController&) {
        EXPECT_EQ(static_cast<DialogueCommandsWithTag&>(d).chave(lista), Value(chave));
    };
}

INSTANTIATE_TEST_SUITE_P(
    Scanned, DialogueCommandsWithTag,
    ::testing::Values(
        // F5 switches the recorded sex (M -> F) before the value is applied.
        ComBrinco{"F5", 116, sexo("F")}, ComBrinco{"S1", 116, sexo("M")},
        ComBrinco{"S2", 116, sexo("F")}, ComBrinco{"S3", 116, sexo("F")},
        ComBrinco{"S", 116, sexo("F")},
        ComBrinco{"I02", 117,
                  [](Dialogo&, const MemoryView& v, const CheckpointController&) {
                      EXPECT_EQ(v.texto(Campo::Idade), "2");
                  }},
        ComBrinco{"I 3 ", 117,
                  [](Dialogo&, const MemoryView& v, const CheckpointController&) {
                      EXPECT_EQ(v.texto(Campo::Idade), "3");
                  }},
        ComBrinco{"IX", 117,  // not a number: the DIA's band stays
                  [](Dialogo&, const MemoryView& v, const CheckpointController&) {
                      EXPECT_EQ(v.texto(Campo::Idade), "2");
                  }},
        ComBrinco{"R2", 118, selecao(Lista::Raca, 2)},
        ComBrinco{"T3", 112, selecao(Lista::Tipificacao, 3)},
        ComBrinco{"Q2", 122, selecao(Lista::Qualidade, 2)},
        ComBrinco{"G1", 120, selecao(Lista::Genero, 1)}, ComBrinco{"F6", 117, nullptr},
        ComBrinco{"F7", 118, nullptr}, ComBrinco{"F9", 120, nullptr}, ComBrinco{"F1", 112, nullptr},
        ComBrinco{"F11", 122, nullptr}, ComBrinco{"F4", 115, nullptr},
        ComBrinco{"DMCONTUSAO", 119,
                  [](Dialogo&, const MemoryView& v, const CheckpointController& c) {
                      EXPECT_EQ(v.siglasMotivos, std::vector<std::string>{"CONTUSAO"});
                      EXPECT_EQ(v.marcados, std::vector<bool>{true});
                      EXPECT_TRUE(c.RegistroAbate.anomalias.desclassificadoCanaleta);
                  }},
        ComBrinco{"DM ANTIGO", 119,  // an inactive reason is not offered
                  [](Dialogo&, const MemoryView& v, const CheckpointController&) {
                      EXPECT_TRUE(v.siglasMotivos.empty());
                  }}));

TEST_F(DialogueCycle, ScannedReasonsAppendUpToEightThenReplace) {
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    ler("DMCONTUSAO");
    ler("DMFRATURA");
    EXPECT_EQ(view.siglasMotivos, (std::vector<std::string>{"CONTUSAO", "FRATURA"}));
    EXPECT_EQ(view.marcados, (std::vector<bool>{true, true}));
    tecla(atalho::F8);  // the whole list of visible reasons, nine of them
    ASSERT_EQ(view.siglasMotivos.size(), 9u);
    ler("DMTUBERC");
    EXPECT_EQ(view.siglasMotivos, std::vector<std::string>{"TUBERC"});
}

// The keyboard-wedge reader types "X", the code and Enter.
struct Cunha {
    const char* nome;
    std::u32string teclas;
    std::string engolidas;  // one flag per key
    const char* brinco;     // ear-tag field afterwards
    int atalho;
};

class DialogueWedge : public Dialogo, public ::testing::WithParamInterface<Cunha> {};

TEST_P(DialogueWedge, BuffersTheCodeUntilEnter) {
    const Cunha& caso = GetParam();
    mostrarEEscolherLote(0);
    EXPECT_EQ(digitar(caso.teclas), caso.engolidas);
    EXPECT_EQ(view.texto(Campo::Brinco), caso.brinco);
    EXPECT_EQ(atalhoAtual(), caso.atalho);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DialogueWedge,
    ::testing::Values(
        Cunha{"Code", U"x12345\r", "1111111", "12345", 115},
        Cunha{"SecondXStays", U"X12X45\r", "1111111", "12X45", 115},
        Cunha{"NullEndsTheCode", std::u32string(U"x12345") + char32_t(0), "1111111", "12345", 115},
        Cunha{"UpperCase", U"xs1\r", "1111", "?", 116},
        Cunha{"FullTag", U"x0105350001001073\r", std::string(18, '1'), "0105350001001073", 115},
        Cunha{"EmptyBufferPassesKeys", U"12\r", "000", "?", 113},
        Cunha{"NoTimeOut", U"x123", "1111", "?", 113}, Cunha{"EmptyCode", U"x\r", "11", "?", 113}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueCycle, WedgeCodeWaitsAcrossOtherEvents) {
    mostrarEEscolherLote(0);
    digitar(U"x0105350001");
    ler("F5");  // a serial packet in the middle of the wedge's code
    digitar(U"001073\r");
    EXPECT_EQ(view.texto(Campo::Brinco), "?");  // the code arrived under 116: not an ear tag
    EXPECT_TRUE(tela.vCodigoBarraUSB.empty());
}

// Odd readings never escape as errors and leave the screen in a clear state.
struct Estranha {
    const char* nome;
    std::string leitura;
    const char* mensagem;
    bool aceito;
    const char* brinco = nullptr;  // ear-tag field afterwards, when it matters
};

class DialogueOddInput : public Dialogo, public ::testing::WithParamInterface<Estranha> {};

TEST_P(DialogueOddInput, IsHandledWithAClearMessage) {
    const Estranha& caso = GetParam();
    mostrarEEscolherLote(0);
    ASSERT_NO_THROW(ler(caso.leitura));
    EXPECT_EQ(mensagem(), caso.mensagem);
    EXPECT_EQ(tela.operacaoTela.leuBrinco, caso.aceito);
    EXPECT_EQ(atalhoAtual(), caso.aceito ? atalho::F4 : atalho::F2);
    if (caso.brinco) {
        EXPECT_EQ(view.texto(Campo::Brinco), caso.brinco);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DialogueOddInput,
    ::testing::Values(
        Estranha{"Empty", "", "", false}, Estranha{"Blanks", " \t \r\n", "", false},
        Estranha{"ControlCharacters", "\x01\x02\x1b[0m\x7f", "D.I.A. Não Localizado!", true},
        // Bytes that are no UTF-8 (a raw Latin-1 packet) become "?" before any lookup.
        Estranha{"Latin1Bytes", "\xe7\xe3o\xff", "D.I.A. Não Localizado!", true, "??o?"},
        Estranha{"TruncatedSequence", "12\xe2\x82", "D.I.A. Não Localizado!", true, "12??"},
        Estranha{"Utf8", "ÇÃO€", "D.I.A. Não Localizado!", true, "ÇÃO€"},
        Estranha{"QuoteAndSemicolon", "1'; DROP TABLE x; --", "D.I.A. Não Localizado!", true},
        // Longer than any ear tag a registration holds: refused at the reading.
        Estranha{"TwoThousandDigits", std::string(2000, '7'),
                 "BRINCO INVÁLIDO! Mais de 30 caracteres.", false},
        Estranha{"TwoThousandLetters", std::string(2000, 'W'),
                 "BRINCO INVÁLIDO! Mais de 30 caracteres.", false}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueCycle, TypedEarTagsAreCheckedBeforeTheReading) {
    mostrarEEscolherLote(0);
    const struct {
        std::string texto;
        const char* mensagem;
    } casos[] = {{"", "NÚMERO DO BRINCO INVÁLIDO!"},
                 {"?", "NÚMERO DO BRINCO INVÁLIDO!"},
                 {"12A4", "NÚMERO DO BRINCO INVÁLIDO!"},
                 {std::string(2000, 'x'), "NÚMERO DO BRINCO INVÁLIDO!"},
                 {"\xff\xfe", "NÚMERO DO BRINCO INVÁLIDO!"},
                 {"NR", "Animal Não Rastreado!"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.substr(0, 20));
        tela.operacaoTela.atalhoAcionado = atalho::F2;
        tela.operacaoTela.leuBrinco = false;
        view.definirTexto(Campo::Brinco, caso.texto);
        ASSERT_NO_THROW(tela.teclaCampo(Area::Brinco, Tecla{tecla::Enter}, U'\r'));
        EXPECT_EQ(mensagem(), caso.mensagem);
    }
}

// A reader that frames the code with control characters gives the same ear tag as one that
// sends the bare code.
TEST_F(Dialogo, ControlCharactersAroundAReadingAreTrimmed) {
    mostrarEEscolherLote(0);
    const std::string brinco = kBrinco7;
    for (const std::string& leitura :
         {std::string(1, '\0') + brinco, brinco + "\x03", "\x0b" + brinco + "\x0b",
          "\x02 " + brinco + "\x03\r\n" + std::string(1, '\0')}) {
        SCOPED_TRACE(leitura.size());
        tela.operacaoTela.atalhoAcionado = atalho::F2;
        ler(leitura);
        EXPECT_EQ(view.texto(Campo::Brinco), brinco);
        EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value(brinco));
        EXPECT_EQ(mensagem(), "Brinco OK");
    }
}

// An ear tag or badge longer than a registration can hold is refused in red at the reading.
TEST_F(Dialogo, IdentificationLongerThanARegistrationHoldsIsRefused) {
    mostrarEEscolherLote(0);
    view.definirTexto(Campo::Brinco, std::string(31, '1'));
    tela.teclaCampo(Area::Brinco, Tecla{tecla::Enter}, U'\r');
    EXPECT_EQ(mensagem(), "BRINCO INVÁLIDO! Mais de 30 caracteres.");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(atalhoAtual(), atalho::F2);
    ler(kBrinco7);
    ASSERT_TRUE(tela.operacaoTela.leuBrinco);
    ler("C" + std::string(29, '0') + "É");  // 31 characters
    EXPECT_EQ(mensagem(), "CRACHÁ INVÁLIDO! Mais de 30 caracteres.");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_FALSE(tela.operacaoTela.leuCracha);
    EXPECT_TRUE(tela.RegistroAbate.numeroCracha.isNull());
    EXPECT_FALSE(confirmaHabilitado());
    ler("C" + std::string(28, '0') + "É");  // 30 characters fit
    EXPECT_TRUE(tela.operacaoTela.leuCracha);
}

// A reading that arrives while an operation is running (inside a dialog it opened, or while it
// lets paint events through) waits for that operation to end, and is then handled at once.
using DialogueOpenDialog = Dialogo;

TEST_F(DialogueOpenDialog, EarTagDuringTheLotPickerIsTakenAfterTheLotChoice) {
    tela.FormShow();
    view.escolhasLote.push_back(0);
    view.enquantoAberto = [this] {
        ler(kBrinco7);
        EXPECT_EQ(tela.filaLeituras.pendentes(), 1u);  // not handled with the code at 114
    };
    tecla(atalho::F3);
    EXPECT_TRUE(tela.operacaoTela.selecionouLoteAbate);
    EXPECT_TRUE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(view.texto(Campo::Brinco), kBrinco7);
    EXPECT_EQ(mensagem(), "Brinco OK");
    EXPECT_EQ(tela.filaLeituras.pendentes(), 0u);
}

TEST_F(DialogueOpenDialog, EarTagDuringTheDatePromptIsReadForTheNewDate) {
    mostrarEEscolherLote(0);
    const std::string antes = hoje();
    view.respostas.push_back(std::string("15/03/2031"));
    view.enquantoAberto = [this] {
        ler(kBrinco7);
        EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    };
    tecla('D', true, true);
    EXPECT_EQ(hoje(), "15/03/2031");
    EXPECT_NE(antes, hoje());
    EXPECT_TRUE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(mensagem(), "Brinco OK");
}

TEST_F(DialogueOpenDialog, CommandDuringTheBadgeNoticeRunsAfterTheNotice) {
    banco.admin(
        "UPDATE zanto_pec.parametros SET ponto_leitura_cracha_rastreab = 2 "
        "WHERE codigo_empresa = 1");
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    view.enquantoAberto = [this] { ler("F6"); };
    tecla(atalho::F4);
    ASSERT_EQ(view.notificacoes.size(), 1u);
    EXPECT_EQ(view.notificacoes[0].texto, "O Crachá será lido no 2º Ponto de Controle!");
    EXPECT_EQ(view.notificacoes[0].tamanho, 15);
    EXPECT_FALSE(view.notificacoes[0].som);
    EXPECT_EQ(atalhoAtual(), atalho::F6);  // F4 moved to F5 first, then the scanned F6 ran
    EXPECT_EQ(view.focada, Area::Idade);
}

// The badge scanned right after the ear tag arrives while the tag is still being checked: it
// must be read as the badge the accepted tag asks for, not as a new ear tag.
TEST_F(DialogueOpenDialog, BadgeWhileTheEarTagIsCheckedIsReadAfterIt) {
    mostrarEEscolherLote(0);
    view.enquantoPinta = [this] { ler(kCracha); };
    ler(kBrinco7);
    EXPECT_TRUE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value(kBrinco7));
    EXPECT_EQ(view.texto(Campo::Brinco), kBrinco7);
    EXPECT_TRUE(tela.operacaoTela.leuCracha);
    EXPECT_EQ(tela.RegistroAbate.numeroCracha, Value(kCracha));
    EXPECT_EQ(atalhoAtual(), atalho::F5);
    EXPECT_TRUE(confirmaHabilitado());
}

// Readings that pile up during one operation are handled in arrival order, each once; the screen
// says it is idle once, after the last of them.
TEST_F(DialogueOpenDialog, ReadingsQueuedDuringAnOperationKeepTheirOrder) {
    mostrarEEscolherLote(0);
    int ociosa = 0;
    tela.filaLeituras.aoFicarOciosa = [&] {
        ++ociosa;
        EXPECT_EQ(view.texto(Campo::Idade), "3");
    };
    view.enquantoPinta = [this] {
        ler(kCracha);
        ler("S2");
        ler("I03");
    };
    ler(kBrinco7);
    EXPECT_EQ(tela.RegistroAbate.numeroCracha, Value(kCracha));
    EXPECT_EQ(view.texto(Campo::Sexo), "F");
    EXPECT_EQ(view.texto(Campo::Idade), "3");
    EXPECT_EQ(atalhoAtual(), atalho::F6);
    EXPECT_EQ(tela.filaLeituras.pendentes(), 0u);
    EXPECT_EQ(ociosa, 1);
}

TEST_F(DialogueOpenDialog, ManualCodePromptIsAReaderPacket) {
    mostrarEEscolherLote(0);
    view.respostas.push_back(std::string("  bc0105350001001073 "));
    tecla('B', true, true);
    ASSERT_EQ(view.perguntas, std::vector<std::string>{"Código de Barras - MANUAL"});
    EXPECT_EQ(view.texto(Campo::Brinco), "0105350001001073");
    EXPECT_EQ(tela.operacaoTela.brincoManual, 0);
    view.respostas.push_back(std::string("   "));
    tecla(98, true, true);  // keypad 2; a blank answer does nothing
    EXPECT_EQ(view.texto(Campo::Brinco), "0105350001001073");
}

}  // namespace
}  // namespace zanto::teste
