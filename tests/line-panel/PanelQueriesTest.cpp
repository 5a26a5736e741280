// The line panel's queries on a fresh demo database, read with the panel's own login: a table of
// searches (each kind of key, an unknown key, one badge on two days, bad input), a key of more
// animals than a search lists, an animal's story, a lot and its spreadsheet, the home page's
// figures, and that the panel's role can read but write nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Banco.h"
#include "Consultas.h"
#include "Paginas.h"
#include "support/TestDatabase.h"

namespace painel {
namespace {

using zanto::teste::TestDatabase;

Configuracao configuracaoPainel(const TestDatabase& banco) {
    const auto& a = zanto::teste::AmbienteTeste::atual();
    Configuracao c;
    c.bancoHost = a.host;
    c.bancoPorta = a.porta;
    c.bancoNome = banco.nome();
    const char* login = std::getenv("ZANTO_TEST_PANEL_LOGIN");
    const char* senha = std::getenv("ZANTO_TEST_PANEL_PASSWORD");
    if (!login || !senha) throw std::runtime_error("run through scripts/test.sh (panel login)");
    c.bancoUsuario = login;
    c.bancoSenha = senha;
    return c;
}

class PainelConsultas : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        banco_ = new TestDatabase;
        // 900001: lot 2401 today, DIA #7 (GTA 123401), badge C77, RFID tag; 900002 and 900003
        // share badge C55, yesterday (lot 2398) and today.
        banco_->admin(R"(
            INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa,
                   numero_brinco, id_dia, id_lote_abate, sequencia_abate, cracha, tag_rfid, sexo,
                   resultado_classificacao, id_raca)
            VALUES (900001, CURRENT_DATE, 1, '0105350001001073', 10007, 1, 901, 'C77',
                    '982000000000777', 'M', 'NE', 1),
                   (900002, CURRENT_DATE - 1, 1, '0105350006001001', NULL, 6, 902, 'C55', NULL,
                    'M', 'EX', NULL),
                   (900003, CURRENT_DATE, 1, 'SB', NULL, 1, 903, 'C55', NULL, 'F', 'NR', NULL);
            -- Badge C88 on 250 registrations of past days, two a day (i = 1 newest, id 910300 - i,
            -- 200 and 201 alike but for the id); 910299 (i = 1) also has RFID tag C88; ear tag C88
            -- on 910500 (between i = 100 and 101) and on 910501 (older than them all).
            INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa,
                   numero_brinco, id_lote_abate, sequencia_abate, cracha, tag_rfid, sexo,
                   resultado_classificacao)
            SELECT 910300 - i, CURRENT_DATE - 2 - i / 2, 1, 'B' || i, 6,
                   3000 - 2 * least(i, 200), 'C88', CASE WHEN i = 1 THEN 'C88' END, 'M', 'EX'
              FROM generate_series(1, 250) i;
            INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa,
                   numero_brinco, id_lote_abate, sequencia_abate, sexo, resultado_classificacao)
            VALUES (910500, CURRENT_DATE - 2 - 50, 1, 'C88', 6, 2799, 'M', 'EX'),
                   (910501, CURRENT_DATE - 400, 1, 'C88', 6, 1, 'M', 'EX');
            INSERT INTO zanto_pec.historico_anomalia (id_historico_anomalia, id_registro_abate,
                   resultado_classificacao, motivo_desclassificacao, ponto_controle)
            VALUES (990001, 900001, 'NE', 'B#D.I.A.', 'CAL');
            INSERT INTO zanto_painel.evento_estacao (estacao, codigo_empresa, tipo,
                   id_registro_abate, id_lote_abate, sequencia_abate, duracao_ms)
            VALUES ('ESTACAO-1', 1, 'CONFIRMADO', 900001, 1, 901, 240);
            INSERT INTO zanto_painel.evento_estacao (estacao, codigo_empresa, tipo, campo, texto)
            VALUES ('ESTACAO-1', 1, 'RECUSADO', 'BRINCO', 'Brinco já foi lido'),
                   ('ESTACAO-1', 1, 'RECUSADO', 'BRINCO', 'Brinco já foi lido'),
                   ('ESTACAO-2', 1, 'PLATAFORMA', NULL, 'Couldn''t connect to server');
            INSERT INTO zanto_painel.evento_estacao (estacao, codigo_empresa, tipo, campo, estado, texto)
            VALUES ('ESTACAO-2', 1, 'LEITOR_PERDIDO', 'LEITOR 1', 'FALHA', 'Leitor 1: perdido (COM1)');
        )");
        bd_ = new Banco(configuracaoPainel(*banco_));
    }
    static void TearDownTestSuite() {
        delete bd_;
        delete banco_;
    }
    Consultas consultas{*bd_};
    static TestDatabase* banco_;
    static Banco* bd_;
};
TestDatabase* PainelConsultas::banco_ = nullptr;
Banco* PainelConsultas::bd_ = nullptr;

