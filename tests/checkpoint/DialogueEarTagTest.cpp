// Ear-tag, badge and RFID readings against the demo database: short numbers, padding, duplicate
// checks, pseudo tags and the exhausted lot.
#include <poll.h>
#include <unistd.h>

#include "checkpoint/DialogueFixture.h"
#include "data/GlobalLibrary.h"
#include "system/Http.h"
#include "support/SocketOuvinte.h"

namespace zanto::teste {
namespace {

// What an ear-tag reading turns into under code 113 on lot 2401.
struct Leitura {
    const char* nome;
    const char* leitura;
    const char* brinco;  // ear-tag field afterwards
    const char* mensagem;
    Cor cor;
    bool aceito;
};

class DialogueEarTag : public Dialogo, public ::testing::WithParamInterface<Leitura> {};

TEST_P(DialogueEarTag, IsNormalisedAndChecked) {
    const Leitura& caso = GetParam();
    mostrarEEscolherLote(0);
    ler(caso.leitura);
    EXPECT_EQ(view.texto(Campo::Brinco), caso.brinco);
    EXPECT_EQ(mensagem(), caso.mensagem);
    EXPECT_EQ(corMensagem(), caso.cor);
    EXPECT_EQ(tela.operacaoTela.leuBrinco, caso.aceito);
    EXPECT_EQ(atalhoAtual(), caso.aceito ? atalho::F4 : atalho::F2);
    EXPECT_TRUE(view.notificacoes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lot2401, DialogueEarTag,
    ::testing::Values(
        Leitura{"UniqueShortNumber", "100110", "0105350001001107", "Brinco OK", Cor::Branco, true},
        // 888001: today's animal of lot 2401 wins over yesterday's of lot 2398.
        Leitura{"LatestDateWins", "888001", "0105350008880019", "Brinco OK", Cor::Branco, true},
        // 14-character DIA of lot 2402: resolved, but not a DIA of lot 2401.
        Leitura{"FourteenCharacters", "200101", "10535002001018", "D.I.A. Não Localizado!",
                Cor::Branco, true},
        // Registered already: no unregistered match, so the six digits are looked up as a tag
        // and still find the lot's DIA by its short number.
        Leitura{"RegisteredShortNumber", "100101", "100101", "Brinco já foi lido", Cor::Vermelho,
                false},
        Leitura{"NoMatch", "999999", "999999", "D.I.A. Não Localizado!", Cor::Branco, true},
        Leitura{"FifteenDigits", "105350001001084", "0105350001001084", "Brinco OK", Cor::Branco,
                true},
        Leitura{"FifteenCharacters", "ABCDEFGHIJKLMNO", "0ABCDEFGHIJKLMNO",
                "D.I.A. Não Localizado!", Cor::Branco, true},
        Leitura{"SixteenDigits", "0105350001001073", "0105350001001073", "Brinco OK", Cor::Branco,
                true},
        Leitura{"RegisteredFullNumber", "0105350001001017", "0105350001001017",
                "Brinco já foi lido", Cor::Vermelho, false},
        Leitura{"PseudoNR", "NR", "NR", "Animal Não Rastreado!", Cor::Branco, true},
        Leitura{"PseudoNRPrefix", "NR123", "NR", "Animal Não Rastreado!", Cor::Branco, true},
        Leitura{"PseudoSB", "SB 77", "SB", "Animal Sem Brinco!", Cor::Branco, true},
        Leitura{"PseudoSBEX", "SB-EX", "SB-EX", "Animal sem Brinco - Exportável!", Cor::Branco,
                true},
        Leitura{"PseudoSBEXPrefix", "SB-EX42", "SB-EX", "Animal sem Brinco - Exportável!",
                Cor::Branco, true}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueEarTag, AmbiguousShortNumberOnlyShowsTheNotice) {
    mostrarEEscolherLote(0);
    ler("777001");  // lot 2401 #30 and lot 2405 #35, both today
    ASSERT_EQ(view.notificacoes.size(), 1u);
    const auto& aviso = view.notificacoes[0];
    EXPECT_NE(aviso.texto.find("Operação não permitida!"), std::string::npos);
    EXPECT_NE(aviso.texto.find("Identificado mais de um brinco com o número informado."),
              std::string::npos);
    EXPECT_NE(aviso.texto.find("Informe o brinco inteiro."), std::string::npos);
    EXPECT_EQ(aviso.tamanho, 15);
    EXPECT_FALSE(aviso.som);
    EXPECT_EQ(view.texto(Campo::Brinco), "?");
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(atalhoAtual(), atalho::F2);
    EXPECT_TRUE(tela.RegistroAbate.numeroBrinco.isNull());

    // The whole number is accepted.
    ler("0105350007770016");
    EXPECT_EQ(mensagem(), "Brinco OK");
}

TEST_F(DialogueEarTag, ShortNumberOnlyOnAnotherDateIsTaken) {
    // Yesterday's 888001 is the only one left once today's is registered.
    registrar(900, 1, 40, "0105350008880019");
    banco.admin("UPDATE zanto_pec.registro_abate SET id_dia = 10029 WHERE id_registro_abate = 900");
    mostrarEEscolherLote(0);
    ler("888001");
    EXPECT_EQ(view.texto(Campo::Brinco), "0105350028880011");
    EXPECT_EQ(mensagem(), "D.I.A. Não Localizado!");  // a DIA of lot 2398, not of this lot
}

// Pseudo tags: lot 2401 (UE) has its codes in the view; lot 2404 (MI) uses the defaults, so a
// second animal with the same code in the same lot and day is a duplicate only there.
struct Pseudo {
    const char* nome;
    std::size_t linhaLote;
    int idLote;
    const char* leitura;
    bool jaRegistrado;
    const char* mensagem;
    bool aceito;
};

class DialoguePseudoTag : public Dialogo, public ::testing::WithParamInterface<Pseudo> {};

TEST_P(DialoguePseudoTag, DuplicateOnlyWithDefaultCodes) {
    const Pseudo& caso = GetParam();
    if (caso.jaRegistrado) registrar(900, caso.idLote, 99, caso.leitura);
    mostrarEEscolherLote(caso.linhaLote);
    ler(caso.leitura);
    EXPECT_EQ(mensagem(), caso.mensagem);
    EXPECT_EQ(corMensagem(), caso.aceito ? Cor::Branco : Cor::Vermelho);
    EXPECT_EQ(tela.operacaoTela.leuBrinco, caso.aceito);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value(caso.leitura));
}

INSTANTIATE_TEST_SUITE_P(
    Lots, DialoguePseudoTag,
    ::testing::Values(Pseudo{"CodesFirst", 0, 1, "NR", false, "Animal Não Rastreado!", true},
                      Pseudo{"CodesSecond", 0, 1, "NR", true, "Animal Não Rastreado!", true},
                      Pseudo{"CodesSecondSB", 0, 1, "SB", true, "Animal Sem Brinco!", true},
                      Pseudo{"DefaultsFirst", 3, 4, "NR", false, "Animal Não Rastreado!", true},
                      Pseudo{"DefaultsSecond", 3, 4, "NR", true, "Brinco já foi lido", false},
                      Pseudo{"DefaultsSecondSBEX", 3, 4, "SB-EX", true, "Brinco já foi lido",
                             false},
                      Pseudo{"DefaultsOtherCode", 3, 4, "SB", false, "Animal Sem Brinco!", true}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialoguePseudoTag, PseudoTagKeepsThePreviousAnimalsValues) {
    mostrarEEscolherLote(0);
    ler("NR");
    ler("S2");
    EXPECT_EQ(view.texto(Campo::Sexo), "F");
    tela.vDIAOld = "NR";  // as the confirmation of a pseudo-tag animal leaves it
    tela.LimparAnimal();
    EXPECT_EQ(view.texto(Campo::Sexo), "F");
    banco.admin("UPDATE zanto_pec.parametros SET limpa_brinco_primeiro_ponto = 1");
    tela.parametrosEstacao.CarregarParametros();
    tela.LimparAnimal();
    EXPECT_EQ(view.texto(Campo::Sexo), "");
}

// Badges: any registration of the slaughter date, of any company or lot, holds its badge.
struct Cracha {
    const char* nome;
    const char* cracha;
    bool aceito;
};

class DialogueBadge : public Dialogo, public ::testing::WithParamInterface<Cracha> {};

TEST_P(DialogueBadge, IsRefusedWhenUsedOnTheSlaughterDate) {
    const Cracha& caso = GetParam();
    registrar(900, 7, 99, "NR", "'C2-777', NULL", 2);  // company 2, today
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    ASSERT_EQ(atalhoAtual(), atalho::F4);
    ler(caso.cracha);
    EXPECT_EQ(tela.operacaoTela.leuCracha, caso.aceito);
    EXPECT_EQ(confirmaHabilitado(), caso.aceito);
    if (caso.aceito) {
        EXPECT_EQ(atalhoAtual(), atalho::F5);
        EXPECT_EQ(tela.RegistroAbate.numeroCracha, Value(caso.cracha));
        EXPECT_EQ(view.texto(Campo::Cracha), caso.cracha);
    } else {
        EXPECT_EQ(atalhoAtual(), atalho::F4);
        EXPECT_EQ(mensagem(), "Crachá já lido nesta data de abate (" + hoje() + ") !");
        EXPECT_TRUE(tela.RegistroAbate.numeroCracha.isNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Readings, DialogueBadge,
                         ::testing::Values(Cracha{"UsedToday", "001001", false},
                                           Cracha{"OtherCompanyToday", "C2-777", false},
                                           Cracha{"UsedYesterday", "002001", true},
                                           Cracha{"New", "C900001", true}),
                         [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueBadge, BeforeTheEarTagAsksForIt) {
    mostrarEEscolherLote(0);
    tela.operacaoTela.atalhoAcionado = atalho::F4;
    ler("C900001");
    EXPECT_FALSE(tela.operacaoTela.leuCracha);
    EXPECT_EQ(mensagem(), "Informe o BRINCO para poder continuar!");
    EXPECT_EQ(atalhoAtual(), atalho::F2);
}

TEST_F(DialogueBadge, DateChangeMovesTheDuplicateCheck) {
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    view.respostas.push_back(std::string("01/01/2030"));
    tecla(100, true, true);  // keypad 4
    ler("001001");
    EXPECT_TRUE(tela.operacaoTela.leuCracha);
}

// RFID tags with the second reader active: lot 2401 already holds 982000000000001.
struct Rfid {
    const char* nome;
    std::string leitura;
    const char* campo;  // RFID field after the reading
    bool recusado;
};

class DialogueRfid : public Dialogo, public ::testing::WithParamInterface<Rfid> {
  protected:
    void SetUp() override {
        Dialogo::SetUp();
        banco.admin(
            "UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 1 "
            "WHERE estacao = 'DEMO-STATION'");
    }
};

TEST_P(DialogueRfid, DuplicateBlocksConfirmationForTwoSeconds) {
    const Rfid& caso = GetParam();
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    ler(kCracha);
    ASSERT_TRUE(confirmaHabilitado());
    tela.leituraBrinco.ProcessarLeituraRFID(caso.leitura);
    EXPECT_EQ(view.texto(Campo::RFID), caso.campo);
    EXPECT_EQ(tela.operacaoTela.erroLeituraRFID, caso.recusado);
    EXPECT_EQ(confirmaHabilitado(), !caso.recusado);
    if (!caso.recusado) {
        EXPECT_EQ(tela.RegistroAbate.tagRFID, Value(caso.campo));
        EXPECT_EQ(view.timerMensagem, 0);
        return;
    }
    EXPECT_EQ(mensagem(), "O Identificador RFID já foi lido neste lote!");
    EXPECT_EQ(corMensagem(), Cor::Branco);
    EXPECT_EQ(view.cores[Area::RFID], Cor::Vermelho);
    EXPECT_TRUE(tela.RegistroAbate.tagRFID.isNull());
    EXPECT_EQ(view.timerMensagem, 2000);
    EXPECT_FALSE(view.destacadas.count(Area::Confirma));

    tela.aoDispararTimerMensagem();
    EXPECT_EQ(view.timerMensagem, 0);
    EXPECT_FALSE(tela.operacaoTela.erroLeituraRFID);
    EXPECT_EQ(view.texto(Campo::RFID), "");
    EXPECT_EQ(view.cores[Area::RFID], Cor::Azul);
    EXPECT_EQ(mensagem(), "");
    EXPECT_TRUE(confirmaHabilitado());
}

INSTANTIATE_TEST_SUITE_P(
    Readings, DialogueRfid,
    ::testing::Values(Rfid{"Registered", "982000000000001", "982000000000001", true},
                      Rfid{"Framed40", "ABCDEFG982000000000001XXXXXXXXXXXXXXXXXX",
                           "982000000000001", true},
                      Rfid{"Sixteen", "9820000000000019", "982000000000001", true},
                      Rfid{"New", " 982000000000099 ", "982000000000099", false},
                      // Control characters around the tag are trimmed; cuts count characters.
                      Rfid{"FramedByControls", std::string("\x02\x0b" "982000000000001" "\x03\0", 19),
                           "982000000000001", true},
                      Rfid{"Framed40Accented", "ÇÃÉÕÚÍÓ982000000000001XXXXXXXXXXXXXXXXXX",
                           "982000000000001", true},
                      Rfid{"SixteenAccented", "Ç982000000000019", "Ç98200000000001", false}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST_F(DialogueRfid, LowerCaseTagIsKeptInUpperCase) {
    mostrarEEscolherLote(0);
    tela.leituraBrinco.ProcessarLeituraRFID("abc123");
    EXPECT_EQ(tela.RegistroAbate.tagRFID, Value("ABC123"));
}

TEST_F(DialogueRfid, InactiveSecondReaderAcceptsAnyTag) {
    banco.admin("UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 0");
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    ler(kCracha);
    tela.leituraBrinco.ProcessarLeituraRFID("982000000000001");
    EXPECT_FALSE(tela.operacaoTela.erroLeituraRFID);
    EXPECT_TRUE(confirmaHabilitado());
}

// Animals #8 and #9 of lot 2401 were recorded at the pen checkpoint with other values than their
// DIA: #8 as a female, #9 in age band 4 and breed 2. The pen record wins on screen; the ear tag
// stays accepted, and a refusal written in red stays red.
TEST_F(Dialogo, PenRecordCorrectsTheDiaValues) {
    const auto numero = [](int idDia) {
        return Query(conexaoPrincipal(), "SELECT numero_dia FROM zanto_pec.dia WHERE id_dia = :D")
            .bind("D", idDia)
            .abrir()
            .valor(0)
            .toString();
    };
    mostrarEEscolherLote(0);
    const std::string brinco8 = numero(10008), brinco9 = numero(10009);

    ler(brinco8);
    EXPECT_TRUE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value(brinco8));
    EXPECT_EQ(view.texto(Campo::Brinco), brinco8);
    EXPECT_EQ(view.texto(Campo::Sexo), "F");
    EXPECT_EQ(tela.RegistroAbate.DIA.sexo.value, Value("M"));

    tela.operacaoTela.atalhoAcionado = atalho::F2;
    ler(brinco9);
    EXPECT_TRUE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value(brinco9));
    EXPECT_EQ(view.texto(Campo::Brinco), brinco9);
    EXPECT_EQ(view.texto(Campo::Idade), "4");
    EXPECT_EQ(chaveSelecionada(Lista::Raca), Value(2));

    // #9 already registered today: refused in red, and the pen record does not whiten it.
    banco.admin("INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
                "codigo_empresa, numero_brinco, id_lote_abate, sequencia_abate, id_dia, "
                "resultado_classificacao) VALUES (950, " + dataAbateSql() + ", 1, '" + brinco9 +
                "', 1, 29, 10009, 'EX')");
    tela.operacaoTela.atalhoAcionado = atalho::F2;
    ler(brinco9);
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(mensagem(), "Brinco já foi lido");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_EQ(view.texto(Campo::Brinco), brinco9);
    EXPECT_FALSE(confirmaHabilitado());
}

// An exhausted lot: six heads, six registered today.
using DialogueExhaustedLot = Dialogo;

TEST_F(DialogueExhaustedLot, RefusesEarTagsAndClosesTheLot) {
    banco.admin("UPDATE zanto_pec.lote_abate_curral SET quantidade = 3 WHERE id_lote_abate = 1");
    mostrarEEscolherLote(0);
    EXPECT_EQ(view.texto(Campo::Quantidade), "6 - 6");
    ler(kBrinco7);
    EXPECT_EQ(mensagem(), "Lote Esgotado !");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_FALSE(confirmaHabilitado());
    EXPECT_EQ(atalhoAtual(), atalho::F2);

    tela.operacaoTela.atalhoAcionado = atalho::ProximoAnimal;
    tela.AcionarAtalho();
    EXPECT_EQ(mensagem(), "LOTE ENCERRADO!");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_EQ(atalhoAtual(), atalho::F2);
}

TEST_F(DialogueExhaustedLot, NextAnimalWithRoomWaitsForTheEarTag) {
    mostrarEEscolherLote(0);
    tela.operacaoTela.atalhoAcionado = atalho::ProximoAnimal;
    tela.AcionarAtalho();
    EXPECT_EQ(mensagem(), "Aguardando Leitura do BRINCO!");
    EXPECT_EQ(corMensagem(), Cor::Branco);
    EXPECT_TRUE(view.avisos.count(Aviso::AguardandoBrinco));
}

TEST_F(DialogueExhaustedLot, EarTagWithoutALotIsRefused) {
    tela.FormShow();
    ler("BC0105350001001073");
    EXPECT_EQ(mensagem(), "Selecione o Lote para informar o Brinco!");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_EQ(atalhoAtual(), atalho::F3);
}

// An accepted ear tag opens the platform's connection for the coming confirmation, in the
// background and without sending anything; a refused one opens none. The platform is a
// listening socket here: what reaches it is seen directly.
TEST_F(Dialogo, BrincoAceitoAbreAConexaoDaPlataforma) {
    http::liberarConexoes();
    const SocketOuvinte plataforma;
    banco.admin(
        "INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url) "
        "VALUES (7, 'ECOTRACE', 'u', 's', 'http://127.0.0.1:" +
        std::to_string(plataforma.porta()) + "')");
    // Whether a connection arrives within the time.
    const auto chega = [&](int ms) {
        pollfd p{plataforma.fd(), POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    };
    mostrarEEscolherLote(0);
    ler("100101");  // registered already: refused
    EXPECT_FALSE(tela.operacaoTela.leuBrinco);
    EXPECT_FALSE(chega(300));
    ler(kBrinco7);
    EXPECT_EQ(mensagem(), "Brinco OK");
    ASSERT_TRUE(chega(5000));
    const int conexao = accept(plataforma.fd(), nullptr, nullptr);
    ASSERT_GE(conexao, 0);
    pollfd p{conexao, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 300), 0);  // nothing sent on it
    ::close(conexao);
    http::liberarConexoes();
}

}  // namespace
}  // namespace zanto::teste
