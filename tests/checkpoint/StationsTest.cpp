// Another station on the same database: what it commits while this station has an animal on
// screen, its confirmation running at the same time, and the connection lost under the screen.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "checkpoint/DialogueFixture.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "system/DatabaseError.h"

namespace zanto::teste {
namespace {

// Lot 2401 (id 1) at DEMO-STATION with the ear tag of animal #7 and a badge read and every
// other field filled, ready to confirm.
class Estacoes : public Dialogo {
  protected:
    // Lot 2401's hide label goes to LPT1, which prints into nothing here: these tests look at
    // the registrations.
    VariavelAmbiente impressoras{"ZANTO_PRINTER_PORTS", "LPT1=/dev/null"};

    // Failures shown as the screen shows them, and the reconnection pause measured on a clock
    // the test moves.
    std::chrono::steady_clock::time_point agora = std::chrono::steady_clock::now();
    void comoATela() {
        tela.filaLeituras.aoFalhar = [this](const std::exception& erro) {
            if (!tela.relatarFalhaConexao(erro)) throw;
        };
        Global_Library->relogio = [this] { return agora; };
    }
    // A session of the other station, as the server's superuser.
    ConnectionParams outraEstacao(const std::string& banco_ = {}) const {
        const auto& a = AmbienteTeste::atual();
        return {a.host, a.porta, banco_.empty() ? banco.nome() : banco_, "postgres", a.senhaAdmin};
    }
    long long contar(const std::string& onde) const {
        Connection c;
        c.open(outraEstacao());
        Query q(c, "SELECT COUNT(*) AS N FROM zanto_pec.registro_abate WHERE " + onde);
        return std::stoll(q.abrir().campo("N").toString());
    }
    // Ends the station's session from the server side and waits until it is gone.
    void encerrarSessao() const {
        Connection c;
        c.open(outraEstacao());
        const std::string onde = " FROM pg_stat_activity WHERE application_name = "
                                 "'zanto-checkpoint' AND datname = '" + banco.nome() +
                                 "' AND pid <> pg_backend_pid()";
        c.executarDireto("SELECT pg_terminate_backend(pid)" + onde);
        for (int i = 0; i < 200; ++i) {
            if (Query(c, "SELECT COUNT(*) AS N" + onde).abrir().campo("N") == Value(0)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Waits until the station's session waits for a lock another session holds.
    void esperarEstacaoNaTrava() const {
        Connection c;
        c.open(outraEstacao());
        const std::string sql =
            "SELECT COUNT(*) AS N FROM pg_stat_activity WHERE application_name = "
            "'zanto-checkpoint' AND datname = '" + banco.nome() + "' AND wait_event_type = 'Lock'";
        for (int i = 0; i < 500; ++i) {
            if (Query(c, sql).abrir().campo("N") != Value(0)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the station never waited for the other station's lock";
    }
    // The server's farewell can reach the station before its socket is closed (the session has
    // already left pg_stat_activity): wait until the station's connection has seen the end, so
    // that the next action reconnects instead of meeting the closing socket with a statement.
    void esperarFimVistoPelaEstacao() const {
        for (int i = 0; i < 200 && Global_Library->DBXConnection.viva(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string sequenciaDe(const std::string& brinco) const {
        Connection c;
        c.open(outraEstacao());
        Query q(c, "SELECT string_agg(sequencia_abate::text, ',') AS S FROM zanto_pec.registro_abate "
                   "WHERE numero_brinco = :B");
        q.bind("B", brinco);
        return q.abrir().campo("S").toString();
    }
    std::string idDia7() const {
        Connection c;
        c.open(outraEstacao());
        Query q(c, "SELECT id_dia FROM zanto_pec.dia WHERE numero_dia = :N");
        q.bind("N", kBrinco7);
        return q.abrir().campo("ID_DIA").toString();
    }
};

// What the other station committed after this station read the animal.
struct Meanwhile {
    const char* nome;
    const char* outro;  // SQL run by the other station
    const char* mensagem;
    int atalho;
    Cor cor = Cor::Vermelho;
};

class StationsCommittedMeanwhile : public Estacoes,
                                   public ::testing::WithParamInterface<Meanwhile> {};

TEST_P(StationsCommittedMeanwhile, ConfirmationIsRefusedAndRolledBack) {
    const Meanwhile& caso = GetParam();
    banco.admin("UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 1");
    prepararAnimal();
    tela.leituraBrinco.ProcessarLeituraRFID("982000000000077");
    std::string outro = caso.outro;
    const std::string marca = "{DIA}";
    if (const auto p = outro.find(marca); p != std::string::npos) outro.replace(p, marca.size(), idDia7());
    banco.admin(outro);
    const long long antes = contar("TRUE");

    ler("900000");
    std::string esperado = caso.mensagem;
    if (esperado == "cracha") esperado = "Crachá já lido nesta data de abate (" + hoje() + ") !";
    EXPECT_EQ(mensagem(), esperado);
    EXPECT_EQ(corMensagem(), caso.cor);
    EXPECT_EQ(atalhoAtual(), caso.atalho);
    EXPECT_FALSE(confirmaHabilitado());
    EXPECT_EQ(contar("TRUE"), antes);
    EXPECT_EQ(view.linhaTecnica.texto, "");
    // The animal stays on screen.
    EXPECT_EQ(view.texto(Campo::Brinco), kBrinco7);
    EXPECT_EQ(tela.RegistroAbate.numeroBrinco, Value(kBrinco7));
}

INSTANTIATE_TEST_SUITE_P(
    Duplicates, StationsCommittedMeanwhile,
    ::testing::Values(
        Meanwhile{"SameAnimal",
                  "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
                  "codigo_empresa, numero_brinco, id_dia, id_lote_abate, sequencia_abate, "
                  "resultado_classificacao) VALUES (9001, CURRENT_DATE, 1, '0105350001001073', "
                  "{DIA}, 1, 7, 'EX')",
                  "Brinco já foi lido", atalho::F2},
        Meanwhile{"SameBadgeOtherLot",
                  "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
                  "codigo_empresa, numero_brinco, cracha, id_lote_abate, sequencia_abate, "
                  "resultado_classificacao) VALUES (9001, CURRENT_DATE, 2, 'NR', 'C900001', 3, 40, "
                  "'NR')",
                  "cracha", atalho::F4},
        Meanwhile{"SameRfidTag",
                  "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
                  "codigo_empresa, numero_brinco, tag_rfid, id_lote_abate, sequencia_abate, "
                  "resultado_classificacao) VALUES (9001, CURRENT_DATE, 1, 'NR', "
                  "'982000000000077', 1, 7, 'NR')",
                  // Found by the tag check that opens the confirmation, in its own colour.
                  "O Identificador RFID já foi lido neste lote!", atalho::F12, Cor::Branco},
        Meanwhile{"LotFilledUp",
                  "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
                  "codigo_empresa, numero_brinco, id_lote_abate, sequencia_abate, "
                  "resultado_classificacao) "
                  "SELECT 9000 + s, CURRENT_DATE, 1, 'NR', 1, s, 'NR' FROM generate_series(7, 30) s",
                  "Lote Esgotado !", atalho::F2}),
    [](const auto& p) { return std::string(p.param.nome); });

// The other station holds the lot's sequence lock while it confirms (as a confirmation takes it)
// and registers another animal with the next sequence.
struct OutraConfirmacao {
    std::promise<void> travou;
    std::thread fio;

    OutraConfirmacao(const ConnectionParams& params, std::chrono::milliseconds duracao,
                     bool confirmar) {
        auto pronto = travou.get_future();
        fio = std::thread([this, params, duracao, confirmar] {
            try {
                Connection c;
                c.open(params);
                c.iniciarTransacao();
                c.executarDireto("SELECT pg_advisory_xact_lock(15150, hashtext('lote:1'))");
                c.executarDireto(
                    "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
                    "codigo_empresa, numero_brinco, id_lote_abate, sequencia_abate, "
                    "resultado_classificacao) VALUES "
                    "(9100, CURRENT_DATE, 1, '0105350001001095', 1, 7, 'EX')");
                travou.set_value();
                std::this_thread::sleep_for(duracao);
                if (confirmar)
                    c.confirmar();
                else
                    c.desfazer();
            } catch (...) {
                try {
                    travou.set_exception(std::current_exception());
                } catch (...) {
                }
            }
        });
        try {
            pronto.get();  // the other station's failure is the test's
        } catch (...) {
            fio.join();
            throw;
        }
    }
    ~OutraConfirmacao() { fio.join(); }
};

TEST_F(Estacoes, WaitsForTheOtherConfirmationAndTakesTheNextSequence) {
    prepararAnimal();
    {
        OutraConfirmacao outra(outraEstacao(), std::chrono::milliseconds(400), true);
        ler("900000");
    }
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << view.linhaTecnica.texto;
    EXPECT_EQ(contar("id_lote_abate = 1 AND sequencia_abate = 7"), 1);
    EXPECT_EQ(sequenciaDe(kBrinco7), "8");
}

TEST_F(Estacoes, GivesUpAfterTheWaitLimitAndConfirmsLater) {
    prepararAnimal();
    const auto inicio = std::chrono::steady_clock::now();
    {
        OutraConfirmacao outra(outraEstacao(), std::chrono::milliseconds(7000), false);
        ler("900000");
        const auto espera = std::chrono::steady_clock::now() - inicio;
        EXPECT_LT(espera, std::chrono::seconds(7)) << "waited for the other station to finish";
        EXPECT_EQ(mensagem(), "Outra estação está confirmando: CONFIRME novamente!");
        EXPECT_EQ(corMensagem(), Cor::Vermelho);
        EXPECT_NE(view.linhaTecnica.texto.find("Mensagem Técnica: "), std::string::npos);
        EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "'"), 0);
        EXPECT_TRUE(confirmaHabilitado());
    }
    ler("900000");
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << view.linhaTecnica.texto;
    EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "' AND sequencia_abate = 7"), 1);
}

// The station's own session is ended by the server and the server then refuses new sessions
// (a restart, a stopped server): the screen says on its technical line that it has no database,
// keeps lot, date and animal, does not try again before the pause is over, and works again on a
// new connection with the session set-up once the server is back.
TEST_F(Estacoes, ConnectionLostWhileTheServerIsAwayReconnectsAfterAPause) {
    prepararAnimal();
    comoATela();
    ASSERT_EQ(Global_Library->pausaReconexao, std::chrono::seconds(5));

    Connection admin;
    admin.open(outraEstacao("postgres"));
    const auto permitir = [&](bool sim) {
        admin.executarDireto("ALTER DATABASE " + banco.nome() + " ALLOW_CONNECTIONS " +
                             (sim ? "true" : "false"));
    };
    encerrarSessao();
    esperarFimVistoPelaEstacao();
    permitir(false);

    // The reconnection is refused: the technical line says so; the animal stays on screen.
    EXPECT_NO_THROW(ler("F1"));
    const std::string semBanco = view.linhaTecnica.texto;
    EXPECT_EQ(semBanco.rfind("Mensagem Técnica: Sem conexão com o banco de dados: ", 0), 0u)
        << semBanco;
    EXPECT_NE(semBanco.find("not currently accepting connections"), std::string::npos) << semBanco;
    EXPECT_EQ(view.texto(Campo::Brinco), kBrinco7);
    EXPECT_EQ(tela.RegistroAbate.idLoteAbate, Value(1));

    // Within the pause no new try is made, even with the server back: the same text at once.
    permitir(true);
    agora += std::chrono::milliseconds(4900);
    view.linhaTecnica = {};
    ler("F1");
    EXPECT_EQ(view.linhaTecnica.texto, semBanco);
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());

    // After the pause the next action connects again and the animal is confirmed.
    agora += std::chrono::milliseconds(100);
    view.linhaTecnica = {};
    ler("900000");
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << view.linhaTecnica.texto;
    EXPECT_EQ(view.linhaTecnica.texto.find("banco de dados"), std::string::npos)
        << view.linhaTecnica.texto;
    EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "'"), 1);
    // The new session has the role and the company of the session set-up.
    EXPECT_EQ(EmpresaSessao(), 1);
}

// Each failed try starts a new pause; the text stays that of the station without database.
TEST_F(Estacoes, EveryFailedReconnectionStartsAnotherPause) {
    prepararAnimal();
    comoATela();
    Connection admin;
    admin.open(outraEstacao("postgres"));
    encerrarSessao();
    esperarFimVistoPelaEstacao();
    admin.executarDireto("ALTER DATABASE " + banco.nome() + " ALLOW_CONNECTIONS false");

    ler("F1");  // first try, refused
    agora += std::chrono::seconds(5);
    ler("F1");  // second try, refused: a new pause
    admin.executarDireto("ALTER DATABASE " + banco.nome() + " ALLOW_CONNECTIONS true");
    agora += std::chrono::seconds(4);
    view.linhaTecnica = {};
    ler("F1");  // inside the second pause
    EXPECT_EQ(
        view.linhaTecnica.texto.rfind("Mensagem Técnica: Sem conexão com o banco de dados: ", 0),
        0u)
        << view.linhaTecnica.texto;
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
    agora += std::chrono::seconds(1);
    view.linhaTecnica = {};
    ler("F1");
    EXPECT_EQ(view.linhaTecnica.texto, "");
    EXPECT_TRUE(Global_Library->DBXConnection.viva());
}

// The session ends while the confirmation waits inside its transaction: nothing is written,
// the error is on the technical line, and confirming again works on a new connection.
TEST_F(Estacoes, ConnectionLostInsideTheConfirmation) {
    prepararAnimal();
    {
        OutraConfirmacao outra(outraEstacao(), std::chrono::milliseconds(1500), false);
        std::jthread corte([this] {
            esperarEstacaoNaTrava();
            encerrarSessao();
        });
        ler("900000");
    }
    EXPECT_NE(view.linhaTecnica.texto.find("Conexão com o banco de dados perdida"),
              std::string::npos)
        << view.linhaTecnica.texto;
    EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "'"), 0);
    EXPECT_EQ(view.texto(Campo::Brinco), kBrinco7);
    ler("900000");
    EXPECT_EQ(mensagem(), "CONFIRMADO!") << view.linhaTecnica.texto;
    EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "'"), 1);
}

