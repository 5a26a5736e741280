// The platform operations against the stand-in: what each sends, what it logs, and where it
// leaves its data set.
#include <chrono>
#include <memory>

#include "traceability/PlataformaFixture.h"
#include "traceability/TFMXEcoTrace.h"

namespace zanto::teste {
namespace {

class Operacoes : public Conectado {
  protected:
    // A stand-in with the options, the configuration pointing at it, and a bound object.
    void iniciar(std::vector<std::string> opcoes = {},
                 const std::vector<std::string>& semRecurso = {}) {
        // Each call starts a new process with its own recording file, so registros() begins empty
        // again. The log table is not touched: a test that calls iniciar twice still finds the
        // rows of its first round unless it deletes them.
        plataforma = std::make_unique<PlataformaSimulada>(opcoes);
        // Resource ids are handed out by position from 70 and the checks on recurso rely on it:
        // correlation 70, barcode 72, dead animal 75, sequence query 78. Leaving out a name moves
        // the ids after it down by one.
        configurarPlataforma(banco, plataforma->url(), semRecurso);
        eco = std::make_unique<TFMXEcoTrace>("", 0);
        eco->setCodigoEmpresaAutenticacao(1);
        eco->setSQLConexao(&conexaoPrincipal());
        eco->setIdentificador("teste");
    }
    // The Query is a temporary that is gone when this returns, so the result set has to be usable
    // without it.
    static ResultSet dados(const std::string& sql) { return Query(conexaoPrincipal(), sql).abrir(); }

