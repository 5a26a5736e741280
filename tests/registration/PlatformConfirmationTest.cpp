// The confirmation with the traceability platform configured: the correlation is reported
// inside the registration's transaction, and a report that cannot be delivered undoes it all.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "registration/RegistrationFixture.h"
#include "system/Http.h"
#include "traceability/PlataformaFixture.h"

namespace zanto::teste {
namespace {

using Relogio = std::chrono::steady_clock;

// Another station confirming on lot 1 meanwhile: once this station holds the lot's lock (taken
// at the start of its confirmation), it asks for the same lock and notes when it gets it.
class OutraEstacaoNoLote {
  public:
    explicit OutraEstacaoNoLote(const TestDatabase& banco) {
        const auto& a = AmbienteTeste::atual();
        const ConnectionParams params{a.host, a.porta, banco.nome(), "postgres", a.senhaAdmin};
        fio_ = std::thread([this, params] {
            try {
                Connection c;
                c.open(params);
                c.executarDireto("SET lock_timeout = '20s'");
                const char* travado =
                    "SELECT count(*) AS N FROM pg_locks WHERE locktype = 'advisory' AND "
                    "classid = 15151 AND objid = (hashtext('lote:1')::bigint & 4294967295)::oid "
                    "AND granted";
                while (!terminou_) {
                    if (!(Query(c, travado).abrir().campo("N") == Value(0))) {
                        viuTravado_ = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                c.iniciarTransacao();
                c.executarDireto("SELECT pg_advisory_xact_lock(15151, hashtext('lote:1'))");
                obteve_ = Relogio::now();
                c.desfazer();
            } catch (const std::exception& e) {
                erro_ = e.what();
            }
        });
    }
    ~OutraEstacaoNoLote() {
        terminou_ = true;
        if (fio_.joinable()) fio_.join();
    }
    // Called once this station's confirmation is over: when the other station got the lock.
    Relogio::time_point vez() {
        terminou_ = true;
        fio_.join();
        EXPECT_EQ(erro_, "");
        return obteve_;
    }
    bool viuTravado() const { return viuTravado_; }

  private:
    std::thread fio_;
    std::atomic<bool> terminou_{false};
    bool viuTravado_ = false;
    Relogio::time_point obteve_{};
    std::string erro_;
};

class ConfirmacaoComPlataforma : public RegistrationBase {
  protected:
    void SetUp() override {
        RegistrationBase::SetUp();
        regras.plataforma = true;
        regras.etiquetasSimuladas = true;
        regras.Parametros.metodoIdentificaAnimalAbate = Value("E");
    }
    // A fresh screen sending to the platform (at `url` when given, else the one configured
    // already), the label counter at zero, and the pseudo ear tag read with its gender, ready
    // to confirm.
    void pseudoBrincoPronto(const std::string& url = {}) {
        reiniciar();
        regras.plataforma = true;
        regras.etiquetasSimuladas = true;
        regras.etiquetasIdentificacao = 0;
        regras.Parametros.metodoIdentificaAnimalAbate = Value("E");
        if (!url.empty()) configurarPlataforma(banco, url);
        lerSemDia("0105359999999999");
        regras.RegistroAbate.especie.idEspecieGado = Value(1);
    }
    // An animal of lot 1 with its gender, ready to confirm.
    void animalDoLote1() {
        lerDia(10007);
        regras.RegistroAbate.especie.idEspecieGado = Value(1);
    }
    long long registros() { return contar("SELECT count(*) FROM zanto_pec.registro_abate"); }
    long long historicos() { return contar("SELECT count(*) FROM zanto_pec.historico_anomalia"); }
};

TEST_F(ConfirmacaoComPlataforma, EntregueComprometeERegistraNoLog) {
    PlataformaSimulada plataforma;
    configurarPlataforma(banco, plataforma.url());
    animalDoLote1();
    const long long antes = registros();
    regras.Confirmar();

    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
    EXPECT_EQ(registros(), antes + 1);
    EXPECT_EQ(regras.etiquetasIdentificacao, 1);
    const auto envios = pedidosDeRecurso(plataforma);
    ASSERT_EQ(envios.size(), 1u);
    const auto payload = json::LeituraJson::ler(envios[0].membro("body"));
    EXPECT_EQ(payload.membro("v_forn_cpf_cnpj"), "123.456.789-09");
    EXPECT_EQ(payload.membro("v_forn_ie"), "28.345.678-1");
    EXPECT_EQ(payload.membro("v_forn_nfes"), "000101-1, 000102-1");
    EXPECT_EQ(payload.membro("v_nr_lote_abate"), "1001-1");
    EXPECT_EQ(payload.membro("v_nr_sequencial"), "7");
    EXPECT_EQ(payload.membro("v_nr_sequencial_final"), "30");  // lowest 1, 30 head
    EXPECT_EQ(payload.membro("v_nr_escala_abate"), "1");
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, "Executada");
    EXPECT_EQ(linhas[0].identificador, "Lote 1001-1 - Sequêncial 7");
}

// The status line hears what became of the report only once the registration's fate is known:
// delivered and stored, refused by the platform's reply (stored), not sent (stored), failed
// (undone), or delivered and then undone by a failed commit or a failed identification label.
TEST_F(ConfirmacaoComPlataforma, LinhaDeEstadoOuveODesfechoDepoisDoCommit) {
    struct Ouvido {
        std::string evento, texto;
        bool semTransacao;  // raised with no transaction open
    };
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        std::vector<std::string> semRecurso;
        std::function<void()> provocar, desfazer;
        std::string evento, texto;  // texto: the start of the event's text
        bool gravado;
    };
    std::vector<Ouvido> ouvidos;
    auto ouvir = [&](const char* evento) {
        return [&, evento](const std::string& texto) {
            ouvidos.push_back({evento, texto, !conexaoPrincipal().emTransacao()});
        };
    };
    regras.eventos.aoEntregarPlataforma = [&](long long ms) {
        ouvidos.push_back({"entregue", std::to_string(ms), !conexaoPrincipal().emTransacao()});
    };
    regras.eventos.aoFalharPlataforma = ouvir("falhou");
    regras.eventos.aoRecusarPlataforma = ouvir("recusado");
    regras.eventos.aoNaoEnviarPlataforma = ouvir("não enviado");
    regras.eventos.aoDesfazerAposEntrega = ouvir("desfeito");
    const auto nada = [] {};
    const std::vector<Caso> casos = {
        {"entregue", {"--delay", "120"}, {}, nada, nada, "entregue", "", true},
        {"success false", {"--fault", "not-success", "--fault-path", "/api"}, {}, nada, nada,
         "recusado", "Registro rejeitado pela plataforma", true},
        {"sem recurso", {}, {"EnviaCorrelacionamentoAbate"}, nada, nada, "não enviado", "", true},
        {"fora do ar", {"--fault", "refuse"}, {}, nada, nada, "falhou",
         "Autenticação falhou: Socket Error - Servidor não Localizado", false},
        {"commit recusado",
         {},
         {},
         [&] {
             banco.admin(R"(
                 CREATE FUNCTION zanto_teste_recusa() RETURNS trigger LANGUAGE plpgsql AS
                 $$ BEGIN RAISE EXCEPTION 'recusado no commit'; END $$;
                 CREATE CONSTRAINT TRIGGER recusa_no_commit AFTER INSERT
                     ON zanto_pec.registro_abate DEFERRABLE INITIALLY DEFERRED
                     FOR EACH ROW EXECUTE FUNCTION zanto_teste_recusa())");
         },
         [&] {
             banco.admin("DROP TRIGGER recusa_no_commit ON zanto_pec.registro_abate; "
                         "DROP FUNCTION zanto_teste_recusa()");
         },
         "desfeito", "recusado no commit", false},
        {"etiqueta de identificação falha", {}, {},
         [&] { regras.falhaIdentificacao = "Impressora fora de linha"; },
         [&] { regras.falhaIdentificacao.clear(); }, "desfeito", "Impressora fora de linha",
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PlataformaSimulada plataforma(c.opcoes);
        configurarPlataforma(banco, plataforma.url(), c.semRecurso);
        pseudoBrincoPronto();
        ouvidos.clear();
        const long long antes = registros();
        c.provocar();
        regras.Confirmar();
        c.desfazer();

        ASSERT_EQ(ouvidos.size(), 1u);
        EXPECT_EQ(ouvidos[0].evento, c.evento);
        EXPECT_EQ(ouvidos[0].texto.rfind(c.texto, 0), 0u) << ouvidos[0].texto;
        // A failed report is told as the rollback starts; every other outcome once the
        // registration's fate is sealed.
        if (c.evento != "falhou") {
            EXPECT_TRUE(ouvidos[0].semTransacao);
        }
        EXPECT_EQ(registros(), antes + (c.gravado ? 1 : 0));
        EXPECT_EQ(view.linhaMensagem.texto == "CONFIRMADO!", c.gravado) << view.linhaMensagem.texto;
        if (c.evento == "entregue") {
            EXPECT_GE(std::stoll(ouvidos[0].texto), 120);  // token and report, 120 ms each
        }
        banco.admin("DELETE FROM zanto_mat.integracao_log");
        // The next case registers the same pseudo ear tag again.
        if (c.gravado)
            banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                        regras.RegistroAbate.idRegistroAbate.toString());
    }
}

// The resource not configured: logged once, and the registration stands.
TEST_F(ConfirmacaoComPlataforma, SemRecursoORegistroFica) {
    PlataformaSimulada plataforma;
    configurarPlataforma(banco, plataforma.url(), {"EnviaCorrelacionamentoAbate"});
    animalDoLote1();
    const long long antes = registros();
    regras.Confirmar();
    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
    EXPECT_EQ(registros(), antes + 1);
    EXPECT_TRUE(plataforma.registros().empty());
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].envio, "Problema com a geração do JSON em EnviaCorrelacionamentoAbateMETODO");
}

