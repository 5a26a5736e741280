/*
 * Checks the data layer against a real PostgreSQL server: how column types and names arrive, how
 * named variables are bound, and how errors and transactions end. Each test gets a new database
 * and an administrator connection from the fixture, so tables called t in different tests never
 * meet. The column checks sit in one function that runs under the default number format and again
 * under a decimal comma. The transaction tests read the table back after a commit or rollback, as
 * the answer of confirmar() alone does not show what was stored.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/Query.h"
#include "support/NumericLocale.h"
#include "support/TestDatabase.h"

namespace zanto {
namespace {

using teste::AmbienteTeste;
using teste::NumerosDoLocale;
using teste::TestDatabase;

class DataLayer : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& a = AmbienteTeste::atual();
        conexao.open({a.host, a.porta, banco.nome(), "postgres", a.senhaAdmin});
    }
    // Must stay declared before conexao: members are destroyed in reverse order, so the connection
    // goes first and the database is dropped after it.
    TestDatabase banco;
    Connection conexao;
};

void verificarTiposDeColuna(Connection& conexao) {
    // The whole-number cases sit on both sides of each change of type: up to 2 digits give Int8, 3
    // and 4 Int16, 5 to 8 Int32, and 9 or more Decimal, although 999999999 would still fit 32
    // bits. A numeric without precision and a bigint are Decimal too, while a numeric with decimal
    // places becomes Float64.
    struct Caso {
        const char* tipo;
        const char* literal;
        ValueType esperado;
    } casos[] = {
        {"numeric(1,0)", "7", ValueType::Int8},
        {"numeric(2,0)", "99", ValueType::Int8},
        {"numeric(3,0)", "999", ValueType::Int16},
        {"numeric(4,0)", "9999", ValueType::Int16},
        {"numeric(5,0)", "99999", ValueType::Int32},
        {"numeric(8,0)", "99999999", ValueType::Int32},
        {"numeric(9,0)", "999999999", ValueType::Decimal},
        {"numeric(15,0)", "123456789012345", ValueType::Decimal},
        {"numeric", "5", ValueType::Decimal},
        {"numeric(10,2)", "1234.5", ValueType::Float64},
        {"numeric(38,38)", "0.5", ValueType::Float64},
        {"varchar(20)", "'ABC'", ValueType::Text},
        {"timestamp(0)", "'2026-12-15 10:11:12'", ValueType::Timestamp},
        {"bigint", "3", ValueType::Decimal},
        {"double precision", "2.25", ValueType::Float64},
        {"text", "'longo'", ValueType::Text},
    };
    // Column names come from the position in the table of cases: the first is c0 numeric(1,0), the
    // last c15 text. A case inserted in the middle shifts the fixed names checked further down,
    // such as c9 for numeric(10,2).
    std::string criar = "CREATE TABLE tipos (", inserir = "INSERT INTO tipos VALUES (";
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        criar += (i ? ", c" : "c") + std::to_string(i) + " " + casos[i].tipo;
        inserir += (i ? ", " : "") + std::string(casos[i].literal);
    }
    conexao.executarDireto(criar + ", \"Misto\" int, \"MAIUSC\" int)");
    conexao.executarDireto(inserir + ", 1, 2)");

    Query consulta(conexao, "SELECT * FROM tipos");
    ResultSet r = consulta.abrir();
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Column& coluna = r.colunas()[i];
        // The server folds the unquoted c0 to lower case, and the result is expected to give it as
        // C0.
        EXPECT_EQ(coluna.nome, "C" + std::to_string(i)) << casos[i].tipo;
        EXPECT_EQ(coluna.tipo, casos[i].esperado) << casos[i].tipo;
        // The value itself must carry the same type as the description of its column.
        EXPECT_EQ(r.valor(i).tipo(), casos[i].esperado) << casos[i].tipo;
    }
    EXPECT_EQ(r.coluna("c9").precisao, 10);
    EXPECT_EQ(r.coluna("c9").escala, 2);
    EXPECT_EQ(r.coluna("c11").tamanho, 20);
    EXPECT_TRUE(r.coluna("c15").objetoGrande);
    EXPECT_EQ(r.campo("c6"), Value(999999999));
    // 1234.5, 0.5 and 2.25 have exact binary forms, so comparing doubles for equality is sound
    // here. Under a decimal comma, a conversion that follows the locale would stop at the point
    // and give 1234.
    EXPECT_EQ(r.campo("C9").toDouble(), 1234.5);
    EXPECT_EQ(r.campo("c12").toDateTime(), *lerIso("2026-12-15 10:11:12"));
    // A quoted name with capitals keeps its case; lookups ignore case.
    EXPECT_EQ(r.colunas()[std::size(casos)].nome, "Misto");
    EXPECT_EQ(r.campo("misto"), Value(1));
    EXPECT_EQ(r.campo("maiusc"), Value(2));
    EXPECT_THROW(r.campo("nao_existe"), std::runtime_error);
    EXPECT_EQ(r.campo("c10").toDouble(), 0.5);
    EXPECT_EQ(r.campo("c14").toDouble(), 2.25);
}

TEST_F(DataLayer, TiposDeColunaENomes) {
    verificarTiposDeColuna(conexao);
}

// Decimal columns read the same under a locale whose decimal separator is a comma.
TEST_F(DataLayer, TiposDeColunaComVirgulaDecimal) {
    // Set after SetUp has connected, and for the whole process; the former locale returns when the
    // test leaves, also through a failed ASSERT.
    NumerosDoLocale locale({"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "de_DE.utf8"});
    ASSERT_FALSE(locale.nome().empty())
        << "no comma-decimal locale: scripts/install-deps.sh generates pt_BR.UTF-8";
    // Without a comma in force, the checks below would pass and prove nothing about the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    verificarTiposDeColuna(conexao);
}

TEST_F(DataLayer, BindsNomeadosNuncaMudamOComando) {
    conexao.executarDireto("CREATE TABLE t (nome varchar(50))");
    Query inserir(conexao, "INSERT INTO t VALUES (:NOME)");
    // Pasted into the statement, this text would close the literal and drop the table. The name
    // also differs in case from :NOME, so the binding has to ignore case.
    inserir.bind("nome", "x'); DROP TABLE t; --");
    EXPECT_EQ(inserir.executar(), 1);
    Query ler(conexao, "SELECT nome FROM t WHERE nome = :n OR :n IS NULL");
    EXPECT_THROW(ler.abrir(), std::runtime_error);  // unbound variable
    // One bind fills both places where :n stands. Finding the row shows that the text was stored
    // unchanged and that the table is still there.
    ler.bind("N", Value("x'); DROP TABLE t; --"));
    EXPECT_EQ(ler.abrir().quantidade(), 1u);
    // A name that does not occur in the statement is refused rather than ignored.
    EXPECT_THROW(inserir.bind("outro", 1), std::runtime_error);
}

TEST_F(DataLayer, ErrosTrazemATextoDoServidorETransacoesDesfazem) {
    conexao.executarDireto("CREATE TABLE t (id numeric(5,0) PRIMARY KEY)");
    try {
        Query(conexao, "SELECT * FROM nao_existe").abrir();
        FAIL();
    } catch (const DatabaseError& erro) {
        // The message is the server's primary text alone, without a severity prefix; 42P01 is
        // PostgreSQL's code for an undefined table.
        EXPECT_STREQ(erro.what(), "relation \"nao_existe\" does not exist");
        EXPECT_EQ(erro.sqlState(), "42P01");
    }
    conexao.iniciarTransacao();
    Query(conexao, "INSERT INTO t VALUES (1)").executar();
    // The repeated key makes the server abort the transaction, so desfazer() takes back the first
    // row too and the count is 0.
    EXPECT_THROW(Query(conexao, "INSERT INTO t VALUES (1)").executar(), DatabaseError);
    conexao.desfazer();
    EXPECT_FALSE(conexao.emTransacao());
    EXPECT_EQ(Query(conexao, "SELECT count(*) FROM t").abrir().valor(0).toInt(), 0);
    // The same connection must be able to start and commit a new transaction after the rollback.
    conexao.iniciarTransacao();
    Query(conexao, "INSERT INTO t VALUES (2)").executar();
    conexao.confirmar();
    EXPECT_EQ(Query(conexao, "SELECT count(*) FROM t").abrir().valor(0).toInt(), 1);
}

// COMMIT of a transaction that met an error is a rollback on the server: it must fail loudly,
// leave nothing stored and leave the connection ready for the next transaction.
TEST_F(DataLayer, ConfirmarTransacaoComErroFalhaENadaFica) {
    conexao.executarDireto("CREATE TABLE t (id numeric(5,0) PRIMARY KEY)");
    conexao.iniciarTransacao();
    Query(conexao, "INSERT INTO t VALUES (1)").executar();
    // The error is caught by the caller, as a swallowing error handler would.
    EXPECT_THROW(Query(conexao, "SELECT * FROM nao_existe").abrir(), DatabaseError);
    // PostgreSQL answers COMMIT in an aborted transaction with ROLLBACK and no error, so
    // confirmar() has to tell the two answers apart.
    try {
        conexao.confirmar();
        FAIL() << "a rolled-back transaction was reported as committed";
    } catch (const DatabaseError& erro) {
        EXPECT_STREQ(erro.what(), "A transação foi desfeita pelo servidor: nada foi gravado.");
    }
    // The state must be cleared even though confirmar() threw, or the next iniciarTransacao()
    // would start from a stale one.
    EXPECT_FALSE(conexao.emTransacao());
    EXPECT_EQ(Query(conexao, "SELECT count(*) FROM t").abrir().valor(0).toInt(), 0);

    conexao.iniciarTransacao();
    Query(conexao, "INSERT INTO t VALUES (2)").executar();
    EXPECT_NO_THROW(conexao.confirmar());
    EXPECT_EQ(Query(conexao, "SELECT count(*) FROM t").abrir().valor(0).toInt(), 1);
}

// A transaction ended behind the data layer's back (a statement of its own ran ROLLBACK or
// COMMIT): COMMIT then answers "COMMIT" with only a warning, which must not pass for a commit of
// the rows the caller wrote.
TEST_F(DataLayer, ConfirmarSemTransacaoNoServidorFalha) {
    conexao.executarDireto("CREATE TABLE t (id numeric(5,0) PRIMARY KEY)");
    for (const char* fim : {"ROLLBACK", "COMMIT"}) {
        SCOPED_TRACE(fim);
        conexao.iniciarTransacao();
        Query(conexao, "INSERT INTO t VALUES (1)").executar();
        conexao.executarDireto(fim);
        // Row 2 of the first pass is still stored when the second begins. Without this DELETE, the
        // insert of 2 below would break the primary key in the second pass.
        Query(conexao, "DELETE FROM t").executar();  // autocommits
        Query(conexao, "INSERT INTO t VALUES (2)").executar();
        try {
            conexao.confirmar();
            FAIL() << "a COMMIT with no transaction open was reported as a commit";
        } catch (const DatabaseError& erro) {
            EXPECT_STREQ(erro.what(), "A transação foi desfeita pelo servidor: nada foi gravado.");
        }
        EXPECT_FALSE(conexao.emTransacao());
    }
    // Row 2 of the last pass remains in the table, so this commit uses the unused key 3.
    conexao.iniciarTransacao();
    Query(conexao, "INSERT INTO t VALUES (3)").executar();
    EXPECT_NO_THROW(conexao.confirmar());
}

// A text with a NUL byte cannot be stored: it is refused instead of being cut at the NUL.
TEST_F(DataLayer, TextoComNulERecusado) {
    conexao.executarDireto("CREATE TABLE t (nome varchar(20))");
    Query inserir(conexao, "INSERT INTO t VALUES (:nome)");
    // The explicit length 7 keeps the NUL and what follows; without it the string would end at
    // abc. Seven characters fit varchar(20), so the column size is not what refuses them.
    inserir.bind("nome", Value(std::string("abc\0def", 7)));
    EXPECT_THROW(inserir.executar(), DatabaseError);
    // Shows that the shortened abc was not stored either.
    EXPECT_EQ(Query(conexao, "SELECT count(*) FROM t").abrir().valor(0).toInt(), 0);
}

}  // namespace
}  // namespace zanto