std::string hojeMais(int dias) {
    const std::time_t t = std::time(nullptr) + dias * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &tm);
    return texto;
}

struct CasoBusca {
    std::string descricao, chave;
    std::vector<long long> registros{};  // exactly these, in this order; or
    long long contem = 0;              // at least this one among them
    std::vector<long long> lotes{};
    bool erro = false;
};

TEST_F(PainelConsultas, BuscasPorCadaTipoDeChave) {
    const std::string sqlInjecao = "' OR 1=1; DROP TABLE zanto_pec.registro_abate; --";
    const CasoBusca casos[] = {
        {"ear tag", "0105350001001073", {900001}},
        {"ear tag of 15 digits, as the reader may give it", "105350001001073", {900001}},
        {"ear tag with spaces around", "  0105350001001073 ", {900001}},
        {"badge", "C77", {900001}},
        {"RFID tag", "982000000000777", {900001}},
        {"one badge on two days: newest first", "C55", {900003, 900002}},
        {"GTA number: its registered animals", "123401", {}, 900001},
        {"sequence with date", "901 " + hojeMais(0), {900001}},
        {"date then sequence", hojeMais(-1) + " 902", {900002}},
        {"sequence on a day without it", "901 " + hojeMais(-1), {}},
        {"lot", "1001-1", {}, 0, {1}},
        {"unknown key", "999999999", {}},
        {"unknown lot", "1001-9", {}},
        {"GTA of a lot without registrations", "323406", {}, 0, {4}},
        {"SQL characters", sqlInjecao, {}},
        {"impossible date", "901 31/02/2026", {}, 0, {}, true},
        {"10,000 characters", std::string(10000, '7'), {}, 0, {}, true},
        {"invalid UTF-8", "C77\xC3\x28", {}, 0, {}, true},
        {"control characters", std::string("C7\x01", 3), {}, 0, {}, true},
    };
    for (const CasoBusca& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        const Achados a = consultas.buscar(caso.chave);
        EXPECT_EQ(!a.erro.empty(), caso.erro) << a.erro;
        if (caso.contem)
            EXPECT_NE(std::find(a.registros.begin(), a.registros.end(), caso.contem), a.registros.end());
        else
            EXPECT_EQ(a.registros, caso.registros);
        EXPECT_EQ(a.lotes, caso.lotes);
        // The page's answer: one animal's story, or the list of several; every one renders.
        const Resposta r = consultas.responder(caso.chave);
        EXPECT_EQ(r.historia.has_value(), a.registros.size() == 1);
        EXPECT_EQ(r.lista.linhas.size(), a.registros.size() > 1 ? a.registros.size() : 0u);
        EXPECT_EQ(r.lotes.size(), a.lotes.size());
        EXPECT_FALSE(paginas::busca(caso.chave, r).empty());
    }
    // The injected text changed nothing.
    EXPECT_EQ(consultas.buscar("C77").registros, std::vector<long long>{900001});
}

// A key more registrations have than a search lists, found by three kinds of key: the newest 201
// of them all, newest first (a tie of date and sequence by id), each once, every kind named.
TEST_F(PainelConsultas, ChaveDeMuitosAnimaisEDeVariosTipos) {
    std::vector<long long> esperados;
    for (int i = 1; i <= 200; ++i) {
        esperados.push_back(910300 - i);
        if (i == 100) esperados.push_back(910500);
    }
    const Achados a = consultas.buscar("C88");
    EXPECT_EQ(a.erro, "");
    EXPECT_EQ(a.registros, esperados);
    EXPECT_EQ(a.tipoChave, "crachá, RFID, brinco");  // in the order the answer meets them
    const Resposta r = consultas.responder("C88");
    ASSERT_EQ(r.lista.linhas.size(), Consultas::kMaximoListados);
    EXPECT_EQ(r.lista.valor(0, "id_registro_abate"), "910299");
    EXPECT_EQ(r.lista.valor(Consultas::kMaximoListados - 1, "id_registro_abate"), "910101");
    EXPECT_NE(paginas::busca("C88", r).find("mais de 200 animais"), std::string::npos);
}

TEST_F(PainelConsultas, HistoriaDoAnimalComNomesDosCodigos) {
    const auto h = consultas.historia(900001);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->registro.valor(0, "nr_lote"), "1001-1");
    EXPECT_EQ(h->registro.valor(0, "sexo"), "M - Macho");
    EXPECT_EQ(h->registro.valor(0, "resultado_classificacao"), "NE - Não exportação (desclassificado)");
    EXPECT_FALSE(h->registro.valor(0, "raca").empty());
    ASSERT_EQ(h->desclassificacoes.linhas.size(), 1u);
    EXPECT_EQ(h->desclassificacoes.valor(0, "motivo"), "B#D.I.A.");
    EXPECT_FALSE(h->desclassificacoes.valor(0, "descricao").empty());
    ASSERT_EQ(h->dia.linhas.size(), 1u);
    EXPECT_EQ(h->dia.valor(0, "numero_gta"), "123401");
    ASSERT_EQ(h->eventos.linhas.size(), 1u);
    EXPECT_EQ(h->eventos.valor(0, "duracao_ms"), "240");
    EXPECT_FALSE(consultas.historia(123456789));
    const std::string pagina = paginas::historia(*h);
    EXPECT_NE(pagina.find("Histórico de desclassificação"), std::string::npos);
}

