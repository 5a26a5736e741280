// A database connection over TCP whose network silently goes away: the statement fails with a
// database error within seconds instead of holding the screen for good.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/Query.h"
#include "support/TestDatabase.h"

namespace zanto::teste {
namespace {

// The test server reached over TCP through a relay that runs in a network namespace of its own,
// joined to this one by a veth pair. Pulling the link drops every packet without an answer, as a
// cut cable or a dead switch does (no reset reaches the client).
class RedeCortavel {
  public:
    explicit RedeCortavel(const AmbienteTeste& ambiente) {
        // Namespaces left by a run that was killed (their process is gone) go first.
        shell("for ns in $(ip netns list | sed -n 's/^zcut\\([0-9]*\\).*/\\1/p'); do "
              "[ -d /proc/$ns ] || { ip netns pids zcut$ns | xargs -r kill -9; "
              "ip netns del zcut$ns; ip link del zc${ns}a 2>/dev/null; }; done");
        const std::string id = std::to_string(getpid());
        ns_ = "zcut" + id;
        fora_ = "zc" + id + "a";
        dentro_ = "zc" + id + "b";
        const std::string rede = "10.231." + std::to_string(getpid() % 200 + 20) + ".";
        endereco_ = rede + "2";
        ok_ = shell("ip netns add " + ns_ + " && ip link add " + fora_ + " type veth peer name " +
                    dentro_ + " && ip link set " + dentro_ + " netns " + ns_ + " && ip addr add " +
                    rede + "1/30 dev " + fora_ + " && ip link set " + fora_ + " up && " +
                    noNs("ip addr add " + rede + "2/30 dev " + dentro_) + " && " +
                    noNs("ip link set " + dentro_ + " up"));
        if (!ok_) return;
        relay_ = fork();
        if (relay_ == 0) {
            const std::string escuta = "TCP-LISTEN:6432,bind=" + endereco_ + ",reuseaddr,fork";
            const std::string servidor = "UNIX-CONNECT:" + ambiente.host + "/.s.PGSQL." +
                                         (ambiente.porta.empty() ? "5432" : ambiente.porta);
            execlp("ip", "ip", "netns", "exec", ns_.c_str(), "socat", escuta.c_str(),
                   servidor.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ok_ = relay_ > 0;
    }
    ~RedeCortavel() {
        // The relay and the copies it forked for each connection, then the namespace and its link.
        shell("ip netns pids " + ns_ + " 2>/dev/null | xargs -r kill -9");
        if (relay_ > 0) waitpid(relay_, nullptr, 0);
        shell("ip netns del " + ns_ + " 2>/dev/null; ip link del " + fora_ + " 2>/dev/null");
    }
    RedeCortavel(const RedeCortavel&) = delete;
    RedeCortavel& operator=(const RedeCortavel&) = delete;

    bool pronta() const { return ok_; }
    const std::string& endereco() const { return endereco_; }
    void cortar() const { shell(noNs("ip link set " + dentro_ + " down")); }

  private:
    std::string noNs(const std::string& comando) const {
        return "ip netns exec " + ns_ + " " + comando;
    }
    static bool shell(const std::string& comando) { return std::system(comando.c_str()) == 0; }

    std::string ns_, fora_, dentro_, endereco_;
    pid_t relay_ = -1;
    bool ok_ = false;
};

// Opens the connection through the relay, waiting for it to listen.
bool abrirPelaRede(Connection& conexao, ConnectionParams params, const std::string& endereco) {
    params.host = endereco;
    params.port = "6432";
    for (int tentativa = 0; tentativa < 50; ++tentativa) {
        try {
            conexao.open(params);
            return true;
        } catch (const DatabaseError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return false;
}

// Waits until the server runs the statement in a session of the test login.
bool emExecucao(const TestDatabase& banco, const std::string& sql) {
    Connection conexao;
    conexao.open(banco.parametrosLogin());
    for (int tentativa = 0; tentativa < 500; ++tentativa) {
        Query q(conexao,
                "SELECT COUNT(*) AS N FROM pg_stat_activity WHERE state = 'active' AND query = :Q");
        q.bind("Q", sql);
        if (q.abrir().campo("N") != Value(0)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ConexaoCortada, ComandoFalhaEmVezDeEsperarParaSempre) {
    struct Caso {
        const char* nome;
        const char* sql;
        bool cortarDurante;  // false: the link is pulled before the statement is sent
    } casos[] = {
        // The statement's bytes are never acknowledged.
        {"cut before the statement", "SELECT 1", false},
        // The statement got through; its answer never comes back.
        {"cut while the server works", "SELECT pg_sleep(2)", true},
    };
    TestDatabase banco;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RedeCortavel rede(AmbienteTeste::atual());
        ASSERT_TRUE(rede.pronta()) << "network namespace set-up failed (needs root and iproute2)";
        Connection conexao;
        ASSERT_TRUE(abrirPelaRede(conexao, banco.parametrosLogin(), rede.endereco()));
        conexao.executarDireto("SELECT 1");

        if (!caso.cortarDurante) rede.cortar();
        std::jthread corte([&] {
            if (!caso.cortarDurante) return;
            EXPECT_TRUE(emExecucao(banco, caso.sql)) << "the statement never reached the server";
            rede.cortar();
        });
        // Without the connection's time limits this call never returns (the test's time-out).
        EXPECT_THROW(conexao.executarDireto(caso.sql), DatabaseError);
        EXPECT_FALSE(conexao.viva());
    }
}

// A formation whose first listed node is powered off (its packets go unanswered): a reconnection,
// with the reconnection's 3 s limit, reaches the second node in well under 2 s instead of waiting
// out the dead node first.
TEST(ConexaoCortada, ListaComPrimeiroServidorDesligado) {
    TestDatabase banco;
    RedeCortavel rede(AmbienteTeste::atual());
    ASSERT_TRUE(rede.pronta()) << "network namespace set-up failed (needs root and iproute2)";
    Connection conexao;
    ASSERT_TRUE(abrirPelaRede(conexao, banco.parametrosLogin(), rede.endereco()));
    conexao.close();
    rede.cortar();

    const auto& ambiente = AmbienteTeste::atual();
    ConnectionParams params = banco.parametrosLogin();
    params.host = rede.endereco() + "," + ambiente.host;
    params.port = "6432," + (ambiente.porta.empty() ? std::string("5432") : ambiente.porta);
    params.somenteLeituraEscrita = true;
    params.limiteConexao = std::chrono::seconds(3);
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_NO_THROW(conexao.open(params));
    const auto decorrido = std::chrono::steady_clock::now() - inicio;
    EXPECT_LT(decorrido, std::chrono::seconds(2));
    EXPECT_TRUE(conexao.viva());
    conexao.executarDireto("SELECT 1");

    // Both down: the failure names each host and comes within the limit.
    params.host = rede.endereco() + "," + rede.endereco();
    params.port = "6432";
    const auto inicioFalha = std::chrono::steady_clock::now();
    try {
        conexao.open(params);
        ADD_FAILURE() << "connected to a powered-off host";
    } catch (const DatabaseError& erro) {
        EXPECT_NE(std::string(erro.what()).find(rede.endereco() + ":6432"), std::string::npos)
            << erro.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicioFalha, std::chrono::seconds(5));
}

}  // namespace
}  // namespace zanto::teste
