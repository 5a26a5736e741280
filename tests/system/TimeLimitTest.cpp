// Statements run under a time limit: the server cancels the one that runs too long, what ran
// under the limit is kept or undone as a whole, and the connection, and a transaction the caller
// had open, stay as they were.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <string>

#include "data/GlobalLibrary.h"
#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/Query.h"
#include "support/Connected.h"

namespace zanto::teste {
namespace {

using std::chrono::milliseconds;

class LimiteDeTempo : public Conectado {
  protected:
    Connection& conexao() { return conexaoPrincipal(); }
    std::string limiteAtual() {
        return Query(conexao(), "SELECT current_setting('statement_timeout') AS T")
            .abrir()
            .campo("T")
            .toString();
    }
    int linhasDaChave() {
        return Query(conexao(), "SELECT count(*) AS N FROM zanto.clausula_in WHERE chave = 777")
            .abrir()
            .campo("N")
            .toInt();
    }
    void inserirLinha() {
        Query(conexao(), "INSERT INTO zanto.clausula_in (chave, numero) VALUES (777, 1)")
            .executar();
    }
    PGTransactionStatusType estado() { return PQtransactionStatus(conexao().handle()); }
};

TEST_F(LimiteDeTempo, CancelaODemoradoEDeixaAConexaoComoEstava) {
    struct Caso {
        const char* nome;
        bool emTransacao;
        bool demora;
    } casos[] = {
        {"autocommit, dentro do limite", false, false},
        {"autocommit, limite estourado", false, true},
        {"transação do chamador, dentro do limite", true, false},
        {"transação do chamador, limite estourado", true, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        conexao().executarDireto("DELETE FROM zanto.clausula_in WHERE chave = 777");
        conexao().executarDireto("SET statement_timeout = 30000");
        if (caso.emTransacao) {
            conexao().iniciarTransacao();
            inserirLinha();  // the caller's own work, before the limited step
        }
        const int antes = caso.emTransacao ? 1 : 0;
        bool cancelado = false;
        try {
            conexao().comLimiteDeTempo(milliseconds(200), [&] {
                inserirLinha();
                EXPECT_EQ(limiteAtual(), "200ms");
                Query(conexao(), caso.demora ? "SELECT pg_sleep(3)" : "SELECT pg_sleep(0)").abrir();
            });
        } catch (const DatabaseError& erro) {
            cancelado = true;
            EXPECT_EQ(erro.sqlState(), "57014") << erro.what();
        }
        EXPECT_EQ(cancelado, caso.demora);
        // The limited step's insert is kept only when the step succeeded.
        EXPECT_EQ(linhasDaChave(), antes + (caso.demora ? 0 : 1));
        EXPECT_EQ(limiteAtual(), "30s");
        EXPECT_EQ(conexao().emTransacao(), caso.emTransacao);
        EXPECT_EQ(estado(), caso.emTransacao ? PQTRANS_INTRANS : PQTRANS_IDLE);
        if (caso.emTransacao) {
            inserirLinha();  // the caller's transaction still takes statements
            conexao().confirmar();
            EXPECT_EQ(linhasDaChave(), antes + (caso.demora ? 0 : 1) + 1);
            EXPECT_EQ(limiteAtual(), "30s");
        }
    }
}

}  // namespace
}  // namespace zanto::teste