// A platform that cannot take the report: the registration, its history and the log rows of
// the tries are all undone, the operator sees both lines, no label prints, and the next
// attempt takes a new id.
TEST_F(ConfirmacaoComPlataforma, FalhaDesfazTudo) {
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        std::string tecnica;  // expected start of the technical line
    };
    const std::vector<Caso> casos = {
        {"fora do ar", {"--fault", "refuse"},
         "Mensagem Técnica: Autenticação falhou: Socket Error - Servidor não Localizado"},
        {"401", {"--fault", "unauthorized"}, "Mensagem Técnica: Acesso negado pela plataforma"},
        {"500 com HTML", {"--fault", "server-error"},
         "Mensagem Técnica: Autenticação falhou: <html><head><title>500 Internal Server Error"},
        {"travada", {"--fault", "hang"}, "Mensagem Técnica: Autenticação falhou: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PlataformaSimulada plataforma(c.opcoes);
        // The pseudo ear tag writes history rows too.
        pseudoBrincoPronto(plataforma.url());
        const long long antes = registros(), historicoAntes = historicos();
        regras.Confirmar();

        EXPECT_EQ(registros(), antes);
        EXPECT_EQ(historicos(), historicoAntes);
        EXPECT_TRUE(linhasLog().empty());
        EXPECT_FALSE(conexaoPrincipal().emTransacao());
        EXPECT_EQ(view.linhaMensagem.texto, "Falha na Integração Ecotrace - Correlacionamento");
        EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
        EXPECT_EQ(view.linhaTecnica.texto.rfind(c.tecnica, 0), 0u) << view.linhaTecnica.texto;
        EXPECT_EQ(regras.operacaoTela.atalhoAcionado, 123);
        EXPECT_EQ(regras.etiquetasIdentificacao, 0);
        const double primeiro = regras.RegistroAbate.idRegistroAbate.toDouble();

        // Back up, the next attempt registers with a new id.
        PlataformaSimulada boa;
        configurarPlataforma(banco, boa.url());
        regras.Confirmar();
        EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
        EXPECT_EQ(regras.RegistroAbate.idRegistroAbate.toDouble(), primeiro + 1);
        EXPECT_EQ(registros(), antes + 1);
        EXPECT_EQ(regras.etiquetasIdentificacao, 1);
        banco.admin("DELETE FROM zanto_mat.integracao_log");
        // The next case registers the same pseudo ear tag again.
        banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                    regras.RegistroAbate.idRegistroAbate.toString());
    }
}

