// Connections opened ahead of their requests (http::aquecerConexao): the requests they carry,
// the replies read on them, and what happens when they cannot be used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "PlatformSupport.h"
#include "system/Http.h"
#include "support/SocketOuvinte.h"

namespace zanto {
namespace {

using namespace std::chrono;
using teste::PlataformaSimulada;

// The client ports of the requests the stand-in recorded, once it has recorded `quantos` (a
// request answered late is recorded when its answer goes out).
std::vector<int> portasRegistradas(const PlataformaSimulada& plataforma, std::size_t quantos) {
    const auto fim = steady_clock::now() + seconds(5);
    while (plataforma.registros().size() < quantos && steady_clock::now() < fim)
        std::this_thread::sleep_for(milliseconds(20));
    std::vector<int> portas;
    for (const auto& r : plataforma.registros())
        portas.push_back(std::stoi(r.membro("client_port")));
    return portas;
}

// What a request came to: its status and body, or its failure's text.
struct Desfecho {
    long status = 0;
    std::string corpo;
    std::string erro;
    bool operator==(const Desfecho& o) const {
        return status == o.status && corpo == o.corpo && erro == o.erro;
    }
};

std::ostream& operator<<(std::ostream& saida, const Desfecho& d) {
    return saida << d.status << " [" << d.corpo << "] " << d.erro;
}

Desfecho desfecho(const http::Requisicao& requisicao) {
    Desfecho d;
    try {
        const http::Resposta resposta = http::executar(requisicao);
        d.status = resposta.status;
        d.corpo = resposta.corpo;
    } catch (const http::ErroTransporte& erro) {
        d.erro = erro.what();
    }
    return d;
}

class ConexaoAquecida : public ::testing::Test {
  protected:
    void SetUp() override { http::liberarConexoes(); }
    void TearDown() override { http::liberarConexoes(); }

    // The stand-in over TLS with a certificate for 127.0.0.1, trusted through `certificados`.
    std::vector<std::string> tls() {
        if (certificados.empty()) {
            teste::criarCertificado(pasta.caminho(), "IP:127.0.0.1");
            certificados = pasta.caminho() + "/cert.pem";
        }
        return {"--tls", certificados, pasta.caminho() + "/key.pem"};
    }

    http::Requisicao modelo(const PlataformaSimulada& plataforma) const {
        http::Requisicao m;
        m.url = plataforma.url() + "/";
        m.arquivoCertificados = certificados;
        m.limiteConexaoMs = 20000;  // a slow handshake on a busy machine is not the point
        return m;
    }

