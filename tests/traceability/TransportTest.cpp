#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "PlatformSupport.h"
#include "data/GlobalLibrary.h"
#include "support/Connected.h"
#include "traceability/TFMXTransporte.h"

namespace zanto {
namespace {

using teste::PlataformaSimulada;

// The transport bound to the test database, with the platform configured at the stand-in's
// address: resource "Correl" at <url>/api/correl and "ConsultaSequencial" at /api/sequencial.
class Transporte : public teste::Conectado {
  protected:
    // Inserts rows with fixed ids and deletes none, so a second call in the same test must come
    // after a delete from integracao_api.
    void configurar(const std::string& url) {
        teste::configurarPlataforma(
            banco, url,
            {{"Correl", url + "/api/correl"}, {"ConsultaSequencial", "/api/sequencial"}});
        transporte.Acesso = AcessoBanco::porConexao(&Global_Library->DBXConnection);
        transporte.FCodigoEmpresaAutenticacao = 1;
        // The plain client takes a complete address here. The REST tests overwrite it with a path,
        // which is joined to the configured base URL.
        transporte.FServico = url + "/api/correl";
    }

    // The message of the failure the call raises; fails the test when it raises none. No
    // message may hold the platform password or a token.
    template <class F>
    std::string falha(F&& chamada) {
        // Catches what derives from std::exception; anything else leaves the helper and fails the
        // test by itself.
        try {
            chamada();
        } catch (const std::exception& erro) {
            const std::string texto = erro.what();
            EXPECT_EQ(texto.find(teste::kSenhaPlataforma), std::string::npos);
            // Searching for an empty string succeeds at position 0, so without this guard each
            // failure before the first token would be reported as a leak.
            if (!token.empty()) {
                EXPECT_EQ(texto.find(token), std::string::npos);
            }
            return texto;
        }
        // The failure is recorded without stopping the test, and the empty text returned then also
        // misses the caller's expected message.
        ADD_FAILURE() << "no failure";
        return {};
    }

    static std::string ler(const json::LeituraJson& registro, const char* membro) {
        return registro.membro(membro);
    }
    // The headers are recorded as an object inside the line and parsed separately; names are
    // looked up as they were sent, so two spellings of one header can be told apart.
    static json::LeituraJson cabecalhos(const json::LeituraJson& registro) {
        return json::LeituraJson::ler(registro.membro("headers"));
    }

    TFMXTransporte transporte;
    // Kept in the fixture instead of in each test so that falha can search error texts for it. A
    // test has to store its token here for that check to work.
    std::string token;
};

TEST_F(Transporte, TokenEOperacaoComCabecalhosECorposExatos) {
    PlataformaSimulada plataforma;
    configurar(plataforma.url());
    // Set to GET first so that the check after the token request proves a change, not a default.
    transporte.MetodoCliente = TRESTRequestMethod::rmGET;
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(transporte.MetodoCliente, TRESTRequestMethod::rmPOST);  // left by the token request

    // An operation that sets no method after its token sends a POST.
    const std::string payload = "{\"v_nr_lote_abate\":\"55-3\",\"v_nr_sequencial\":101}";
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, payload));
    EXPECT_EQ(transporte.FMSGRetorno, "{\"msg\":\"Recebido: POST /api/correl\",\"success\":true}");