    // Declared before eco, and members are destroyed in reverse order: the operations object goes
    // first, while its server is still running.
    std::unique_ptr<PlataformaSimulada> plataforma;
    std::unique_ptr<TFMXEcoTrace> eco;
};

// One complete row for the correlation. Column names are what the operation looks up, so renaming
// one here changes the payload; id_registro_abate is in the row but has no counterpart in the
// expected JSON.
const char* kCorrelacao =
    "SELECT DATE '2026-12-15' AS data_abate, '12345678000190' AS st_forn_cpf_cnpj, "
    "'ISENTO' AS st_forn_ie, '000101-1' AS forn_nfs, '1001-1' AS nr_lote_abate, "
    "5 AS nr_sequencial, 34 AS nr_sequencial_final, 1 AS id_escala_abate, 99 AS id_registro_abate";
// Compared as text, so member order, spacing and quoting all count: 5, 34 and 1 go out as bare
// numbers, while the codes and the date are quoted.
const char* kPayloadCorrelacao =
    R"({"v_dt_abate":"2026-12-15","v_forn_cpf_cnpj":"12345678000190","v_forn_ie":"ISENTO",)"
    R"("v_forn_nfes":"000101-1","v_nr_lote_abate":"1001-1","v_nr_sequencial":5,)"
    R"("v_nr_sequencial_final":34,"v_nr_escala_abate":1})";

TEST_F(Operacoes, CorrelacionamentoEntregueUmPostUmaLinha) {
    iniciar();
    ResultSet ds = dados(kCorrelacao);
    EXPECT_TRUE(eco->EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    // The correlation handles just the current row and leaves the cursor on it, unlike the
    // classification further down, which runs to the end.
    EXPECT_EQ(ds.linhaAtual(), 0u);

    const auto pedidos = plataforma->registros();
    ASSERT_EQ(pedidos.size(), 2u);  // token, then the correlation
    EXPECT_EQ(pedidos[0].membro("path"), "/Ecotrace/Autenticacao");
    const auto& envio = pedidos[1];
    EXPECT_EQ(envio.membro("method"), "POST");
    EXPECT_EQ(envio.membro("path"), "/api/EnviaCorrelacionamentoAbate");
    EXPECT_EQ(envio.membro("body"), kPayloadCorrelacao);
    EXPECT_EQ(envio.membro("token_valid"), "true");
    // The recording keeps the headers as a JSON object within the line, so they need a second
    // parse before a single header can be read.
    const auto cabecalhos = json::LeituraJson::ler(envio.membro("headers"));
    EXPECT_EQ(cabecalhos.membro("Content-type"), "application/json");
    EXPECT_EQ(cabecalhos.membro("Cache-Control"), "no-cache");

    const auto linhas = linhasLog();
    // One row for two requests: a token request that succeeds leaves no trace in the log.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, "Executada");
    EXPECT_EQ(linhas[0].identificador, "teste");
    EXPECT_EQ(linhas[0].envio, kPayloadCorrelacao);
    EXPECT_EQ(linhas[0].recurso, 70);
    // The message column holds the msg member of the platform's reply, not a text made up locally.
    EXPECT_EQ(linhas[0].mensagem, "Recebido: POST /api/EnviaCorrelacionamentoAbate");
}

// Three tries: each failure is logged with the payload and its error reply; only the
// correlation fails after the third; a reply with success false still counts as delivered.
TEST_F(Operacoes, TresTentativasDoCorrelacionamento) {
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        bool entregue;
        std::vector<std::string> situacoes;
        std::string erro;  // message of the failure when not delivered
    };
    // The first two faults name no path, so they already hit the token request. With a count of 1,
    // try one fails at the token and try two gets both token and post through, hence two rows. The
    // third fault is limited to /api/, so the token arrives; the rejected post is logged as a
    // failure, yet there is no second try and the call returns true.
    const std::vector<Caso> casos = {
        {"recusado na autenticação", {"--fault", "unauthorized"}, false,
         {"Falha na Execução", "Falha na Execução", "Falha na Execução"},
         "Acesso negado pela plataforma"},
        {"segunda tentativa", {"--fault", "server-error", "--fault-count", "1"}, true, {"Falha na Execução", "Executada"}, ""},
        {"success false", {"--fault", "not-success", "--fault-path", "/api/"}, true, {"Falha na Execução"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // iniciar leaves the log alone, and the row count below is compared exactly, so rows of
        // the previous case have to go first.
        banco.admin("DELETE FROM zanto_mat.integracao_log");
        iniciar(c.opcoes);
        ResultSet ds = dados(kCorrelacao);
        if (c.entregue) {
            EXPECT_TRUE(eco->EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
        } else {
            try {
                eco->EnviaCorrelacionamentoAbateEcotraceMETODO(&ds);
                // ADD_FAILURE records the failure without throwing, so it does not land in the
                // catch below and the log checks still run.
                ADD_FAILURE() << "did not fail";
            } catch (const std::exception& erro) {
                EXPECT_EQ(std::string(erro.what()), c.erro);
            }
        }
        const auto linhas = linhasLog();
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(linhas.size(), c.situacoes.size());
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            EXPECT_EQ(linhas[i].situacao, c.situacoes[i]);
            // The payload is logged even for tries that got no further than the token request.
            EXPECT_EQ(linhas[i].envio, kPayloadCorrelacao);
        }
        if (!c.entregue) {
            // The last row and the exception carry the same error, the row wrapped as JSON by
            // MontarJSONErro.
            EXPECT_EQ(linhas.back().retorno, MontarJSONErro(c.erro));
        }
    }
}

// One deadline for all tries of the correlation, token requests included: a platform that
// trickles or answers slowly ends the submission within the limit; every try is logged, those
// past the deadline without a request.
TEST_F(Operacoes, CorrelacionamentoTemUmPrazoParaTodasAsTentativas) {
    using namespace std::chrono;
    // The text quotes the limit in milliseconds, so it has to match the 1500 set on the transport
    // in the loop.
    const std::string naoIniciada =
        "Tempo total da comunicação com a plataforma (1500 ms) esgotado: tentativa não iniciada";
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        std::string primeira;  // the first try's error
        std::size_t pedidos;   // requests the stand-in saw, at most
    };
    // The prefix in the first error tells where the cut fell. Trickling cuts the token request
    // itself, so one request is seen. With 900 ms per answer the token is in at about 900, and the
    // post, due at 1800, is cut at 1500: two requests, and no authentication prefix.
    const std::vector<Caso> casos = {
        {"goteja no token",
         {"--fault", "trickle"},
         "Autenticação falhou: Tempo total esgotado: o servidor não concluiu a resposta no prazo",
         1},
        // Each answer within the read limit, token and post together beyond the deadline.
        {"lenta",
         {"--fault", "slow", "--fault-delay", "900"},
         "Tempo total esgotado: o servidor não concluiu a resposta no prazo",
         2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.admin("DELETE FROM zanto_mat.integracao_log");
        iniciar(c.opcoes);
        // Set after iniciar, because that replaces eco and with it any limit set earlier.
        eco->Transporte().LimiteSubmissaoMs = 1500;
        ResultSet ds = dados(kCorrelacao);
        const auto inicio = steady_clock::now();
        try {
            eco->EnviaCorrelacionamentoAbateEcotraceMETODO(&ds);
            ADD_FAILURE() << "did not fail";
        } catch (const std::exception& erro) {
            // The caller gets the error of the last try, which was not started; the reason for the
            // first cut is found in the log alone.
            EXPECT_EQ(std::string(erro.what()), naoIniciada);
        }
        const auto decorrido = steady_clock::now() - inicio;
        EXPECT_GE(decorrido, milliseconds(1500));
        // The bounds tell one shared deadline from one per try: three separate limits would need
        // about 4500 ms. The two seconds above 1500 are slack for a busy machine.
        EXPECT_LT(decorrido, milliseconds(3500));
        // An upper bound is enough here: what matters is that tries two and three added no request
        // of their own.
        EXPECT_LE(plataforma->registros().size(), c.pedidos);
        const auto linhas = linhasLog();
        ASSERT_EQ(linhas.size(), 3u);
        EXPECT_EQ(linhas[0].retorno, MontarJSONErro(c.primeira));
        EXPECT_EQ(linhas[1].retorno, MontarJSONErro(naoIniciada));
        EXPECT_EQ(linhas[2].retorno, MontarJSONErro(naoIniciada));
        // The deadline is the submission's only: the next one has its own.
        EXPECT_EQ(eco->Transporte().Prazo, http::Relogio::time_point{});
    }
}

// A confirmation's two requests, and the next confirmation's, go over one connection.
TEST_F(Operacoes, CorrelacoesSeguidasUsamUmaConexao) {
    iniciar();
    // Two rounds of token plus post give the four requests expected below.
    for (int i = 0; i < 2; ++i) {
        ResultSet ds = dados(kCorrelacao);
        EXPECT_TRUE(eco->EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    }
    const auto pedidos = plataforma->registros();
    ASSERT_EQ(pedidos.size(), 4u);
    // The client's local port identifies its TCP connection, so equal ports mean the connection
    // was reused, across the two tries of the loop as well.
    for (const auto& p : pedidos)
        EXPECT_EQ(p.membro("client_port"), pedidos[0].membro("client_port"));
}

// A missing resource: one guard row and no request; the same without a data set.
TEST_F(Operacoes, CorrelacionamentoSemRecursoOuSemDados) {
    // Without its resource the operation returns false instead of throwing, and has no address to
    // send to.
    iniciar({}, {"EnviaCorrelacionamentoAbate"});
    ResultSet ds = dados(kCorrelacao);
    EXPECT_FALSE(eco->EnviaCorrelacionamentoAbateEcotraceMETODO(&ds));
    configurarPlataforma(banco, plataforma->url());
    // A fresh object for the second half, with the full configuration back in place. It gets a
    // database connection because the guard row still has to be written; company and identifier
    // are left out, as no request is made.
    eco = std::make_unique<TFMXEcoTrace>("", 0);
    eco->setSQLConexao(&conexaoPrincipal());
    EXPECT_FALSE(eco->EnviaCorrelacionamentoAbateEcotraceMETODO(nullptr));

    // registros() also lists token requests, so an empty list shows that the guards act before
    // authentication.
    EXPECT_TRUE(plataforma->registros().empty());
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 2u);
    // Both causes log the same text as sent; the reply column is what tells them apart.
    for (const auto& l : linhas) {
        EXPECT_EQ(l.envio, "Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");
        EXPECT_EQ(l.situacao, "Falha na Execução");
    }
    // With no resource found there is no id to log, and the row carries 0.
    EXPECT_EQ(linhas[0].recurso, 0);
    EXPECT_EQ(linhas[0].retorno,
              "{\"msg\":" +
                  json::textoJson("EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado") +
                  ",\"success\":\"false\"}");
    EXPECT_EQ(linhas[0].mensagem, "EnviaCorrelacionamentoAbate , Recurso não encontrado/não cadastrado");
    EXPECT_EQ(linhas[1].retorno,
              "{\"msg\":\"Não foi possível gerar o JSON em EnviaCorrelacionamentoAbateMETODO.\","
              "\"success\":\"false\"}");
}

// Every row of the classification is sent, also after a row that failed all its tries.
TEST_F(Operacoes, ClassificacaoUmEnvioPorLinha) {
    // The path filter spares the token requests, so the three faults are used up by the three
    // tries of row 1 and rows 2 and 3 meet a healthy server.
    iniciar({"--fault", "server-error", "--fault-count", "3", "--fault-path", "/api/"});
    ResultSet ds = dados("SELECT n AS nr_sequencial, 1.5 * n AS peso, '1001-1' AS nr_lote_abate "
                         "FROM generate_series(1, 3) n ORDER BY n");
    // True although row 1 was not delivered: the result does not tell whether all rows arrived,
    // the log does.
    EXPECT_TRUE(eco->EnviaClassificaoAbateEcotraceMETODO(&ds));
    EXPECT_TRUE(ds.eof());
    const auto envios = pedidosDeRecurso(*plataforma);
    ASSERT_EQ(envios.size(), 5u);  // row 1 three times (all failed), rows 2 and 3 once
    EXPECT_NE(envios[0].membro("body").find("\"in_nr_sequencial\":1,"), std::string::npos);
    // Indexes 0 to 2 are the tries of row 1, so index 3 is the first request of row 2. Its weight
    // is 1.5 * 2, sent as the text 3.00 with two decimals.
    EXPECT_NE(envios[3].membro("body").find("\"in_nr_sequencial\":2,"), std::string::npos);
    EXPECT_NE(envios[3].membro("body").find("\"in_peso\":\"3.00\""), std::string::npos);
    EXPECT_NE(envios[4].membro("body").find("\"in_nr_sequencial\":3,"), std::string::npos);
    // Failed and successful tries alike write one row each: 3 + 1 + 1.
    EXPECT_EQ(linhasLog().size(), 5u);
}

// Two schedule rows and three invoices: one array of two objects, each with the three invoices.
TEST_F(Operacoes, EscalaUmArrayComAsNotasEmCadaLinha) {
    iniciar();
    ResultSet escala = dados("SELECT 'OP-' || n AS numero_ordem_producao, DATE '2026-12-15' AS "
                             "data_abate, 'São João' AS propriedade_rural, n AS quantidade "
                             "FROM generate_series(1, 2) n ORDER BY n");
    ResultSet notas = dados("SELECT 'C' || n AS chave_acesso, '00' || n AS "
                            "numero_nota_fiscal_produtor, '1' AS serie "
                            "FROM generate_series(1, 3) n ORDER BY n");
    // The invoices are read once for each schedule row, so the operation has to return to their
    // first row in between; both sets end at the end.
    EXPECT_TRUE(eco->EscalaAbateEcotraceMETODO(&escala, &notas));
    EXPECT_TRUE(escala.eof());
    EXPECT_TRUE(notas.eof());
    const auto envios = pedidosDeRecurso(*plataforma);
    ASSERT_EQ(envios.size(), 1u);
    const std::string corpo = envios[0].membro("body");
    const auto lido = json::LeituraJson::ler(corpo);
    ASSERT_TRUE(lido.ehArray());
    ASSERT_EQ(lido.quantidade(), 2u);
    const std::string notasJson =
        R"([{"chave":"C1","numero":"001","serie":"1"},{"chave":"C2","numero":"002","serie":"1"},)"
        R"({"chave":"C3","numero":"003","serie":"1"}])";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lido.elemento(i).membro("nr_op"), "OP-" + std::to_string(i + 1));
        // membro gives a nested array back as its JSON text, which is why it can be compared with
        // a string.
        EXPECT_EQ(lido.elemento(i).membro("notas_fiscais"), notasJson);
    }
    // The escapes are replaced by their characters before sending.
    EXPECT_NE(corpo.find("\"faz_nome\":\"São João\""), std::string::npos);

    // An empty schedule: the payload-failure row and no request.
    ResultSet vazia = dados("SELECT 1 AS quantidade WHERE false");
    // The invoices still stand at their end from the first call. That does not matter, since an
    // empty schedule stops the operation before sending.
    EXPECT_FALSE(eco->EscalaAbateEcotraceMETODO(&vazia, &notas));
    EXPECT_EQ(pedidosDeRecurso(*plataforma).size(), 1u);
    const auto linhas = linhasLog();
    // Row 0 belongs to the delivered schedule, row 1 to the empty one.
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1].envio, "Problema com a geração do JSON em EscalaAbateEcotraceMETODO");
}