// The platform's connection opened once the ear tag is accepted carries the confirmation's
// requests (token and report: the confirmation opens none). One the platform closed while idle,
// or a platform that cannot be reached, changes nothing: opening returns at once, shows nothing,
// and the confirmation ends as it would without it.
TEST_F(ConfirmacaoComPlataforma, ConexaoAbertaAoAceitarOBrinco) {
    using namespace std::chrono;
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        milliseconds ocioso;  // the station idle between the ear tag and F12
        bool naAquecida;      // the requests went on the connection opened ahead
        std::string mensagem;
    };
    const std::vector<Caso> casos = {
        {"aberta", {}, milliseconds(0), true, "CONFIRMADO!"},
        {"fechada pela plataforma, ociosa", {"--keep-alive-timeout", "1"}, milliseconds(1600),
         false, "CONFIRMADO!"},
        {"plataforma fora do ar", {"--fault", "refuse"}, milliseconds(0), false,
         "Falha na Integração Ecotrace - Correlacionamento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        http::liberarConexoes();
        PlataformaSimulada plataforma(c.opcoes);
        pseudoBrincoPronto(plataforma.url());
        const auto mensagem = view.linhaMensagem.texto, tecnica = view.linhaTecnica.texto;
        const auto inicio = Relogio::now();
        regras.AquecerPlataforma();
        EXPECT_LT(Relogio::now() - inicio, milliseconds(300));
        EXPECT_EQ(view.linhaMensagem.texto, mensagem);
        EXPECT_EQ(view.linhaTecnica.texto, tecnica);
        const bool confirma = c.mensagem == "CONFIRMADO!";
        const int aquecida = confirma ? conexaoAquecida(portaDaUrl(plataforma.url())) : -1;
        std::this_thread::sleep_for(c.ocioso);
        const long long antes = registros();
        regras.Confirmar();

        EXPECT_EQ(view.linhaMensagem.texto, c.mensagem);
        EXPECT_EQ(registros(), antes + (confirma ? 1 : 0));
        if (!confirma) continue;
        ASSERT_NE(aquecida, -1);
        const auto pedidos = plataforma.registros();
        ASSERT_EQ(pedidos.size(), 2u);  // token and report
        for (const auto& pedido : pedidos)
            EXPECT_EQ(std::stoi(pedido.membro("client_port")) == aquecida, c.naAquecida);
        // The next case registers the same pseudo ear tag again.
        banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                    regras.RegistroAbate.idRegistroAbate.toString());
    }
    http::liberarConexoes();
}