TEST_F(PainelConsultas, LoteEPlanilha) {
    const auto l = consultas.lote(1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->cabecalho.valor(0, "nr_lote"), "1001-1");
    EXPECT_EQ(l->cabecalho.valor(0, "cabecas"), "30");
    const std::size_t animais = l->animais.linhas.size();
    EXPECT_EQ(l->cabecalho.valor(0, "confirmados"), std::to_string(animais));
    const std::string csv = paginas::csvLote(*l);
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFSequência;Brinco;Crachá;", 0), 0u);
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), animais + 1);
    EXPECT_NE(csv.find("901;0105350001001073;C77;982000000000777;0105350001001073;M;"), std::string::npos);
}

// Fields a spreadsheet would split, break or run as a formula.
TEST(PlanilhaLote, CamposProtegidos) {
    Lote l;
    l.animais.colunas = {"sequencia_abate", "numero_brinco", "cracha", "tag_rfid", "numero_dia",
                         "sexo", "idade", "raca", "resultado_classificacao", "data_registro"};
    l.animais.linhas.push_back({"1", "a;b", "=1+1", "diz \"oi\"", std::nullopt, "M", "", "", "EX", ""});
    EXPECT_EQ(paginas::csvLote(l).substr(paginas::csvLote(l).find("\r\n") + 2),
              "1;\"a;b\";'=1+1;\"diz \"\"oi\"\"\";;M;;;EX;\r\n");
}

TEST_F(PainelConsultas, LinhaAgora) {
    const LinhaAgora a = consultas.linhaAgora();
    ASSERT_EQ(a.erro, "");
    EXPECT_GT(a.ultimoEvento, 0);
    ASSERT_GE(a.lotes.linhas.size(), 5u);
    EXPECT_EQ(a.lotes.valor(0, "nr_lote"), "1001-1");  // schedule order
    EXPECT_EQ(a.lotes.valor(0, "cabecas"), "30");
    ASSERT_EQ(a.recusas.linhas.size(), 1u);
    EXPECT_EQ(a.recusas.valor(0, "texto"), "Brinco já foi lido");
    EXPECT_EQ(a.recusas.valor(0, "vezes"), "2");
    bool plataforma = false, leitor = false;
    for (std::size_t i = 0; i < a.falhas.linhas.size(); ++i) {
        plataforma |= a.falhas.valor(i, "tipo") == "PLATAFORMA" &&
                      a.falhas.valor(i, "ultimo_texto") == "Couldn't connect to server";
        leitor |= a.falhas.valor(i, "tipo") == "LEITOR_PERDIDO";
    }
    EXPECT_TRUE(plataforma);
    EXPECT_TRUE(leitor);
    ASSERT_EQ(a.saude.linhas.size(), 1u);
    EXPECT_EQ(a.saude.valor(0, "estado"), "FALHA");
    ASSERT_GE(a.porEstacao.linhas.size(), 1u);
    EXPECT_EQ(a.porEstacao.valor(0, "estacao"), "ESTACAO-1");
    EXPECT_EQ(a.porEstacao.valor(0, "cabecas"), "1");
    const std::string html = paginas::linhaAgora(a);
    EXPECT_NE(html.find("<svg id=\"grafico-horas\""), std::string::npos);
}

// The panel's role reads and can write nothing: no table, no sequence, no function.
TEST_F(PainelConsultas, PapelDoPainelNaoEscreve) {
    EXPECT_NO_THROW(bd_->consultar("SELECT count(*) FROM zanto_pec.registro_abate"));
    for (const char* sql : {
             "INSERT INTO zanto_painel.evento_estacao (estacao, tipo) VALUES ('x', 'ESTADO')",
             "UPDATE zanto_painel.evento_estacao SET texto = 'x'",
             "DELETE FROM zanto_painel.evento_estacao",
             "UPDATE zanto_pec.registro_abate SET cracha = 'x'",
             "DELETE FROM zanto_pec.historico_anomalia",
             "INSERT INTO zanto.clausula_in (chave, numero) VALUES ('x', 1)",
             "SELECT nextval('zanto_pec.sq_registro_abate')",
             "SELECT pkg_zanto.set_empresa(1)",
             "SELECT * FROM zanto.senha_papel",
             "CREATE TABLE public.painel_x (a int)",
             "CREATE TEMPORARY TABLE painel_t (a int)",
         }) {
        EXPECT_THROW(bd_->consultar(sql), ErroBanco) << sql;
    }
}

}  // namespace
}  // namespace painel
