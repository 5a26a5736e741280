/*
 * Exercises the library's life cycle from outside: start, connect from a text, set the company,
 * show the screen, unload. The first two tests check text parsing and the clock comparison without
 * the fixture. The others use Ciclo, which starts the library before a test and unloads it
 * afterwards, around a TestDatabase of its own. Library and Global_Library are shared by the whole
 * program, so what a test changes there must be undone. Most results are read back through
 * EmpresaSessao() or the state of DBXConnection.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "data/Sessao.h"
#include "host/ConnectionText.h"
#include "host/Library.h"
#include "system/Query.h"
#include "system/ServerName.h"
#include "system/SqlDialect.h"
#include "screen/TF_PontoControleRastreabilidade1.h"
#include "support/EnvironmentGuard.h"
#include "support/TestDatabase.h"

namespace zanto {
namespace {

using teste::TestDatabase;
using namespace std::chrono;

Library& lib() { return Library::instancia(); }

// Mixes the three line endings \r\n, \n and a lone \r in one text. Only the first "=" of a line
// separates name from value, so the password keeps its own: "a=b=c". Names match in either case,
// and an absent one gives an empty value.
TEST(ConnectionText, LinhasNomeValor) {
    const ConnectionText texto(
        "server name=host:1/db\r\nUSER NAME=u\nPassword=a=b=c\rDEFAULT COMPANY=7\r\n"
        "Extra = x");
    EXPECT_EQ(texto.valor("SERVER NAME"), "host:1/db");
    EXPECT_EQ(texto.valor("USER NAME"), "u");
    EXPECT_EQ(texto.valor("PASSWORD"), "a=b=c");
    EXPECT_EQ(texto.valor("DEFAULT COMPANY"), "7");
    EXPECT_EQ(texto.valor("EXTRA"), "");      // the name is "Extra " with its blank
    EXPECT_EQ(texto.valor("Extra "), " x");   // nothing is trimmed
    EXPECT_EQ(texto.valor("ABSENT"), "");
}

// The limit is inclusive and works in both directions: three hours pass, one second more does not.
// A fixed time keeps the sums exact.
TEST(ClockCheck, TresHorasExatasSaoAceitas) {
    const DateTime servidor = *lerIso("2026-12-15 12:00:00");
    EXPECT_FALSE(relogiosDivergentes(servidor, servidor));
    EXPECT_FALSE(relogiosDivergentes(servidor, servidor + hours(3)));
    EXPECT_FALSE(relogiosDivergentes(servidor, servidor - hours(3)));
    EXPECT_TRUE(relogiosDivergentes(servidor, servidor + hours(3) + seconds(1)));
    EXPECT_TRUE(relogiosDivergentes(servidor, servidor - hours(3) - seconds(1)));
}

// Closes each modal window as soon as it shows, remembering its title or text.
class FechaModais {
public:
    // Create it before the call that opens the modal window: that call blocks, and only the timer,
    // served by the window's own event loop, can close it.
    FechaModais() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            // Message boxes are told apart by type and recorded by text, other windows by title.
            // The prefix lets a test see which of the two appeared.
            if (auto* caixa = qobject_cast<QMessageBox*>(modal))
                vistos.push_back("aviso: " + caixa->text().toStdString());
            else
                vistos.push_back("tela: " + modal->windowTitle().toStdString());
            modal->close();
        });
        timer_.start();
    }
    std::vector<std::string> vistos;

private:
    QTimer timer_;
};

// The database is a member, so it is built before SetUp and destroyed after TearDown. The library
// is therefore unloaded while its database still exists.
class Ciclo : public ::testing::Test {
protected:
    void SetUp() override { lib().iniciar(); }
    void TearDown() override {
        lib().LibExit();
        // The clock is replaced by lambdas in some tests, one of which captures a loop variable by
        // reference. The library object outlives the test, so the real clock must be put back.
        lib().relogioLocal = agoraLocal;
    }
    TestDatabase banco;
};

// An empty or non-numeric company counts as 0, and "2.0" is read as 2. The loop also shows that
// DBSyncXE can be called repeatedly, each call setting the company from its own text.
TEST_F(Ciclo, DefaultCompanyDefineAEmpresaDaSessao) {
    struct Caso {
        std::string texto;
        int empresa;
    } casos[] = {
        {banco.textoConexao("1"), 1},
        {banco.textoConexao(""), 0},
        {banco.textoConexao("abc"), 0},
        {banco.textoConexao("2.0"), 2},
    };
    for (const auto& caso : casos) {
        lib().DBSyncXE(caso.texto);
        EXPECT_EQ(EmpresaSessao(), caso.empresa) << caso.texto;
    }
    // Names in lower case, a missing company line.
    const auto& a = teste::AmbienteTeste::atual();
    lib().DBSyncXE("server name=" + banco.nomeServidor() + "\nuser name=" + a.login +
                   "\npassword=" + a.senhaLogin);
    EXPECT_EQ(EmpresaSessao(), 0);
}

// The company the host set stays the session's company across reconnections (the screen, its
// labels and the platform work for it); "DEFAULT COMPANY" is unchanged, and a new DBSyncXE
// starts from it again.
TEST_F(Ciclo, SetEmpresaSobreviveAReconexao) {
    lib().DBSyncXE(banco.textoConexao("1"));
    lib().SetEmpresa(2);
    EXPECT_EQ(EmpresaSessao(), 2);
    Global_Library->conectar();  // a reconnection runs the session set-up again
    EXPECT_EQ(EmpresaSessao(), 2);
    EXPECT_EQ(Global_Library->defaultCompany(), "1");

    // A connection lost under the library: the next statement reconnects with company 2.
    banco.admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                banco.nome() +
                "' AND application_name = 'zanto-checkpoint' AND pid <> pg_backend_pid()");
    // The client may notice the ended session late, so this polls for up to 200 times 10 ms, about
    // two seconds.
    for (int i = 0; i < 200 && Global_Library->DBXConnection.viva(); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    // Without this the next check could pass on a connection that was never lost.
    ASSERT_FALSE(Global_Library->DBXConnection.viva());
    EXPECT_EQ(EmpresaSessao(), 2);

    lib().DBSyncXE(banco.textoConexao("1"));
    EXPECT_EQ(EmpresaSessao(), 1);
    // Reconnects once more to show that company 2 from the earlier SetEmpresa does not come back.
    Global_Library->conectar();
    EXPECT_EQ(EmpresaSessao(), 1);
}

// A database reached by name (the integration classes) gets the session's company too.
TEST_F(Ciclo, BancoNomeadoUsaAEmpresaDaSessao) {
    const auto& a = teste::AmbienteTeste::atual();
    // ZANTO_SETTINGS must already be set, as a std::string cannot be built from a null pointer.
    const std::string arquivo = std::string(std::getenv("ZANTO_SETTINGS")) + ".nomeado";
    // The unnamed stream is closed at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(arquivo) << "[database.OUTRO]\nserver=" << banco.nomeServidor()
                           << "\nuser=" << a.login << "\npassword=" << a.senhaLogin << "\n";
    const teste::VariavelAmbiente configuracao("ZANTO_SETTINGS", arquivo);
    lib().DBSyncXE(banco.textoConexao("1"));
    // Asks the given connection itself, because EmpresaSessao() would say nothing about this
    // second one.
    const auto empresaDe = [](Connection& c) {
        return Query(c, "SELECT " + dialeto::rotina("ZANTO.PKG_ZANTO.GET_EMPRESA") + "() AS E")
            .abrir()
            .campo("E")
            .toInt();
    };
    EXPECT_EQ(empresaDe(*abrirBancoNomeado("OUTRO")), 1);
    lib().SetEmpresa(2);
    // Opens the database again after SetEmpresa, so the new connection has to pick up company 2.
    EXPECT_EQ(empresaDe(*abrirBancoNomeado("OUTRO")), 2);
    std::remove(arquivo.c_str());
}

// A fail-over formation's host list: a host that does not answer is passed over, and with a list
// only a server that accepts writes is taken (a secondary is refused), at every reconnect too;
// one host is opened as before, read-only or not.
TEST_F(Ciclo, ListaDeServidoresLevaAoQueAceitaEscrita) {
    const auto& a = teste::AmbienteTeste::atual();
    const auto texto = [&](const std::string& servidor) {
        return "SERVER NAME=" + servidor + "\r\nUSER NAME=" + a.login + "\r\nPASSWORD=" +
               a.senhaLogin + "\r\nDEFAULT COMPANY=1";
    };
    // Placed first in the list, so a connection is reached only by moving past it.
    const std::string morto = "/nonexistent-zanto-node:5432";
    lib().DBSyncXE(texto(morto + "," + banco.nomeServidor()));
    EXPECT_EQ(EmpresaSessao(), 1);
    Global_Library->conectar();
    EXPECT_EQ(EmpresaSessao(), 1);

    // The same server, read-only like a secondary: refused through a list, taken alone.
    banco.admin("ALTER DATABASE " + banco.nome() + " SET default_transaction_read_only = on");
    // The database setting applies to sessions started after it, and DBSyncXE starts a new one.
    // ADD_FAILURE only records the failure, so the checks below still run.
    try {
        lib().DBSyncXE(texto(morto + "," + banco.nomeServidor()));
        ADD_FAILURE() << "a read-only server was taken from a host list";
    } catch (const std::exception& erro) {
        EXPECT_NE(std::string(erro.what()).find("read-only"), std::string::npos) << erro.what();
    }
    // The refusal must not leave the read-only connection open.
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
    // (The session set-up writes, so a read-only server is only opened here, not set up.)
    ConnectionParams sozinho = lerNomeServidor(banco.nomeServidor());
    sozinho.user = a.login;
    sozinho.password = a.senhaLogin;
    Connection conexao;
    EXPECT_NO_THROW(conexao.open(sozinho));
    conexao.close();
    // Back to read-write from another database: every session on this one starts read-only.
    Connection admin;
    admin.open({a.host, a.porta, "postgres", "postgres", a.senhaAdmin});
    admin.executarDireto("ALTER DATABASE " + banco.nome() + " RESET default_transaction_read_only");
}

TEST_F(Ciclo, SenhaComIgualEErrosDeAutenticacao) {
    // Roles belong to the whole server and not to one database, so the database name keeps this
    // login apart from those of other test databases.
    const std::string login = "zt_igual_" + banco.nome();
    // With NOINHERIT, membership in zanto_user gives no rights by itself. What the login needs
    // before taking on the role is therefore granted to it directly.
    banco.admin("CREATE ROLE " + login + " LOGIN NOINHERIT PASSWORD 'a=b=c'; GRANT zanto_user TO " +
                login + "; GRANT CONNECT ON DATABASE " + banco.nome() + " TO " + login +
                "; GRANT USAGE ON SCHEMA zanto TO " + login +
                "; GRANT EXECUTE ON FUNCTION zanto.habilitar_papel(varchar, varchar) TO " + login);
    const std::string servidor = "SERVER NAME=" + banco.nomeServidor() + "\r\nUSER NAME=" + login;
    lib().DBSyncXE(servidor + "\r\nPASSWORD=a=b=c\r\nDEFAULT COMPANY=1");
    EXPECT_EQ(EmpresaSessao(), 1);

    try {
        // Refusing the shortened password shows that the server does check it, so the success
        // above means "a=b=c" arrived whole.
        lib().DBSyncXE(servidor + "\r\nPASSWORD=a=b\r\nDEFAULT COMPANY=1");
        ADD_FAILURE() << "wrong password accepted";
    } catch (const std::exception& erro) {
        EXPECT_NE(std::string(erro.what()).find("password authentication failed"),
                  std::string::npos)
            << erro.what();
    }
    // After the failed call the earlier, valid session must not go on answering.
    EXPECT_THROW(EmpresaSessao(), std::runtime_error);
    Global_Library->DBXConnection.close();
    // DROP OWNED comes first because it revokes the grants made above, and PostgreSQL refuses to
    // drop a role that still holds privileges.
    banco.admin("DROP OWNED BY " + login + "; DROP ROLE " + login);
}

// The login is valid and only the role password is wrong, so the failure comes after
// authentication. The error must name the role, and the connection already opened must be closed
// again.
TEST_F(Ciclo, SenhaDoPapelErradaFalhaComAMensagemDoServidor) {
    const teste::VariavelAmbiente senha("ZANTO_ROLE_PASSWORD", "errada");
    try {
        lib().DBSyncXE(banco.textoConexao());
        ADD_FAILURE() << "wrong role password accepted";
    } catch (const std::exception& erro) {
        EXPECT_NE(std::string(erro.what()).find("ZANTO_USER"), std::string::npos) << erro.what();
    }
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
}

TEST_F(Ciclo, TextoSemNomesNaoAbreNada) {
    const auto& a = teste::AmbienteTeste::atual();
    // In turn: no lines at all, a misspelt server name, USER in place of USER NAME, and no
    // password line. Each must fail without opening a connection.
    const std::string casos[] = {
        "",
        "SERVER NAM=" + banco.nomeServidor() + "\nUSER NAME=" + a.login + "\nPASSWORD=" + a.senhaLogin,
        "SERVER NAME=" + banco.nomeServidor() + "\nUSER=" + a.login + "\nPASSWORD=" + a.senhaLogin,
        "SERVER NAME=" + banco.nomeServidor() + "\nUSER NAME=" + a.login,
    };
    for (const auto& texto : casos) {
        EXPECT_THROW(lib().DBSyncXE(texto), std::runtime_error) << texto;
        EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
    }
}

// Covers calls before a connection and after unloading. SetUp has already run iniciar(), so the
// first three fail for want of a connection. After LibExit() even DBSyncXE is refused, while a
// second LibExit() is harmless, which TearDown relies on.
TEST_F(Ciclo, ChamadasForaDeOrdemFalhamComErroClaro) {
    EXPECT_THROW(lib().SetEmpresa(1), std::runtime_error);
    EXPECT_THROW(lib().Ex_F_PontoControleRastreabilidade1(false), std::runtime_error);
    EXPECT_THROW(DataHoraServidor(), std::runtime_error);
    lib().DBSyncXE(banco.textoConexao());
    lib().LibExit();
    EXPECT_THROW(lib().SetEmpresa(1), std::runtime_error);
    EXPECT_THROW(lib().DBSyncXE(banco.textoConexao()), std::runtime_error);
    EXPECT_THROW(lib().Ex_F_PontoControleRastreabilidade1(true), std::runtime_error);
    EXPECT_THROW(EmpresaSessao(), std::runtime_error);
    EXPECT_NO_THROW(lib().LibExit());
}

// The cases stay one minute off the 180-minute limit, because both clocks keep running between the
// two readings.
TEST_F(Ciclo, TelaModalVerificaORelogio) {
    lib().DBSyncXE(banco.textoConexao());
    struct Caso {
        minutes diferenca;
        const char* visto;
    } casos[] = {
        {minutes(0), "tela: Ponto de Controle da Rastreabilidade #1"},
        {minutes(179), "tela: Ponto de Controle da Rastreabilidade #1"},
        {minutes(-179), "tela: Ponto de Controle da Rastreabilidade #1"},
        {minutes(181), "aviso: Data/hora do servidor é muito diferente do computador local."},
        {minutes(-181), "aviso: Data/hora do servidor é muito diferente do computador local."},
    };
    for (const auto& caso : casos) {
        lib().relogioLocal = [&] { return agoraLocal() + caso.diferenca; };
        // A new one for each case, so vistos holds only that case's windows. Comparing the whole
        // list also proves that the warning appears instead of the screen, not before it.
        FechaModais fecha;
        lib().Ex_F_PontoControleRastreabilidade1(true);
        EXPECT_EQ(fecha.vistos, std::vector<std::string>{caso.visto}) << caso.diferenca.count();
        // The modal screen is destroyed either way.
        const auto janelas = QApplication::topLevelWidgets();
        EXPECT_TRUE(std::none_of(janelas.begin(), janelas.end(), [](QWidget* w) {
            return w->objectName() == "F_PontoControleRastreabilidade1";
        }));
    }
}

TEST_F(Ciclo, TelaNaoModalNaoVerificaORelogioECadaChamadaCriaOutra) {
    lib().DBSyncXE(banco.textoConexao());
    // Ten hours would bring up the warning on a modal call, so two visible screens show that the
    // check is skipped.
    lib().relogioLocal = [] { return agoraLocal() + hours(10); };
    lib().Ex_F_PontoControleRastreabilidade1(false);
    lib().Ex_F_PontoControleRastreabilidade1(false);
    // QPointer turns null when its widget is destroyed, which lets the test tell a hidden screen
    // from a deleted one.
    QList<QPointer<QWidget>> telas;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_PontoControleRastreabilidade1") telas.append(w);
    // Both screens are addressed by index below, so the test stops here if one is absent.
    ASSERT_EQ(telas.size(), 2);
    for (const auto& tela : telas) EXPECT_TRUE(tela->isVisible());
    telas[0]->close();  // closing only hides a non-modal screen
    ASSERT_FALSE(telas[0].isNull());
    EXPECT_FALSE(telas[0]->isVisible());
    EXPECT_TRUE(telas[1]->isVisible());
    lib().LibExit();  // and unloading destroys them
    // Checked with no event loop in between, so LibExit() must have destroyed the screens by the
    // time it returns.
    EXPECT_TRUE(telas[0].isNull());
    EXPECT_TRUE(telas[1].isNull());
}

}  // namespace
}  // namespace zanto