// A platform that trickles its reply, sends a huge one, never answers or answers too slowly:
// the screen is given back with the failure lines within the submission's bound, nothing is
// written, and another station waiting for the same lot gets its turn within that bound too.
TEST_F(ConfirmacaoComPlataforma, PlataformaLentaOuEnormeNaoPrendeTelaNemLote) {
    using namespace std::chrono;
    struct Caso {
        const char* nome;
        std::vector<std::string> opcoes;
        std::string tecnica;  // expected start of the technical line
        bool longa;           // long enough for the other station to see the lock held
    };
    const std::vector<Caso> casos = {
        {"goteja",
         {"--fault", "trickle"},
         "Mensagem Técnica: Tempo total da comunicação com a plataforma (3500 ms) esgotado",
         true},
        {"enorme",
         {"--fault", "huge"},
         "Mensagem Técnica: Autenticação falhou: Resposta do servidor maior que 1 MiB",
         false},
        {"travada", {"--fault", "hang"}, "Mensagem Técnica: Autenticação falhou: ", true},
        {"lenta além do prazo",
         {"--fault", "slow", "--fault-delay", "5000"},
         "Mensagem Técnica: Autenticação falhou: ",
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        PlataformaSimulada plataforma(c.opcoes);
        pseudoBrincoPronto(plataforma.url());
        const long long antes = registros(), historicoAntes = historicos();

        OutraEstacaoNoLote outra(banco);
        const auto inicio = Relogio::now();
        regras.Confirmar();
        const auto tela = Relogio::now() - inicio;
        const auto lote = outra.vez() - inicio;
        std::printf("[tempo] %s: tela %.2f s, outra estação %.2f s\n", c.nome,
                    duration<double>(tela).count(), duration<double>(lote).count());

        // The submission's bound (3.5 s), and what the sanitizers add to the statements around it.
        EXPECT_LT(tela, milliseconds(4300));
        EXPECT_LT(lote, milliseconds(4300));
        if (c.longa) {
            EXPECT_TRUE(outra.viuTravado());
        }
        EXPECT_EQ(view.linhaMensagem.texto, "Falha na Integração Ecotrace - Correlacionamento");
        EXPECT_EQ(view.linhaTecnica.texto.rfind(c.tecnica, 0), 0u) << view.linhaTecnica.texto;
        EXPECT_EQ(registros(), antes);
        EXPECT_EQ(historicos(), historicoAntes);
        EXPECT_TRUE(linhasLog().empty());
        EXPECT_FALSE(conexaoPrincipal().emTransacao());
        EXPECT_EQ(regras.etiquetasIdentificacao, 0);
    }
}

// The plant's name server reads queries and never answers (run by check_dead_name_server.sh in
// a mount namespace of its own; skipped elsewhere). The first confirmation, with no address of
// the platform's host known, fails within the submission's bound instead of the resolver's
// 10-30 s; with the address kept in the station's file the next one is delivered over TLS (the
// host name still checked) and says so on the technical line; the one after that is taken at
// once, without waiting for the name server again.
TEST_F(ConfirmacaoComPlataforma, ServidorDeNomesMortoUsaOEnderecoGuardado) {
    using namespace std::chrono;
    if (!std::getenv("ZANTO_TEST_NOME_MORTO"))
        GTEST_SKIP() << "needs the dead name server of check_dead_name_server.sh";
    PastaTemporaria pasta;
    criarCertificado(pasta.caminho(), "DNS:plataforma.teste");
    VariavelAmbiente ca("ZANTO_CA_FILE", pasta.caminho() + "/cert.pem");
    VariavelAmbiente trabalho("ZANTO_WORK_FOLDER", pasta.caminho() + "/trabalho");
    PlataformaSimulada plataforma(
        {"--tls", pasta.caminho() + "/cert.pem", pasta.caminho() + "/key.pem"});
    std::string url = plataforma.url();
    url.replace(url.find("127.0.0.1"), 9, "plataforma.teste");
    http::liberarConexoes();
    http::esquecerEnderecos();

    auto confirmar = [&](const char* quando) {
        pseudoBrincoPronto(url);
        const auto inicio = Relogio::now();
        regras.Confirmar();
        const auto decorrido = Relogio::now() - inicio;
        std::printf("[tempo] %s: %.2f s\n", quando, duration<double>(decorrido).count());
        return decorrido;
    };
    // The submission's bound (3.5 s) and what the sanitizers add to the steps around it.
    const auto limite = milliseconds(4300);
    EXPECT_LT(confirmar("sem endereço guardado"), limite);
    EXPECT_EQ(view.linhaMensagem.texto, "Falha na Integração Ecotrace - Correlacionamento");
    EXPECT_EQ(view.linhaTecnica.texto,
              "Mensagem Técnica: Autenticação falhou: Socket Error - Servidor não Localizado");
    EXPECT_TRUE(pedidosDeRecurso(plataforma).empty());

    // The address a former run of the station learnt.
    {
        std::ofstream arquivo(pasta.caminho() + "/trabalho/enderecos-plataforma");
        arquivo << "plataforma.teste 127.0.0.1\n";
    }
    http::esquecerEnderecos();
    EXPECT_LT(confirmar("endereço do arquivo"), limite);
    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!") << view.linhaTecnica.texto;
    EXPECT_EQ(view.linhaTecnica.texto,
              "Mensagem Técnica: O servidor de nomes não respondeu por plataforma.teste; usado o "
              "último endereço conhecido (127.0.0.1)");
    banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                regras.RegistroAbate.idRegistroAbate.toString());

    // Well below the lookup's own limit (1 s): the name server is not asked again.
    EXPECT_LT(confirmar("logo depois"), milliseconds(900));
    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!") << view.linhaTecnica.texto;
    EXPECT_EQ(pedidosDeRecurso(plataforma).size(), 2u);
    http::liberarConexoes();
    http::esquecerEnderecos();
}