    // For a GET the third argument becomes the query string and the body stays empty, as the
    // recorded request shows; for POST and PUT it is the body.
    transporte.MetodoCliente = TRESTRequestMethod::rmGET;
    // The value holds a blank and an ampersand, which must come out as %20 and %26; a bare
    // ampersand would start another parameter.
    const std::string consulta =
        MontarConsulta({{"in_dt_abate", "2026-03-04"}, {"in_nr_lote_abate", "55-3 & 1"}});
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, consulta));
    transporte.MetodoCliente = TRESTRequestMethod::rmPUT;
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenBearer, token, "[]"));

    const auto registros = plataforma.registros();
    // One token request and three operations; the indexes below follow the order of the calls.
    ASSERT_EQ(registros.size(), 4u);
    const auto& pedidoToken = registros[0];
    EXPECT_EQ(ler(pedidoToken, "method"), "POST");
    EXPECT_EQ(ler(pedidoToken, "path"), "/Ecotrace/Autenticacao");
    // The three asterisks come from the recording, which masks the password and the token headers.
    // That the right values arrived is seen from the 200 here and from token_valid on the
    // operations.
    EXPECT_EQ(
        ler(pedidoToken, "body"),
        "{\"cnpj\":\"12345678000190\",\"email\":\"demo@frigo.example\",\"password\":\"***\"}");
    EXPECT_EQ(ler(pedidoToken, "status"), "200");
    EXPECT_EQ(cabecalhos(pedidoToken).membro("Cache-Control"), "no-cache");
    EXPECT_EQ(cabecalhos(pedidoToken).membro("Content-Type"), "application/json");

    const auto& post = registros[1];
    EXPECT_EQ(ler(post, "method"), "POST");
    EXPECT_EQ(ler(post, "path"), "/api/correl");
    EXPECT_EQ(ler(post, "body"), payload);
    EXPECT_EQ(ler(post, "token_valid"), "true");
    EXPECT_EQ(cabecalhos(post).membro("Cache-Control"), "no-cache");
    EXPECT_EQ(cabecalhos(post).membro("Content-type"), "application/json");  // this spelling
    // The token request spells this header Content-Type and the operation Content-type; this check
    // makes sure the operation does not send both.
    EXPECT_FALSE(cabecalhos(post).temMembro("Content-Type"));
    EXPECT_EQ(cabecalhos(post).membro("x-access-token"), "***");

    const auto& get = registros[2];
    EXPECT_EQ(ler(get, "method"), "GET");
    EXPECT_EQ(ler(get, "query"), "in_dt_abate=2026-03-04&in_nr_lote_abate=55-3%20%26%201");
    EXPECT_EQ(ler(get, "body"), "");
    EXPECT_EQ(ler(get, "token_valid"), "true");

    const auto& put = registros[3];
    EXPECT_EQ(ler(put, "method"), "PUT");
    EXPECT_EQ(ler(put, "body"), "[]");
    // The bearer kind travels in Authorization, the other kind in x-access-token.
    EXPECT_EQ(cabecalhos(put).membro("Authorization"), "***");
    EXPECT_EQ(ler(put, "token_valid"), "true");

    // Nothing recorded holds the password or the token.
    std::stringstream conteudo;
    // Reads the raw file instead of the parsed lines, so that a secret in a member not checked
    // above would show up too.
    conteudo << std::ifstream(plataforma.arquivoRegistro()).rdbuf();
    // A fragment of the password without its quotes: inside JSON the quotes would be escaped, and
    // a search for the whole password could miss it.
    EXPECT_EQ(conteudo.str().find("forte"), std::string::npos);
    EXPECT_EQ(conteudo.str().find(token), std::string::npos);
}