// One GET per weighed side; each barcode received is stored and logged by carcass.
TEST_F(Operacoes, CodigoDeBarrasPorLadoGravadoENoLog) {
    iniciar();
    ResultSet ds = dados("SELECT * FROM zanto_pec.v_codigo_barras_ecotrace "
                         "WHERE id_registro_abate = 201 ORDER BY nr_lado");
    ASSERT_EQ(ds.quantidade(), 2u);
    ds.irPara(1);  // read from the first row all the same
    // Date and sequence are read from the table in one query, joined by a bar, so the expectations
    // do not depend on the seeded values.
    const std::string dia = Query(conexaoPrincipal(),
                                  "SELECT to_char(data_abate, 'YYYY-MM-DD') || '|' || "
                                  "sequencia_abate FROM zanto_pec.registro_abate "
                                  "WHERE id_registro_abate = 201")
                                .abrir()
                                .valor(0)
                                .toString();
    // The date takes characters 0 to 9 and the bar sits at 10, so the sequence begins at 11.
    const std::string data = dia.substr(0, 10), seq = dia.substr(11);
    EXPECT_TRUE(eco->SolicitaCodigoBarrasEcotraceMETODO(&ds));
    EXPECT_TRUE(ds.eof());

    const auto envios = pedidosDeRecurso(*plataforma);
    ASSERT_EQ(envios.size(), 2u);
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 2u);
    for (int lado = 1; lado <= 2; ++lado) {
        // The whole query string is compared, so the parameter order is part of the expectation.
        const std::string consulta = "in_dt_abate=" + data + "&in_nr_sequencial=" + seq +
                                     "&in_nr_lote_abate=1006-1&in_nr_lado=" + std::to_string(lado);
        const auto& envio = envios[lado - 1];
        EXPECT_EQ(envio.membro("method"), "GET");
        EXPECT_EQ(envio.membro("path"), "/api/SolicitaCodigoBarras");
        EXPECT_EQ(envio.membro("query"), consulta);
        const auto& linha = linhas[lado - 1];
        EXPECT_EQ(linha.envio, consulta);
        // This operation logs an identifier built for each side in place of the one set in
        // iniciar.
        EXPECT_EQ(linha.identificador,
                  "Sequência: " + seq + " Banda: " + std::to_string(lado) + " Lote: 1006-1");
        EXPECT_EQ(linha.mensagem, "Código Solicitado com Sucesso");
        EXPECT_EQ(linha.situacao, "Executada");
        EXPECT_EQ(linha.recurso, 72);
    }
    // The order of these columns is the order of the joined text compared below; change both
    // together.
    ResultSet gravados = dados(
        "SELECT id_carcaca_pesagem, to_char(data_abate, 'YYYY-MM-DD'), codigo_barra, sequencial, "
        "numero_lote_abate, tipo_selo, peso_vivo, peso_carcaca, peso_pagadoria, numero_lado "
        "FROM zanto_pec.carcaca_pesagem_ecotrace ORDER BY numero_lado");
    ASSERT_EQ(gravados.quantidade(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        std::string linha;
        for (std::size_t c = 0; c < gravados.colunas().size(); ++c)
            linha += (c ? "|" : "") + gravados.valor(i, c).toString();
        const std::string lado = std::to_string(i + 1);
        // For side 1 the key is 201 followed by 1, and the barcode is 789, the lot, the sequence
        // and the side run together: a sequence of 42 would give 7891006-1421.
        EXPECT_EQ(linha, "201" + lado + "|" + data + "|7891006-1" + seq + lado + "|" + seq +
                             "|1006-1|SISBOV|480.5|260.25|255|" + lado);
    }
}