// The payload of a lot of 20 head whose first registered sequence is 101, and of a lot whose
// purchase order has no owner (the query has no row: the empty row is sent).
TEST_F(ConfirmacaoComPlataforma, SequencialFinalELoteSemDados) {
    PlataformaSimulada plataforma;
    configurarPlataforma(banco, plataforma.url());
    banco.admin(R"(
        INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa,
               numero_brinco, id_lote_abate, sequencia_abate, resultado_classificacao, id_especie)
        VALUES (900001, CURRENT_DATE, 1, 'NR', 4, 101, 'NR', 2),
               (900002, CURRENT_DATE, 1, 'NR', 4, 102, 'NR', 2))");
    selecionarLote(4);
    lerSemDia("0105359999999999");
    regras.RegistroAbate.especie.idEspecieGado = Value(2);
    regras.sequencia = 103;
    regras.Confirmar();
    ASSERT_EQ(view.linhaMensagem.texto, "CONFIRMADO!") << view.linhaTecnica.texto;

    reiniciar();
    regras.plataforma = true;
    regras.etiquetasSimuladas = true;
    selecionarLote(2);
    lerSemDia("0105359999999998");
    regras.RegistroAbate.especie.idEspecieGado = Value(2);
    regras.Confirmar();
    ASSERT_EQ(view.linhaMensagem.texto, "CONFIRMADO!") << view.linhaTecnica.texto;

    const auto envios = pedidosDeRecurso(plataforma);
    ASSERT_EQ(envios.size(), 2u);
    const auto lote4 = json::LeituraJson::ler(envios[0].membro("body"));
    EXPECT_EQ(lote4.membro("v_nr_sequencial"), "103");
    EXPECT_EQ(lote4.membro("v_nr_sequencial_final"), "120");
    EXPECT_EQ(lote4.membro("v_nr_lote_abate"), "1004-4");
    EXPECT_EQ(envios[1].membro("body"),
              R"({"v_dt_abate":null,"v_forn_cpf_cnpj":"","v_forn_ie":"","v_forn_nfes":"",)"
              R"("v_nr_lote_abate":"","v_nr_sequencial":0,"v_nr_sequencial_final":0,)"
              R"("v_nr_escala_abate":0})");
    const auto linhas = linhasLog();
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].identificador, "Lote 1004-4 - Sequêncial 103");
    EXPECT_EQ(linhas[1].identificador, "Lote  - Sequêncial 0");
}