// The confirmation's COMMIT held up at the server (a deferred check that takes its time there, as
// a synchronous standby that does not answer would): the message line says within seconds that
// the station waits for the database, the screen keeps painting, and "CONFIRMADO!" comes only
// with the acknowledged commit. When the outcome is unknown the station connects again, looks
// the registration up and says what it found; confirming again never registers the animal twice.
struct CommitCase {
    const char* nome;
    int demoraS;          // how long the server takes to commit
    int limiteMs;         // the station's bound on the wait
    bool encerrar;        // the session is ended at 3.5 s, during COMMIT
    const char* mensagem; // the message line at the end
    long long registros;  // the animal's registrations right after
};

class StationsCommitThatWaits : public Estacoes, public ::testing::WithParamInterface<CommitCase> {};

TEST_P(StationsCommitThatWaits, SaysItWaitsAndWhatStands) {
    using namespace std::chrono_literals;
    const CommitCase& caso = GetParam();
    banco.admin("CREATE FUNCTION public.demora_commit() RETURNS trigger LANGUAGE plpgsql "
                "AS $$ BEGIN PERFORM pg_sleep(" + std::to_string(caso.demoraS) +
                "); RETURN NULL; END $$; CREATE CONSTRAINT TRIGGER demora AFTER INSERT ON "
                "zanto_pec.registro_abate DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                "FUNCTION public.demora_commit()");
    prepararAnimal();
    conexaoPrincipal().limiteConfirmacao = std::chrono::milliseconds(caso.limiteMs);
    view.mensagensMostradas.clear();
    view.pinturas = 0;
    std::jthread corte([&] {
        if (!caso.encerrar) return;
        std::this_thread::sleep_for(3500ms);
        encerrarSessao();
    });
    const auto inicio = std::chrono::steady_clock::now();
    ler("900000");
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    corte.join();
    EXPECT_EQ(mensagem(), caso.mensagem) << view.linhaTecnica.texto;
    EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "'"), caso.registros);
    // Said within seconds, before anything else on the line (the line is cleared first), and
    // painted all along.
    const auto primeira = std::find_if(view.mensagensMostradas.begin(), view.mensagensMostradas.end(),
                                       [](const std::string& m) { return !m.empty(); });
    ASSERT_NE(primeira, view.mensagensMostradas.end());
    EXPECT_EQ(*primeira, "Aguardando a CONFIRMAÇÃO do banco de dados... 3 s");
    EXPECT_GE(view.pinturas, 20);
    EXPECT_LT(decorrido, std::chrono::seconds(caso.demoraS) + 10s);
    // "CONFIRMADO!" only for the acknowledged commit.
    EXPECT_EQ(std::count(view.mensagensMostradas.begin(), view.mensagensMostradas.end(),
                         std::string("CONFIRMADO!")),
              std::string(caso.mensagem) == "CONFIRMADO!" ? 1 : 0);
    if (caso.registros == 1) return;

    // Whatever the server was still doing ends; confirming again then registers the animal
    // exactly once, or is refused because it stands already.
    banco.admin("DROP TRIGGER demora ON zanto_pec.registro_abate");
    Connection admin;
    admin.open(outraEstacao());
    for (int i = 0; i < 100 && Query(admin, "SELECT COUNT(*) AS N FROM pg_stat_activity "
                                            "WHERE wait_event = 'PgSleep'")
                                       .abrir()
                                       .campo("N") != Value(0);
         ++i)
        std::this_thread::sleep_for(100ms);
    ler("900000");
    EXPECT_TRUE(mensagem() == "CONFIRMADO!" || mensagem() == "Brinco já foi lido")
        << mensagem() << " / " << view.linhaTecnica.texto;
    EXPECT_EQ(contar("numero_brinco = '" + std::string(kBrinco7) + "'"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, StationsCommitThatWaits,
    ::testing::Values(
        CommitCase{"acknowledged after 4 s", 4, 15000, false, "CONFIRMADO!", 1},
        CommitCase{"session ended during COMMIT", 6, 15000, true,
                   "Confirmação sem resposta: o registro NÃO está gravado. CONFIRME novamente!",
                   0},
        CommitCase{"wait given up, the server still at it", 6, 3500, false,
                   "Confirmação sem resposta: o registro está PENDENTE no banco de dados. "
                   "CONFIRME novamente!",
                   0}),
    [](const ::testing::TestParamInfo<CommitCase>& p) {
        return std::string(p.param.encerrar ? "SessionEnded"
                           : p.param.registros ? "Acknowledged"
                                                  : "GivenUp");
    });

}  // namespace
}  // namespace zanto::teste
