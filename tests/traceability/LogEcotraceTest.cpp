// The integration log writer: what each kind of reply leaves in the log, and that writing it
// never disturbs the caller.
#include <fstream>
#include <regex>

#include "traceability/PlataformaFixture.h"
#include "traceability/TFMXEcoTrace.h"

namespace zanto::teste {
namespace {

class LogEcotrace : public Conectado {
  protected:
    void SetUp() override {
        Conectado::SetUp();
        configurarPlataforma(banco, "http://127.0.0.1:9");
        eco.setSQLConexao(&conexaoPrincipal());
        eco.setIdentificador("Lote 1001-1 - Sequêncial 5");
        // Any lookup sets the resource id that the rows carry.
        eco.MontarParametrosCodigoBarras(
            R"({"in_dt_abate":"2026-12-15","in_nr_sequencial":5,"in_nr_lote_abate":"1001-1","in_nr_lado":2})");
    }
    TFMXEcoTrace eco{"", 0};
};

TEST_F(LogEcotrace, CadaRespostaDaSuaLinha) {
    struct Caso {
        std::string retorno;
        std::string situacao, jsonRetorno, mensagem;
    };
    const std::string html = "<html><body>Erro \"interno\"</body></html>";
    const std::vector<Caso> casos = {
        {R"({"msg":"Recebido","success":true})", "Executada", R"({"msg":"Recebido","success":true})",
         "Recebido"},
        {R"({"msg":"Rejeitado","success":false})", "Falha na Execução",
         R"({"msg":"Rejeitado","success":false})", "Rejeitado"},
        {R"({"msg":"x","success":"False"})", "Executada", R"({"msg":"x","success":"False"})", "x"},
        {R"({"msg":"x","success":""})", "Falha na Execução", R"({"msg":"x","success":""})", "x"},
        // A reply that does not say it succeeded is not recorded as executed.
        {R"({"msg":"sem status"})", "Falha na Execução", R"({"msg":"sem status"})", "sem status"},
        // Connection mode: without "msg" the whole reply is the message.
        {R"({"error":"e","success":true})", "Executada", R"({"error":"e","success":true})",
         R"({"error":"e","success":true})"},
        {html, "Falha na Execução", "", html},
        {MontarJSONErro("Autenticação falhou: \"x\"\nlinha"), "Falha na Execução",
         MontarJSONErro("Autenticação falhou: \"x\"\nlinha"), "Autenticação falhou: \"x\"\nlinha"},
        // An error quoting a reply that is no UTF-8: U+FFFD, not a Latin-1 reading of the bytes.
        {MontarJSONErro("Peso \xC3 inv\xE1lido"), "Falha na Execução",
         R"({"msg":"Peso\u0020\uFFFD\u0020inv\uFFFDlido","success":false})",
         "Peso \xEF\xBF\xBD inv\xEF\xBF\xBDlido"},
    };
    for (const Caso& c : casos) eco.GravarLogEcotrace("{\"enviado\":1}", c.retorno);
    // Nothing to log: a blank reply.
    eco.GravarLogEcotrace("{\"enviado\":1}", " \r\n ");

    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), casos.size());
    const std::regex formato(R"(\d\d/\d\d/\d{4}  \d\d:\d\d:\d\d)");
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].retorno);
        EXPECT_EQ(linhas[i].situacao, casos[i].situacao);
        EXPECT_EQ(linhas[i].retorno, casos[i].jsonRetorno);
        EXPECT_EQ(linhas[i].mensagem, casos[i].mensagem);
        EXPECT_EQ(linhas[i].envio, "{\"enviado\":1}");
        EXPECT_EQ(linhas[i].identificador, "Lote 1001-1 - Sequêncial 5");
        EXPECT_EQ(linhas[i].recurso, 72);  // SolicitaCodigoBarras, looked up last
        EXPECT_EQ(linhas[i].chave, 72);
        EXPECT_TRUE(std::regex_match(linhas[i].dataHora, formato)) << linhas[i].dataHora;
    }
}

// A barcode exchange names the carcass by sequence, side and lot, and a delivered one says so.
TEST_F(LogEcotrace, CodigoDeBarrasIdentificaSequenciaBandaELote) {
    eco.Transporte().FIntegracao = TIntegracao::tiCodigoDeBarra;
    eco.GravarLogEcotrace("in_dt_abate=2026-12-15", R"({"msg":"{}","success":true})");
    eco.GravarLogEcotrace("in_dt_abate=2026-12-15", MontarJSONErro("Token inválido"));
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 2u);
    for (const auto& l : linhas) EXPECT_EQ(l.identificador, "Sequência: 5 Banda: 2 Lote: 1001-1");
    EXPECT_EQ(linhas[0].mensagem, "Código Solicitado com Sucesso");
    EXPECT_EQ(linhas[0].situacao, "Executada");
    EXPECT_EQ(linhas[1].mensagem, "Token inválido");
}

// A row the database refuses is missing, and the caller's open transaction stays usable.
TEST_F(LogEcotrace, FalhaAoGravarNaoAtingeQuemChamou) {
    banco.admin("ALTER TABLE zanto_mat.integracao_log "
                "ADD CONSTRAINT recusa CHECK (identificador <> 'recusado')");
    Connection& conexao = conexaoPrincipal();
    conexao.iniciarTransacao();
    eco.GravarLogEcotrace("a", R"({"msg":"primeira","success":true})");
    eco.setIdentificador("recusado");
    EXPECT_NO_THROW(eco.GravarLogEcotrace("b", R"({"msg":"recusada","success":true})"));
    eco.setIdentificador("depois");
    eco.GravarLogEcotrace("c", R"({"msg":"terceira","success":true})");
    conexao.confirmar();
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].mensagem, "primeira");
    EXPECT_EQ(linhas[1].mensagem, "terceira");

    // Unbound, nothing is written and nothing fails.
    TFMXEcoTrace solto("", 0);
    EXPECT_NO_THROW(solto.GravarLogEcotrace("x", R"({"msg":"m","success":true})"));
    EXPECT_EQ(linhasLog().size(), 2u);
}