// The weight operations: the object each sends and where the data set is left.
TEST_F(Operacoes, PesosEnviamOObjetoDaLinhaCerta) {
    iniciar();
    const char* sql = "SELECT DATE '2026-12-15' AS data_abate, n AS sequencia, 2 AS carcaca, "
                      "250.5 AS peso, 'L' || n AS id_lote_ecotrace FROM generate_series(1, 3) n "
                      "ORDER BY n";
    ResultSet ds = dados(sql);
    // Rows count from 0, so this is the row with sequence 2 and lot L2, neither first nor last.
    ds.irPara(1);
    EXPECT_TRUE(eco->AtualizaPesoResgateEcotraceMETODO(&ds));
    EXPECT_EQ(ds.linhaAtual(), 1u);
    EXPECT_TRUE(eco->AtualizaPesoEcotraceMETODO(&ds));
    EXPECT_EQ(ds.linhaAtual(), 1u);
    // The cancellation moves on before it sends: from index 1 it ends on index 2, and the body
    // below carries sequence 3 and lot L3. The two updates before it send the row they stand on.
    EXPECT_TRUE(eco->CancelaPesoEcotraceMETODO(&ds));
    EXPECT_EQ(ds.linhaAtual(), 2u);
    EXPECT_FALSE(eco->AtualizaPesoEcotraceMETODO(nullptr));

    const auto envios = pedidosDeRecurso(*plataforma);
    ASSERT_EQ(envios.size(), 3u);
    EXPECT_EQ(envios[0].membro("path"), "/api/AtualizaPesoResgate");
    EXPECT_EQ(envios[0].membro("body"),
              R"({"in_dt_abate":"2026-12-15","in_nr_sequencial":2,"in_nr_banda":2,)"
              R"("in_peso":"250.50","in_nr_lote_abate":"L2"})");
    EXPECT_EQ(envios[1].membro("path"), "/api/AtualizaPeso");
    EXPECT_EQ(envios[1].membro("body"),
              R"({"in_dt_abate":"2026-12-15","in_nr_sequencial":2,"in_nr_banda":2,)"
              R"("in_peso":"250.50"})");
    EXPECT_EQ(envios[2].membro("path"), "/api/CancelaPeso");
    EXPECT_EQ(envios[2].membro("body"),
              R"({"in_dt_abate":"2026-12-15","in_nr_sequencial":3,"in_nr_banda":2,)"
              R"("in_nr_lote_abate":"L3"})");
    for (const auto& e : envios) EXPECT_EQ(e.membro("method"), "POST");
    const auto linhas = linhasLog();
    // Three delivered operations and the guard row of the call without a data set.
    ASSERT_EQ(linhas.size(), 4u);
    EXPECT_EQ(linhas[3].envio, "Problema com a geração do JSON em AtualizaPesoMETODO");
}