    teste::PastaTemporaria pasta;
    std::string certificados;
};

// The requests written on a connection opened ahead are those libcurl writes (the stand-in
// records every header and the body), and all of them go on that one connection.
TEST_F(ConexaoAquecida, PedidosIguaisAosDoCaminhoNormalNumaSoConexao) {
    for (const bool seguro : {false, true}) {
        PlataformaSimulada plataforma(seguro ? tls() : std::vector<std::string>{});
        SCOPED_TRACE(plataforma.url());
        std::vector<http::Requisicao> pedidos(4, modelo(plataforma));
        pedidos[0].metodo = "POST";
        pedidos[0].url += "Ecotrace/Autenticacao";
        pedidos[0].cabecalhos = {{"Cache-Control", "no-cache"},
                                 {"Content-Type", "application/json"}};
        pedidos[0].corpo = R"({"cnpj":"1","email":"a@b","password":"x y"})";
        pedidos[1].metodo = "POST";
        pedidos[1].url += "api/correl";
        pedidos[1].cabecalhos = {{"Content-type", "application/json"}, {"x-access-token", "abc"}};
        pedidos[1].corpo = std::string(3000, 'z');
        pedidos[2].url += "api/sequencial?in_dt_abate=2026-03-04&in_nr_lote_abate=55-3%20%26%201";
        pedidos[2].cabecalhos = {{"Accept", "application/json"}, {"Authorization", "Bearer t"}};
        pedidos[3].metodo = "PUT";
        pedidos[3].url += "api/correl";
        pedidos[3].corpo = "[]";

        std::vector<Desfecho> normais;
        for (const auto& p : pedidos) normais.push_back(desfecho(p));
        http::liberarConexoes();
        http::aquecerConexao(modelo(plataforma));
        const int aquecida = teste::conexaoAquecida(teste::portaDaUrl(plataforma.url()));
        ASSERT_NE(aquecida, -1);
        EXPECT_EQ(plataforma.registros().size(), pedidos.size());  // opening sends nothing
        for (std::size_t i = 0; i < pedidos.size(); ++i)
            EXPECT_EQ(desfecho(pedidos[i]), normais[i]) << i;

        const auto registros = plataforma.registros();
        ASSERT_EQ(registros.size(), 2 * pedidos.size());
        for (std::size_t i = 0; i < pedidos.size(); ++i) {
            const auto& normal = registros[i];
            const auto& aquecido = registros[pedidos.size() + i];
            for (const char* membro : {"method", "path", "query", "headers", "body"})
                EXPECT_EQ(aquecido.membro(membro), normal.membro(membro)) << i << " " << membro;
            EXPECT_EQ(std::stoi(aquecido.membro("client_port")), aquecida) << i;
        }
    }
}

// Replies read on the connection opened ahead come to what they come to on the normal path:
// with a length, in chunks, with "Connection: close", over the size limit, past the deadline,
// silent past the read limit. The connection is kept for the next request unless the reply
// closes it or failed.
TEST_F(ConexaoAquecida, RespostasComoNoCaminhoNormal) {
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        std::size_t tamanhoMaximo = http::kTamanhoMaximoResposta;
        milliseconds prazo{0};  // 0: none
        long limiteLeituraMs = 0;
        Desfecho esperado;
        bool mantida = false;
    };
    const std::string recebido = R"({"msg":"Recebido: POST /api/x","success":true})";
    const std::vector<Caso> casos = {
        {"com o tamanho declarado",
         {"--fault", "not-success"},
         http::kTamanhoMaximoResposta,
         {},
         0,
         {200, R"({"msg":"Registro rejeitado pela plataforma","success":false})", ""},
         true},
        {"em pedaços",
         {"--fault", "chunked"},
         http::kTamanhoMaximoResposta,
         {},
         0,
         {200, recebido, ""},
         true},
        {"Connection: close",
         {"--fault", "close"},
         http::kTamanhoMaximoResposta,
         {},
         0,
         {200, recebido, ""},
         false},
        {"em pedaços além do limite",
         {"--fault", "huge"},
         http::kTamanhoMaximoResposta,
         {},
         0,
         {0, "", "Resposta do servidor maior que 1 MiB"}},
        {"tamanho declarado além do limite",
         {"--fault", "trickle"},
         1000,
         {},
         0,
         {0, "", "Resposta do servidor maior que 1000 bytes"}},
        {"lenta além do prazo",
         {"--fault", "slow", "--fault-delay", "1500"},
         http::kTamanhoMaximoResposta,
         milliseconds(600),
         0,
         {0, "", "Tempo total esgotado: o servidor não concluiu a resposta no prazo"}},
        {"muda além do limite de leitura",
         {"--fault", "hang"},
         http::kTamanhoMaximoResposta,
         {},
         1000,
         {0, "", "Read timed out: o servidor não respondeu em 1000 ms"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<std::string> opcoes = tls();
        opcoes.insert(opcoes.end(), c.opcoes.begin(), c.opcoes.end());
        PlataformaSimulada plataforma(opcoes);
        http::Requisicao pedido = modelo(plataforma);
        pedido.metodo = "POST";
        pedido.url += "api/x";
        pedido.corpo = "{}";
        pedido.tamanhoMaximoResposta = c.tamanhoMaximo;
        pedido.limiteLeituraMs = c.limiteLeituraMs;
        auto comPrazo = [&] {
            http::Requisicao r = pedido;
            if (c.prazo.count() > 0) r.prazo = steady_clock::now() + c.prazo;
            return r;
        };
        EXPECT_EQ(desfecho(comPrazo()), c.esperado) << "normal path";

        http::liberarConexoes();
        http::aquecerConexao(modelo(plataforma));
        const int aquecida = teste::conexaoAquecida(teste::portaDaUrl(plataforma.url()));
        ASSERT_NE(aquecida, -1);
        const auto inicio = steady_clock::now();
        EXPECT_EQ(desfecho(comPrazo()), c.esperado);
        const auto decorrido = steady_clock::now() - inicio;
        std::printf("[tempo] %s: %.2f s\n", c.nome, duration<double>(decorrido).count());
        if (c.prazo.count() > 0) {
            EXPECT_LT(decorrido, c.prazo + seconds(1));
        }
        if (c.limiteLeituraMs > 0) {
            EXPECT_LT(decorrido, milliseconds(c.limiteLeituraMs + 1000));
        }
        auto portas = portasRegistradas(plataforma, 2);
        ASSERT_EQ(portas.size(), 2u);
        EXPECT_EQ(portas[1], aquecida);

        if (!c.esperado.erro.empty()) continue;
        // The next request: on the same connection when it was kept, else on a new one.
        desfecho(pedido);
        portas = portasRegistradas(plataforma, 3);
        ASSERT_EQ(portas.size(), 3u);
        EXPECT_EQ(portas[2] == aquecida, c.mantida);
    }
}

// A connection the server closed while idle (its idle limit) is not written on: the request
// goes the normal way, with the same outcome, on a new connection.
TEST_F(ConexaoAquecida, FechadaPeloServidorOciosaOPedidoVaiNumaNova) {
    std::vector<std::string> opcoes = tls();
    opcoes.insert(opcoes.end(), {"--keep-alive-timeout", "1", "--fault", "not-success"});
    PlataformaSimulada plataforma(opcoes);
    http::aquecerConexao(modelo(plataforma));
    const int aquecida = teste::conexaoAquecida(teste::portaDaUrl(plataforma.url()));
    ASSERT_NE(aquecida, -1);
    std::this_thread::sleep_for(milliseconds(1600));
    http::Requisicao pedido = modelo(plataforma);
    pedido.url += "api/x";
    const Desfecho d = desfecho(pedido);
    EXPECT_EQ(d.status, 200);
    EXPECT_EQ(d.erro, "");
    const auto portas = portasRegistradas(plataforma, 1);
    ASSERT_EQ(portas.size(), 1u);
    EXPECT_NE(portas[0], aquecida);
}

// Opening a connection to a platform that refuses, or accepts and never answers the TLS
// handshake, returns at once; the request afterwards comes to what it would without it.
TEST_F(ConexaoAquecida, PlataformaMortaNaoPrendeQuemAqueceNemMudaODesfecho) {
    // A port nothing listens on, and one where the TCP handshake completes in the kernel and the
    // TLS one never does.
    const teste::SocketOuvinte livre(false), mudo;
    for (const int porta : {livre.porta(), mudo.porta()}) {
        SCOPED_TRACE(porta);
        http::Requisicao pedido;
        pedido.url = "https://127.0.0.1:" + std::to_string(porta) + "/api/x";
        pedido.limiteConexaoMs = 1000;
        pedido.prazo = steady_clock::now() + milliseconds(3500);
        const Desfecho normal = desfecho(pedido);
        EXPECT_NE(normal.erro, "");

        http::liberarConexoes();
        auto inicio = steady_clock::now();
        http::aquecerConexao(pedido);
        EXPECT_LT(steady_clock::now() - inicio, milliseconds(200));
        pedido.prazo = steady_clock::now() + milliseconds(3500);
        inicio = steady_clock::now();
        // The same failure (libcurl's texts name the milliseconds it waited).
        const auto semNumeros = [](std::string texto) {
            texto.erase(std::remove_if(texto.begin(), texto.end(), ::isdigit), texto.end());
            return texto;
        };
        const Desfecho aquecido = desfecho(pedido);
        EXPECT_EQ(aquecido.status, 0);
        EXPECT_EQ(semNumeros(aquecido.erro), semNumeros(normal.erro));
        // At most the opening's connect limit waited for, then the request's own.
        EXPECT_LT(steady_clock::now() - inicio, milliseconds(3500));
    }
}

// A process that ends while a connection is being opened stops it and exits cleanly; so does
// one that closes its connections meanwhile.
TEST(ConexaoAquecidaFimDoProcesso, AberturaEmCursoNaoImpedeASaida) {
    const teste::SocketOuvinte mudo;
    http::Requisicao modelo;
    modelo.url = "https://127.0.0.1:" + std::to_string(mudo.porta()) + "/";
    modelo.limiteConexaoMs = 30000;
    EXPECT_EXIT(
        {
            http::aquecerConexao(modelo);
            std::this_thread::sleep_for(milliseconds(100));
            const auto inicio = steady_clock::now();
            http::liberarConexoes();
            // Well before the 30 s connect limit (loading the trust store, slow under the
            // sanitizers, is the one step that cannot be cut short).
            if (steady_clock::now() - inicio > seconds(3)) std::_Exit(3);
            http::aquecerConexao(modelo);
            std::this_thread::sleep_for(milliseconds(100));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zanto