TEST_F(Transporte, RespostaSemSucessoContaComoEntregue) {
    PlataformaSimulada plataforma({"--fault", "not-success", "--fault-path", "/api"});
    configurar(plataforma.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    // Delivery is judged by the HTTP exchange, not by the success member; a caller that needs the
    // platform's verdict has to read FMSGRetorno, which keeps the reply.
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
    EXPECT_EQ(transporte.FMSGRetorno,
              "{\"msg\":\"Registro rejeitado pela plataforma\",\"success\":false}");
}

TEST_F(Transporte, FalhasDoClienteSimplesComOTextoDeCadaCaso) {
    struct Caso {
        std::vector<std::string> opcoes;
        bool escala;
        const char* esperado;
    };
    const std::string prefixo = std::string(kPrefixoEscalaAbate) + "\r";
    // A 401 yields the msg of its JSON reply, a server error the raw HTML page, and a refused
    // connection the fixed socket text. The second case repeats the first with the schedule
    // integration, which puts its own sentence and a carriage return in front.
    const Caso casos[] = {
        {{"--fault", "unauthorized", "--fault-path", "/api"},
         false,
         "Acesso negado pela plataforma"},
        {{"--fault", "unauthorized", "--fault-path", "/api"},
         true,
         "Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, "
         "contacte o Setor de TI!\rAcesso negado pela plataforma"},
        {{"--fault", "server-error", "--fault-path", "/api"},
         false,
         "<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server "
         "Error</h1><p>\"Falha\" no servidor</p></body></html>"},
        {{"--fault", "refuse"}, false, "Socket Error - Servidor não Localizado"},
    };
    for (const auto& caso : casos) {
        PlataformaSimulada plataforma(caso.opcoes);
        banco.admin("DELETE FROM zanto_mat.integracao_api");
        configurar(plataforma.url());
        // The integration kind alone decides about the longer prefix; the request sent is the
        // same.
        transporte.FIntegracao =
            caso.escala ? TIntegracao::tiEscalaAbate : TIntegracao::tiCorrelacionamento;
        // The refuse fault is not limited to a path, so the token request would fail first; a
        // made-up token lets the operation itself meet the fault.
        token = caso.opcoes[1] == "refuse" ? "sem-token"
                                           : transporte.AutenticacaoExceptionEcoTraceMETODO();
        EXPECT_EQ(falha([&] { transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"); }),
                  caso.esperado)
            << caso.opcoes[1];
        // A failed request leaves no reply behind, neither the error body nor the reply of an
        // earlier call.
        EXPECT_EQ(transporte.FMSGRetorno, "");
    }
}

TEST_F(Transporte, FalhasDoPedidoDeToken) {
    struct Caso {
        std::vector<std::string> opcoes;
        const char* esperado;
    };
    const Caso casos[] = {
        {{"--fault", "unauthorized"}, "Acesso negado pela plataforma"},
        {{"--fault", "server-error"},
         "Autenticação falhou: <html><head><title>500 Internal Server Error</title></head><body>"
         "<h1>Internal Server Error</h1><p>\"Falha\" no servidor</p></body></html>"},
        {{"--fault", "refuse"}, "Autenticação falhou: Socket Error - Servidor não Localizado"},
        {{"--cnpj", "99999999000199"}, "Usuário, senha ou CNPJ inválidos"},
    };
    for (const auto& caso : casos) {
        PlataformaSimulada plataforma(caso.opcoes);
        banco.admin("DELETE FROM zanto_mat.integracao_api");
        configurar(plataforma.url());
        EXPECT_EQ(falha([&] { transporte.AutenticacaoExceptionEcoTraceMETODO(); }), caso.esperado)
            << caso.opcoes[1];
    }
}

// A token is put into a request header: one with a line break, a blank, a control character or
// anything beyond ASCII is refused by all three token requests and never sent on.
TEST_F(Transporte, TokenForaDoAsciiVisivelERecusado) {
    // One token for each forbidden kind: line break, blank, tab, DEL (0x7F, just above the visible
    // range) and a two-byte UTF-8 letter.
    const char* tokens[] = {"abc\r\nX-Injetado: 1", "abc def", "abc\tdef", "abc\x7F",
                            "t\xC3\xB6ken"};
    for (const char* invalido : tokens) {
        SCOPED_TRACE(invalido);
        PlataformaSimulada plataforma({"--token", invalido});
        banco.admin("DELETE FROM zanto_mat.integracao_api");
        configurar(plataforma.url());
        EXPECT_EQ(falha([&] { transporte.AutenticacaoExceptionEcoTraceMETODO(); }),
                  "Token recebido da plataforma é inválido");
        EXPECT_EQ(falha([&] { transporte.AutenticacaoExceptionEcoTraceMETODO_IA(); }),
                  "Token recebido da plataforma é inválido");
        // This variant makes three tries and returns an empty token when the server refuses the
        // connection, but an invalid token makes it throw after a single request, as the count of
        // three for all the calls shows.
        EXPECT_EQ(falha([&] { transporte.AutenticacaoEcoTraceMETODO(); }),
                  "Token recebido da plataforma é inválido");
        EXPECT_EQ(plataforma.registros().size(), 3u);  // the three token requests only
    }
    // Every visible ASCII character is taken and sent as it came.
    const std::string valido = "aZ09.-_~!#$%&'*+/=?^`|{}()<>@,;:[]\\\"";
    // The token contains a quote and a backslash, so it also has to survive the JSON escaping of
    // the token reply.
    PlataformaSimulada plataforma({"--token", valido});
    banco.admin("DELETE FROM zanto_mat.integracao_api");
    configurar(plataforma.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    EXPECT_EQ(token, valido);
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
    EXPECT_EQ(ler(plataforma.registros().back(), "token_valid"), "true");
}

TEST_F(Transporte, TokenComTresTentativasRegistraCadaFalha) {
    std::vector<std::pair<std::string, std::string>> linhas;
    // Replaces the database log by a list that is captured by reference, so linhas has to outlive
    // the calls made through transporte.
    transporte.GravarLog = [&](const std::string& enviado, const std::string& retorno) {
        linhas.emplace_back(enviado, retorno);
    };
    {
        PlataformaSimulada plataforma({"--fault", "refuse"});
        configurar(plataforma.url());
        // After three failed tries this variant returns an empty token and does not throw; a
        // caller must test for that before it sends anything.
        EXPECT_EQ(transporte.AutenticacaoEcoTraceMETODO(), "");
    }
    ASSERT_EQ(linhas.size(), 3u);
    for (const auto& [enviado, retorno] : linhas) {
        EXPECT_EQ(enviado, kEnvioFalhaAutenticacao);
        EXPECT_EQ(retorno,
                  "{\"msg\": \"Socket\\u0020Error\\u0020-\\u0020Servidor\\u0020n\\u00E3o\\u0020"
                  "Localizado\", \"success\": false}");
        EXPECT_EQ(json::LeituraJson::ler(retorno).membro("msg"), kSocketErrorServidor);
    }

    // The first try fails with an HTML page, the second gets the token.
    linhas.clear();
    banco.admin("DELETE FROM zanto_mat.integracao_api");
    // A count of 1 uses up the fault on the first token request, so the second try succeeds with
    // one row logged and two requests recorded.
    PlataformaSimulada plataforma({"--fault", "server-error", "--fault-count", "1"});
    configurar(plataforma.url());
    token = transporte.AutenticacaoEcoTraceMETODO();
    EXPECT_FALSE(token.empty());
    ASSERT_EQ(linhas.size(), 1u);
    // The angle brackets of the HTML page are escaped too, so the logged reply contains no literal
    // tag and still parses as JSON.
    EXPECT_NE(linhas[0].second.find("\\u003Chtml\\u003E"), std::string::npos);
    EXPECT_EQ(json::LeituraJson::ler(linhas[0].second).membro("success"), "false");
    EXPECT_EQ(plataforma.registros().size(), 2u);
}

TEST_F(Transporte, ClienteRest) {
    PlataformaSimulada plataforma;
    configurar(plataforma.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO_IA();
    ASSERT_FALSE(token.empty());
    // A path this time: the REST client prepends the base URL from the configuration.
    transporte.FServico = "/api/sequencial";
    const std::string consulta =
        MontarConsulta({{"sequenceNr", "12"}, {"sideNr", "1"}, {"slaughterDt", "2026-03-04"}});
    // The argument order differs from ExecutarRequisicao: the method is passed here and the token
    // comes last, so MetodoCliente plays no part in the call.
    EXPECT_TRUE(transporte.ExecutarRequisicaoREST(kTokenBearer, TRESTRequestMethod::rmGET, consulta,
                                                  token));
    EXPECT_EQ(transporte.FMSGRetorno,
              "{\"msg\":\"Recebido: GET /api/sequencial\",\"success\":true}");
    EXPECT_TRUE(transporte.ExecutarRequisicaoREST(kTokenXAccess, TRESTRequestMethod::rmPOST,
                                                  "{\"a\":1}", token));

    const auto registros = plataforma.registros();
    ASSERT_EQ(registros.size(), 3u);
    EXPECT_EQ(ler(registros[0], "path"), "/auth/get-token");
    // This login sends e-mail and password without the CNPJ that the other token endpoint
    // receives.
    EXPECT_EQ(ler(registros[0], "body"), "{\"email\":\"demo@frigo.example\",\"password\":\"***\"}");
    EXPECT_EQ(ler(registros[1], "method"), "GET");
    EXPECT_EQ(ler(registros[1], "query"), "sequenceNr=12&sideNr=1&slaughterDt=2026-03-04");
    EXPECT_EQ(cabecalhos(registros[1]).membro("Authorization"), "***");
    EXPECT_EQ(ler(registros[1], "token_valid"), "true");
    EXPECT_EQ(ler(registros[2], "body"), "{\"a\":1}");
    EXPECT_EQ(cabecalhos(registros[2]).membro("x-access-token"), "***");
}

TEST_F(Transporte, FalhasDoClienteRest) {
    struct Caso {
        std::vector<std::string> opcoes;
        bool pedidoToken;
        const char* esperado;
    };
    // The REST client is stricter than the plain one's wording suggests: even a 201 counts as a
    // failure. The message falls back to a fixed text when the reply has no body, and the token
    // request then has two blanks before it. The exact strings are compared, blanks included.
    const Caso casos[] = {
        {{"--fault", "created", "--fault-path", "/api"},
         false,
         "O Serviço (/api/sequencial) falhou. Código: 201 Mensagem: Criado"},
        {{"--fault", "unauthorized-empty", "--fault-path", "/api"},
         false,
         "O Serviço (/api/sequencial) falhou. Código: 401 Mensagem: Erro desconhecido"},
        {{"--fault", "unauthorized", "--fault-path", "/api"},
         false,
         "O Serviço (/api/sequencial) falhou. Código: 401 Mensagem: Acesso negado pela plataforma"},
        {{"--fault", "unauthorized-empty"},
         true,
         "Autenticação falhou. Código: 401 Mensagem:  Erro desconhecido"},
        {{"--fault", "unauthorized"},
         true,
         "Autenticação falhou. Código: 401 Mensagem: Acesso negado pela plataforma"},
    };
    for (const auto& caso : casos) {
        PlataformaSimulada plataforma(caso.opcoes);
        banco.admin("DELETE FROM zanto_mat.integracao_api");
        configurar(plataforma.url());
        transporte.FServico = "/api/sequencial";
        // These faults name no path and already stop the token request, so there is no operation
        // to try; the others are limited to /api and let the token through.
        if (caso.pedidoToken) {
            EXPECT_EQ(falha([&] { transporte.AutenticacaoExceptionEcoTraceMETODO_IA(); }),
                      caso.esperado);
            continue;
        }
        token = transporte.AutenticacaoExceptionEcoTraceMETODO_IA();
        EXPECT_EQ(falha([&] {
                      transporte.ExecutarRequisicaoREST(kTokenBearer, TRESTRequestMethod::rmGET,
                                                        "sequenceNr=1", token);
                  }),
                  caso.esperado);
        EXPECT_EQ(transporte.FMSGRetorno, "");
    }
}

TEST_F(Transporte, ServidorQueNaoRespondeEAbandonadoEmUmSegundo) {
    PlataformaSimulada plataforma({"--fault", "hang", "--fault-path", "/api"});
    configurar(plataforma.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    // Started after the token request, so that only the hanging exchange is measured.
    const auto inicio = std::chrono::steady_clock::now();
    const std::string mensagem =
        falha([&] { transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"); });
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    EXPECT_NE(mensagem.find("Read timed out"), std::string::npos) << mensagem;
    // The bounds frame a read limit of one second: not given up before 900 ms, and over by 1500
    // ms, which leaves no room for a second attempt.
    EXPECT_LT(decorrido, std::chrono::milliseconds(1500));
    EXPECT_GE(decorrido, std::chrono::milliseconds(900));

    // An answer that comes within the limit is taken.
    PlataformaSimulada lenta({"--delay", "300"});
    // The second server has its own port, so the transport must be pointed at it; its 300 ms per
    // answer stay well below the limit.
    banco.admin("DELETE FROM zanto_mat.integracao_api");
    configurar(lenta.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
}

// The deadline ends an exchange whatever the server does: one that trickles a byte every 0.4 s
// (never silent for the read limit) or answers slowly, and a request that would start after it.
// The connection of a cut exchange is not reused: the next request to the same server succeeds
// on a new one.
TEST_F(Transporte, PrazoTotalEncerraATrocaEmQualquerCaso) {
    using namespace std::chrono;
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        milliseconds prazo;
        std::string esperado;
        bool seguinte = false;  // a request without deadline follows
    };
    // The faults are chosen so that the read limit cannot fire: a byte every 0.4 s and an answer
    // after 800 ms both stay below one second, and only the deadline ends them. With a deadline of
    // -1 ms the request is refused before it starts, with a different message.
    const std::vector<Caso> casos = {
        {"goteja",
         {"--fault", "trickle", "--fault-path", "/api"},
         milliseconds(1500),
         "Tempo total esgotado: o servidor não concluiu a resposta no prazo"},
        {"lenta abaixo do limite de leitura",
         {"--fault", "slow", "--fault-delay", "800", "--fault-path", "/api"},
         milliseconds(400),
         "Tempo total esgotado: o servidor não concluiu a resposta no prazo"},
        {"prazo já passado",
         {},
         milliseconds(-1),
         "Tempo total esgotado antes do início da requisição"},
        {"cortada, e a seguinte numa conexão nova",
         {"--fault", "slow", "--fault-delay", "800", "--fault-path", "/api", "--fault-count", "1"},
         milliseconds(400),
         "Tempo total esgotado: o servidor não concluiu a resposta no prazo",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.admin("DELETE FROM zanto_mat.integracao_api");
        PlataformaSimulada plataforma(c.opcoes);
        configurar(plataforma.url());
        token = transporte.AutenticacaoExceptionEcoTraceMETODO();
        const auto inicio = steady_clock::now();
        // The deadline is a point in time, not a duration, and is set after the token request,
        // which therefore does not use any of it up.
        transporte.Prazo = inicio + c.prazo;
        EXPECT_EQ(falha([&] { transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"); }),
                  c.esperado);
        const auto decorrido = steady_clock::now() - inicio;
        // Left in place, the old point would already have passed and would make the following
        // request, or the next case's token request, fail at once.
        transporte.Prazo = {};
        // Clamped to zero for the case of -1 ms: elapsed time on a steady clock cannot be
        // negative, so the lower bound means nothing there.
        EXPECT_GE(decorrido, std::max(c.prazo, milliseconds(0)));
        EXPECT_LT(decorrido, c.prazo + seconds(1));
        std::printf("[tempo] %s: %.2f s\n", c.nome, duration<double>(decorrido).count());
        if (!c.seguinte) continue;
        // The single fault was spent on the cut request, so this one is answered normally,
        // provided it does not pick up the connection that still has a late reply on its way.
        EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
        // The token request and the cut one shared a connection; the last one has its own.
        std::set<std::string> portas;
        for (const auto& r : plataforma.registros()) portas.insert(r.membro("client_port"));
        // Three requests from two ports: reusing the cut connection would give 1, and opening one
        // per request would give 3.
        EXPECT_EQ(portas.size(), 2u);
    }
}

// A reply over the size limit is refused: a streamed one as soon as the limit is passed (the
// stand-in would send 100 MiB), one that declares its length before any of its body arrives.
TEST_F(Transporte, RespostaAlemDoLimiteDeTamanhoERecusada) {
    using namespace std::chrono;
    // No length is known in advance here, so the limit has to be applied while the body is being
    // received.
    PlataformaSimulada enorme({"--fault", "huge", "--fault-path", "/api"});
    configurar(enorme.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    auto inicio = steady_clock::now();
    EXPECT_EQ(falha([&] { transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"); }),
              "Resposta do servidor maior que 1 MiB");
    const auto decorrido = steady_clock::now() - inicio;
    // Guards against reading the whole body first and measuring it afterwards.
    EXPECT_LT(decorrido, seconds(3));
    std::printf("[tempo] enorme: %.2f s\n", duration<double>(decorrido).count());
    EXPECT_EQ(transporte.FMSGRetorno, "");

    // The trickled reply declares 1 MiB and sends a byte every 0.4 s.
    PlataformaSimulada goteja({"--fault", "trickle"});
    http::Requisicao requisicao;
    requisicao.url = goteja.url() + "/api/x";
    // Lowered from the default so that the declared 1 MiB exceeds it. The message gives the limit
    // in bytes here, while the default is worded as 1 MiB.
    requisicao.tamanhoMaximoResposta = 1000;
    inicio = steady_clock::now();
    try {
        http::executar(requisicao);
        ADD_FAILURE() << "no failure";
    } catch (const http::ErroTransporte& erro) {
        EXPECT_EQ(std::string(erro.what()), "Resposta do servidor maior que 1000 bytes");
    }
    // At 0.4 s a byte, passing 1000 bytes would take about 400 s, so ending this early means that
    // the declared length alone caused the refusal.
    EXPECT_LT(steady_clock::now() - inicio, milliseconds(1500));
}

// Waits until the server at URL has closed the connections this machine keeps to it: none
// established any more, and one at least half closed by the server (CLOSE_WAIT in /proc/net/tcp).
bool servidorFechouAsConexoes(const std::string& url) {
    // Takes what follows the last colon, so the URL must end with the port and have no path.
    const unsigned porta = std::stoul(url.substr(url.rfind(':') + 1));
    // At most 500 rounds with a pause of 10 ms, about five seconds, before it gives up and returns
    // false.
    for (int tentativa = 0; tentativa < 500; ++tentativa) {
        std::ifstream tabela("/proc/net/tcp");
        std::string linha;
        std::getline(tabela, linha);  // the header
        int abertas = 0, fechadasPeloServidor = 0;
        while (std::getline(tabela, linha)) {
            std::istringstream campos(linha);
            std::string indice, local, remoto, estado;
            campos >> indice >> local >> remoto >> estado;
            // Ports in this table are hexadecimal. Matching the remote column picks the client's
            // end of each connection; the server's own end has the port in the local column.
            if (std::stoul(remoto.substr(remoto.find(':') + 1), nullptr, 16) != porta) continue;
            if (estado == "01") ++abertas;               // ESTABLISHED
            if (estado == "08") ++fechadasPeloServidor;  // CLOSE_WAIT
        }
        // The second condition keeps an empty table from passing: there must have been a
        // connection that the server closed and the client still holds.
        if (abertas == 0 && fechadasPeloServidor > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Requests to one server share one kept-alive connection (the stand-in records the client's
// port of each); a kept connection the server closed while idle is replaced without a failure.
TEST_F(Transporte, ConexaoMantidaEntrePedidos) {
    const auto portas = [](const PlataformaSimulada& p) {
        std::vector<std::string> lista;
        for (const auto& r : p.registros()) lista.push_back(r.membro("client_port"));
        return lista;
    };
    // Plain and TLS (certificate and host name checked on the connection that is kept).
    transporte.LimiteConexaoMs = 20000;  // a slow handshake on a busy machine is not the point
    teste::PastaTemporaria pasta;
    teste::criarCertificado(pasta.caminho(), "IP:127.0.0.1");
    // Lives until the end of the test, because the trusted certificate has to be in the settings
    // for each TLS request of the loop; the earlier value returns when it goes.
    teste::VariavelAmbiente ca("ZANTO_CA_FILE", pasta.caminho() + "/cert.pem");
    for (const auto& opcoes : std::vector<std::vector<std::string>>{
             {}, {"--tls", pasta.caminho() + "/cert.pem", pasta.caminho() + "/key.pem"}}) {
        PlataformaSimulada plataforma(opcoes);
        SCOPED_TRACE(plataforma.url());
        banco.admin("DELETE FROM zanto_mat.integracao_api");
        configurar(plataforma.url());
        // Two rounds of token and operation make four requests, all of them expected from the same
        // port.
        for (int i = 0; i < 2; ++i) {
            token = transporte.AutenticacaoExceptionEcoTraceMETODO();
            EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
        }
        const auto lista = portas(plataforma);
        ASSERT_EQ(lista.size(), 4u);
        for (const auto& porta : lista) EXPECT_EQ(porta, lista[0]);
    }
    // The server drops a connection after one idle second, while the client still keeps it for
    // reuse.
    PlataformaSimulada fechaOciosas({"--keep-alive-timeout", "1"});
    banco.admin("DELETE FROM zanto_mat.integracao_api");
    configurar(fechaOciosas.url());
    token = transporte.AutenticacaoExceptionEcoTraceMETODO();
    // Waits for the close to be visible instead of sleeping for a fixed time. Without it the next
    // request might still use the live connection, and the port check below would fail.
    ASSERT_TRUE(servidorFechouAsConexoes(fechaOciosas.url())) << "the idle connection stayed open";
    EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
    const auto lista = portas(fechaOciosas);
    ASSERT_EQ(lista.size(), 2u);
    // A different port shows that a new connection was opened; that the request succeeded shows
    // that the caller noticed nothing of it.
    EXPECT_NE(lista[0], lista[1]);
}

// A lookup that worked leaves the host's address in the station's file, for a day when the name
// server does not answer.
TEST(EnderecoGuardado, ConsultaBemSucedidaGuardaOEnderecoNoArquivo) {
    teste::PastaTemporaria pasta;
    PlataformaSimulada plataforma;
    std::string url = plataforma.url();
    // A numeric address needs no lookup, so the host becomes a name; 9 is the length of the text
    // being replaced.
    url.replace(url.find("127.0.0.1"), 9, "localhost");
    // Clears what earlier requests left in memory, so that this request has to look the name up.
    http::esquecerEnderecos();
    http::Requisicao requisicao;
    requisicao.url = url + "/api/x";
    requisicao.arquivoEnderecos = pasta.caminho() + "/enderecos";
    // No token is sent, and 401 is the expected answer. Any answer would do, since it shows that
    // the looked-up address was reached.
    EXPECT_EQ(http::executar(requisicao).status, 401);
    std::ifstream arquivo(requisicao.arquivoEnderecos);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    // One line per host: name, blank, address, line break. The port is not part of it.
    EXPECT_EQ(texto.str(), "localhost 127.0.0.1\n");
    // Drops the entry again, so later tests in the same process do not start with a remembered
    // localhost.
    http::esquecerEnderecos();
}

// A process that ends with connections still kept (plain and TLS) closes them on its way out
// without a fault.
TEST(TransporteFimDoProcesso, ConexoesMantidasSaoFechadasNaSaida) {
    teste::PastaTemporaria pasta;
    teste::criarCertificado(pasta.caminho(), "IP:127.0.0.1");
    PlataformaSimulada simples;
    PlataformaSimulada segura(
        {"--tls", pasta.caminho() + "/cert.pem", pasta.caminho() + "/key.pem"});
    EXPECT_EXIT(
        {
            for (const auto* p : {&simples, &segura}) {
                http::Requisicao requisicao;
                requisicao.url = p->url() + "/api/x";
                requisicao.arquivoCertificados = pasta.caminho() + "/cert.pem";
                // Exits with a code of its own and without cleanup, so a failed request is not
                // mistaken for a clean ending.
                if (http::executar(requisicao).status != 401) std::_Exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Transporte, HttpsVerificaCertificadoENomeDoServidor) {
    // The connect limit covers the TLS handshake; this test is about the certificate check, so a
    // busy test machine must not turn a slow handshake into a connect time-out.
    transporte.LimiteConexaoMs = 20000;
    transporte.LimiteLeituraMs = 20000;
    teste::PastaTemporaria confiavel, outroNome;
    teste::criarCertificado(confiavel.caminho(), "IP:127.0.0.1");
    teste::criarCertificado(outroNome.caminho(), "DNS:outro.example");
    const auto tls = [](const teste::PastaTemporaria& pasta) {
        return std::vector<std::string>{"--tls", pasta.caminho() + "/cert.pem",
                                        pasta.caminho() + "/key.pem"};
    };
    {
        PlataformaSimulada plataforma(tls(confiavel));
        // Searching backwards from position 0 can match at the start only, so this is a test for
        // the prefix; it makes sure the server really speaks TLS before the refusals are judged.
        ASSERT_EQ(plataforma.url().rfind("https://127.0.0.1:", 0), 0u);
        configurar(plataforma.url());
        // Not in the system's trust store: refused.
        const std::string semConfianca =
            falha([&] { transporte.AutenticacaoExceptionEcoTraceMETODO(); });
        // Only the beginning of the message is fixed; the reason after it is left open.
        EXPECT_EQ(semConfianca.rfind("Autenticação falhou: Falha na verificação do certificado", 0),
                  0u)
            << semConfianca;
        // Trusted through the installation's certificate file: accepted.
        teste::VariavelAmbiente ca("ZANTO_CA_FILE", confiavel.caminho() + "/cert.pem");
        // Same server and same certificate as in the refusal above; the one change is the trusted
        // file in the settings.
        token = transporte.AutenticacaoExceptionEcoTraceMETODO();
        EXPECT_TRUE(transporte.ExecutarRequisicao(kTokenXAccess, token, "{}"));
    }
    // Trusted, but issued for another host name: refused.
    PlataformaSimulada plataforma(tls(outroNome));
    banco.admin("DELETE FROM zanto_mat.integracao_api");
    configurar(plataforma.url());
    // The certificate is trusted this time, which leaves the name as the sole ground for refusal:
    // it was issued for outro.example and the server is reached as 127.0.0.1.
    teste::VariavelAmbiente ca("ZANTO_CA_FILE", outroNome.caminho() + "/cert.pem");
    const std::string mensagem = falha([&] { transporte.AutenticacaoExceptionEcoTraceMETODO(); });
    EXPECT_EQ(mensagem.rfind("Autenticação falhou: Falha na verificação do certificado", 0), 0u)
        << mensagem;
    // The refusal comes during the handshake, before the login is sent, so the server has no
    // request to record.
    EXPECT_TRUE(plataforma.registros().empty());
}

}  // namespace
}  // namespace zanto