// A platform reply that is no valid UTF-8 and holds a NUL still leaves its row: the bad bytes
// are stored as U+FFFD. So do such characters in the sent text and in a decoded message.
TEST_F(LogEcotrace, RespostaComBytesInvalidosAindaRegistrada) {
    PlataformaSimulada plataforma({"--fault", "invalid-bytes", "--fault-path", "/api"});
    configurarPlataforma(banco, plataforma.url());
    eco.setCodigoEmpresaAutenticacao(1);
    ResultSet dados = Query(conexaoPrincipal(), "SELECT 7 AS nr_sequencial").abrir();
    EXPECT_TRUE(eco.EnviaCorrelacionamentoAbateEcotraceMETODO(&dados));
    ASSERT_EQ(pedidosDeRecurso(plataforma).size(), 1u);
    eco.GravarLogEcotrace(std::string("envio \0 \xC3", 9), R"({"msg":"a\u0000b","success":true})");

    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].situacao, "Executada");
    EXPECT_EQ(linhas[0].mensagem, "Peso " + r + r + " inv" + r + "lido " + r + " fim");
    EXPECT_EQ(linhas[0].retorno,
              "{\"msg\":\"Peso " + r + r + " inv" + r + "lido " + r + " fim\",\"success\":true}");
    EXPECT_EQ(linhas[1].envio, "envio " + r + " " + r);
    EXPECT_EQ(linhas[1].mensagem, "a" + r + "b");
    EXPECT_EQ(linhas[1].retorno, R"({"msg":"a\u0000b","success":true})");
}

// The readable view decodes the escapes of the sent text and names the resource.
TEST_F(LogEcotrace, VisaoLegivelDoLog) {
    eco.GravarLogEcotrace(R"({"v_forn_ie":"Fazenda\u0020S\u00E3o\u0020Jo\u00E3o"})",
                          R"({"msg":"ok","success":true})");
    ResultSet r = Query(conexaoPrincipal(),
                        "SELECT nome_recurso, situacao, mensagem_retorno, texto_enviado "
                        "FROM zanto_mat.v_integracao_log_ecotrace")
                      .abrir();
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_EQ(r.valor(0).toString(), "SolicitaCodigoBarras");
    EXPECT_EQ(r.valor(1).toString(), "Executada");
    EXPECT_EQ(r.valor(2).toString(), "ok");
    EXPECT_EQ(r.valor(3).toString(), R"({"v_forn_ie":"Fazenda São João"})");
}

// Named-database mode: each row through a connection of its own, outside the caller's
// transaction; without "msg" the "error" member is the message, and with neither nothing is
// written. The barcode is stored the same way, a fractional weight and a missing carcass weight
// included.
TEST_F(LogEcotrace, ModoBancoNomeado) {
    PastaTemporaria pasta;
    const auto& ambiente = AmbienteTeste::atual();
    const std::string arquivo = pasta.caminho() + "/settings.ini";
    std::ofstream(arquivo) << "[database.LOG]\nserver = " << banco.nomeServidor()
                           << "\nuser = " << ambiente.login
                           << "\npassword = " << ambiente.senhaLogin << "\n";
    VariavelAmbiente configuracao("ZANTO_SETTINGS", arquivo);
    TFMXEcoTrace nomeado("", 0);
    nomeado.setDataBaseNameLog("LOG");
    EXPECT_FALSE(nomeado.IsDBX());
    nomeado.setIdentificador("nomeado");

    conexaoPrincipal().iniciarTransacao();
    nomeado.GravarLogEcotrace("a", R"({"error":"Token expirado","success":false})");
    nomeado.GravarLogEcotrace("b", R"({"outro":1})");
    nomeado.GravarCodigoBarras(
        R"({"msg":"{\"dt_abate\":\"2026-12-05T00:00:00.000Z\",\"cod_barra\":\"X1\",)"
        R"(\"nr_sequencial\":5,\"nr_lote_abate\":\"1006-1\",\"tipo_selo\":\"SISBOV\",)"
        R"(\"pesoVivo\":480.5,\"pesoPagadoria\":255,\"nr_lado\":1}","success":true})",
        2011);
    conexaoPrincipal().desfazer();

    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].identificador, "nomeado");
    EXPECT_EQ(linhas[0].mensagem, "Token expirado");
    EXPECT_EQ(linhas[0].situacao, "Falha na Execução");
    ResultSet r = Query(conexaoPrincipal(),
                        "SELECT concat_ws('|', id_carcaca_pesagem, data_abate::date, codigo_barra, "
                        "sequencial, numero_lote_abate, tipo_selo, peso_vivo, peso_carcaca, "
                        "peso_pagadoria, numero_lado) FROM zanto_pec.carcaca_pesagem_ecotrace")
                      .abrir();
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_EQ(r.valor(0).toString(), "2011|2026-12-05|X1|5|1006-1|SISBOV|480.500|0.000|255.000|1");
}

}  // namespace
}  // namespace zanto::teste