// A database error inside the platform step (the resource table refused to the station, a lock
// held too long on it) aborts the transaction on the server: the confirmation fails with both
// lines on the screen, stores nothing, and succeeds once the database is back to normal.
TEST_F(ConfirmacaoComPlataforma, ErroDeBancoNaPlataformaFalhaAConfirmacao) {
    struct Caso {
        const char* nome;
        std::function<void()> provocar, desfazer;
        std::string tecnica;
    };
    const auto& ambiente = AmbienteTeste::atual();
    Connection bloqueio;
    const std::vector<Caso> casos = {
        {"sem permissão",
         [&] { banco.admin("REVOKE SELECT ON zanto_mat.integracao_recurso FROM zanto_user"); },
         [&] { banco.admin("GRANT SELECT ON zanto_mat.integracao_recurso TO zanto_user"); },
         "Mensagem Técnica: permission denied for table integracao_recurso"},
        {"tabela bloqueada",
         [&] {
             bloqueio.open(
                 {ambiente.host, ambiente.porta, banco.nome(), "postgres", ambiente.senhaAdmin});
             bloqueio.iniciarTransacao();
             bloqueio.executarDireto(
                 "LOCK TABLE zanto_mat.integracao_recurso IN ACCESS EXCLUSIVE MODE");
             conexaoPrincipal().executarDireto("SET lock_timeout = '200ms'");
         },
         [&] {
             bloqueio.desfazer();
             bloqueio.close();
             conexaoPrincipal().executarDireto("RESET lock_timeout");
         },
         "Mensagem Técnica: canceling statement due to lock timeout"},
    };
    PlataformaSimulada plataforma;
    configurarPlataforma(banco, plataforma.url());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        pseudoBrincoPronto();
        const long long antes = registros(), historicoAntes = historicos();
        const std::size_t enviosAntes = pedidosDeRecurso(plataforma).size();
        c.provocar();
        regras.Confirmar();
        c.desfazer();

        EXPECT_NE(view.linhaMensagem.texto, "CONFIRMADO!");
        EXPECT_EQ(view.linhaMensagem.texto, "Falha na Integração Ecotrace - Correlacionamento");
        EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
        EXPECT_EQ(view.linhaTecnica.texto, c.tecnica);
        EXPECT_EQ(regras.operacaoTela.atalhoAcionado, 123);
        EXPECT_EQ(regras.etiquetasIdentificacao, 0);
        EXPECT_FALSE(conexaoPrincipal().emTransacao());
        EXPECT_EQ(registros(), antes);
        EXPECT_EQ(historicos(), historicoAntes);
        EXPECT_TRUE(linhasLog().empty());
        EXPECT_EQ(pedidosDeRecurso(plataforma).size(), enviosAntes);

        regras.Confirmar();
        EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!") << view.linhaTecnica.texto;
        EXPECT_EQ(registros(), antes + 1);
        banco.admin("DELETE FROM zanto_mat.integracao_log");
        banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                    regras.RegistroAbate.idRegistroAbate.toString());
    }
}

}  // namespace
}  // namespace zanto::teste
