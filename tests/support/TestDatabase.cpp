/*
 * Gives each test object a database of its own, cloned from a template on the server that the
 * environment variables describe. The settings are read once and shared by all objects. Creating
 * and dropping go through short administrator connections to the postgres database, while
 * parametrosLogin() and textoConexao() describe access with the test login.
 */
#include "support/TestDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace zanto::teste {

namespace {

std::string variavel(const char* nome) {
    const char* valor = std::getenv(nome);
    // An empty variable counts as missing.
    if (!valor || !*valor)
        throw std::runtime_error(std::string("Test environment lacks ") + nome +
                                 ": run the tests through scripts/test.sh");
    return valor;
}

ConnectionParams comoAdmin(const AmbienteTeste& a, const std::string& banco) {
    return {a.host, a.porta, banco, "postgres", a.senhaAdmin};
}

}  // namespace

const AmbienteTeste& AmbienteTeste::atual() {
    // Built on the first call; if a variable is missing the exception leaves it unbuilt, and the
    // next call tries again. The values follow the member order of the struct.
    static const AmbienteTeste ambiente{
        variavel("ZANTO_TEST_PGHOST"),     variavel("ZANTO_TEST_PGPORT"),
        variavel("ZANTO_TEST_ADMIN_PASSWORD"), variavel("ZANTO_TEST_LOGIN"),
        variavel("ZANTO_TEST_LOGIN_PASSWORD"), variavel("ZANTO_TEST_TEMPLATE")};
    return ambiente;
}

TestDatabase::TestDatabase() {
    static std::atomic<int> contador{0};
    const auto& a = AmbienteTeste::atual();
    // The process id separates test programs running at once, the counter the objects within one:
    // process 4321 makes zt_4321_0, then zt_4321_1.
    nome_ = "zt_" + std::to_string(getpid()) + "_" + std::to_string(contador++);
    Connection conexao;
    conexao.open(comoAdmin(a, "postgres"));
    conexao.executarDireto("CREATE DATABASE " + nome_ + " TEMPLATE " + a.modelo);
}

TestDatabase::~TestDatabase() {
    try {
        Connection conexao;
        conexao.open(comoAdmin(AmbienteTeste::atual(), "postgres"));
        // PostgreSQL refuses to drop a database that has sessions; FORCE ends those a test left
        // open.
        conexao.executarDireto("DROP DATABASE IF EXISTS " + nome_ + " WITH (FORCE)");
    } catch (...) {
        // The private server is thrown away after the run anyway.
    }
}

std::string TestDatabase::nomeServidor() const {
    const auto& a = AmbienteTeste::atual();
    return a.host + ":" + a.porta + "/" + nome_;
}

std::string TestDatabase::textoConexao(const std::string& empresa) const {
    const auto& a = AmbienteTeste::atual();
    return "SERVER NAME=" + nomeServidor() + "\r\nUSER NAME=" + a.login +
           "\r\nPASSWORD=" + a.senhaLogin + "\r\nDEFAULT COMPANY=" + empresa;
}

ConnectionParams TestDatabase::parametrosLogin() const {
    const auto& a = AmbienteTeste::atual();
    return {a.host, a.porta, nome_, a.login, a.senhaLogin};
}

void TestDatabase::admin(const std::string& sql) const {
    Connection conexao;
    conexao.open(comoAdmin(AmbienteTeste::atual(), nome_));
    conexao.executarDireto(sql);
}

}  // namespace zanto::teste