// The dead animal's weight: an empty POST; without a token, the token rows and one more.
TEST_F(Operacoes, CancelaPesoMorto) {
    iniciar();
    EXPECT_TRUE(eco->CancelaPesoMortoEcotraceMETODO());
    auto envios = pedidosDeRecurso(*plataforma);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].membro("method"), "POST");
    EXPECT_EQ(envios[0].membro("path"), "/api/CancelaPesoMorto");
    EXPECT_EQ(envios[0].membro("body"), "");
    // A success leaves no log row here, unlike the other operations in these tests.
    EXPECT_TRUE(linhasLog().empty());

    iniciar({"--fault", "unauthorized"});
    EXPECT_FALSE(eco->CancelaPesoMortoEcotraceMETODO());
    EXPECT_TRUE(pedidosDeRecurso(*plataforma).empty());
    // The three token failures; the closing row carries the last reply, and a refused token
    // request leaves none, so that row is not written.
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 3u);
    for (const auto& l : linhas) {
        EXPECT_EQ(l.envio, "Não foi possível autenticar o serviço. Verifique as credenciais "
                           "cadastradas. ");
        EXPECT_EQ(l.mensagem, "Acesso negado pela plataforma");
        EXPECT_EQ(l.recurso, 75);
    }
}

// The sequence query: a GET through the REST client with the date as year-month-day.
TEST_F(Operacoes, ConsultaSequencial) {
    iniciar();
    // Starts with a text so that the checks show the argument being overwritten on success and
    // emptied on failure.
    std::string retorno = "antes";
    const DateTime dia = *lerIso("2026-12-05 00:00:00");
    // The sequence is passed as text and keeps its leading zeros in the query; the day 5 goes out
    // as 05.
    EXPECT_TRUE(eco->ConsultaSequencialMETODO_IA(dia, "0042", 1, retorno));
    EXPECT_EQ(retorno, R"({"msg":"Recebido: GET /api/ConsultaSequencial","success":true})");
    auto envios = pedidosDeRecurso(*plataforma);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].membro("method"), "GET");
    EXPECT_EQ(envios[0].membro("query"), "sequenceNr=0042&sideNr=1&slaughterDt=2026-12-05");
    EXPECT_EQ(envios[0].membro("token_valid"), "true");
    // The REST path takes its token from another endpoint than the operations above.
    EXPECT_EQ(plataforma->registros()[0].membro("path"), "/auth/get-token");
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].envio, "sequenceNr=0042&sideNr=1&slaughterDt=2026-12-05");
    EXPECT_EQ(linhas[0].recurso, 78);

    iniciar({"--fault", "server-error"});
    EXPECT_FALSE(eco->ConsultaSequencialMETODO_IA(dia, "0042", 1, retorno));
    EXPECT_EQ(retorno, "");
    // The log was not cleared after the first half: one row from the success plus one for each of
    // the three failed tries.
    EXPECT_EQ(linhasLog().size(), 4u);
}

}  // namespace
}  // namespace zanto::teste
