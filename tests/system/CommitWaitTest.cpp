// COMMIT on a server whose synchronous standby does not answer (here: one named that does not
// exist): the wait is polled with the caller told of it, no statement time limit cuts it short
// (a cancelled wait would answer as if the standby had the commit), and when the wait ends
// without the server's acknowledgement the caller learns that the outcome is unknown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/Query.h"

namespace zanto::teste {
namespace {

using namespace std::chrono_literals;

// A throwaway server of this test; its commits wait for a standby once one is named.
class ServidorSincrono {
  public:
    ServidorSincrono() {
        char modelo[] = "/tmp/zanto-syncrep.XXXXXX";
        if (!mkdtemp(modelo)) return;
        pasta_ = modelo;
        senha_ = "s" + std::to_string(getpid()) + std::to_string(std::rand());
        ok_ = shell(". '" ZANTO_SOURCE_DIR "/scripts/pg-lib.sh' && chmod 755 " + pasta_ +
                    " && pg_init " + pasta_ + "/data " + senha_ + " && pg_start " + pasta_ +
                    "/data " + pasta_ +
                    " 5432 \"-c fsync=off\"");
    }
    ~ServidorSincrono() {
        if (pasta_.empty()) return;
        shell(". '" ZANTO_SOURCE_DIR "/scripts/pg-lib.sh' && pg_stop " + pasta_ + "/data immediate");
        shell("rm -rf " + pasta_);
    }
    ServidorSincrono(const ServidorSincrono&) = delete;
    ServidorSincrono& operator=(const ServidorSincrono&) = delete;

    bool pronto() const { return ok_; }
    ConnectionParams params() const {
        ConnectionParams p;
        p.host = pasta_;
        p.port = "5432";
        p.database = "postgres";
        p.user = "postgres";
        p.password = senha_;
        return p;
    }
    // Runs statements on a session of its own.
    void executar(const std::string& sql) const {
        Connection c;
        c.open(params());
        c.executarDireto(sql);
    }
    // Changes a server setting at once (ALTER SYSTEM runs outside any transaction).
    void configurar(const std::string& atribuicao) const {
        Connection c;
        c.open(params());
        c.executarDireto("ALTER SYSTEM SET " + atribuicao);
        c.executarDireto("SELECT pg_reload_conf()");
    }
    long long contar(const std::string& sql) const {
        Connection c;
        c.open(params());
        return std::stoll(Query(c, sql).abrir().campo("N").toString());
    }

  private:
    static bool shell(const std::string& comando) {
        return std::system(("bash -c '" + escapar(comando) + "' >/dev/null 2>&1").c_str()) == 0;
    }
    static std::string escapar(const std::string& texto) {
        std::string saida;
        for (char c : texto) saida += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return saida;
    }
    std::string pasta_, senha_;
    bool ok_ = false;
};

TEST(ConfirmacaoEsperando, EsperaSemLimiteDeComandoEResultadoIncerto) {
    ServidorSincrono servidor;
    ASSERT_TRUE(servidor.pronto()) << "private server not started (needs root and postgresql)";
    servidor.executar("CREATE TABLE t (n int)");
    servidor.configurar("synchronous_standby_names = 'zanto_ausente'");

    enum class Fim { SemResposta, SessaoEncerrada, StandbyDispensado };
    struct Caso {
        const char* nome;
        Fim fim;
        std::chrono::milliseconds limite;
        bool incerta;    // ConfirmacaoIncerta thrown, the connection closed
        bool visivel;    // the row is visible afterwards to another session
    } casos[] = {
        // The bound runs out: the commit is neither acknowledged nor visible, but still pending.
        {"no answer within the bound", Fim::SemResposta, 2500ms, true, false},
        // The session is ended while it waits: the server has committed locally, the client
        // never heard of it.
        {"session ended during the wait", Fim::SessaoEncerrada, 15000ms, true, true},
        // The standby is dropped from the configuration (as the formation does when the standby
        // is lost): the wait ends with an acknowledged commit.
        {"standby dropped", Fim::StandbyDispensado, 15000ms, false, true},
    };
    int n = 0;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++n;
        Connection conexao;
        conexao.open(servidor.params());
        // A session time limit far below the wait: it must not end it.
        conexao.executarDireto("SET statement_timeout = 300");
        conexao.limiteConfirmacao = caso.limite;
        conexao.iniciarTransacao();
        conexao.executarDireto("INSERT INTO t VALUES (" + std::to_string(n) + ")");

        std::jthread outro([&] {
            std::this_thread::sleep_for(1500ms);
            if (caso.fim == Fim::SessaoEncerrada)
                servidor.executar("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                  "WHERE wait_event = 'SyncRep'");
            else if (caso.fim == Fim::StandbyDispensado)
                servidor.configurar("synchronous_standby_names = ''");
        });
        std::chrono::milliseconds ultimaEspera{0};
        int chamadas = 0;
        const auto inicio = std::chrono::steady_clock::now();
        bool incerta = false;
        try {
            conexao.confirmar([&](std::chrono::milliseconds esperado) {
                ultimaEspera = esperado;
                ++chamadas;
            });
        } catch (const ConfirmacaoIncerta& erro) {
            incerta = true;
            EXPECT_EQ(erro.sqlState(), "08007");
        }
        const auto decorrido = std::chrono::steady_clock::now() - inicio;
        outro.join();
        EXPECT_EQ(incerta, caso.incerta);
        EXPECT_EQ(conexao.isOpen(), !caso.incerta);
        // The caller was told of the wait all along, well past the session's time limit.
        EXPECT_GE(ultimaEspera, 1000ms);
        EXPECT_GE(chamadas, 10);
        EXPECT_GE(decorrido, 1400ms);
        EXPECT_LT(decorrido, caso.limite + 3s);
        EXPECT_EQ(servidor.contar("SELECT COUNT(*) AS N FROM t WHERE n = " + std::to_string(n)),
                  caso.visivel ? 1 : 0);
        // Whatever still waits goes, and the next case starts on the waiting configuration.
        servidor.executar("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                          "WHERE wait_event = 'SyncRep'");
        servidor.configurar("synchronous_standby_names = 'zanto_ausente'");
    }
}

}  // namespace
}  // namespace zanto::teste
