#include "platform/Connection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DatabaseError.h"
#include "platform/PgResult.h"

namespace zanto {

Connection::~Connection() { close(); }

pg_conn* Connection::handle() const {
    if (!conexao_) throw DatabaseError("Conexão com o banco de dados não está aberta.");
    return conexao_;
}

void Connection::open(const ConnectionParams& params) {
    close();
    const std::string porta = params.port.empty() ? "5432" : params.port;
    const std::string limite = std::to_string(params.limiteConexao.count());
    // Explicit values for everything libpq would otherwise read from PG* variables or files.
    // Over TCP, a peer that silently vanished (a cut cable, a dead switch) is given up instead of
    // holding the screen forever: keepalive probes find it on an idle connection within about
    // 11 s, and a statement whose bytes stay unacknowledged fails after 10 s. Unix sockets
    // ignore both.
    // With a host list (a fail-over formation), each host is tried in turn and only one that
    // accepts writes is kept, so a station always lands on the current primary; a refused or
    // read-only host costs one connection attempt.
    const std::pair<const char*, const char*> opcoes[] = {
        {"host", params.host.c_str()},
        {"port", porta.c_str()},
        {"dbname", params.database.c_str()},
        {"user", params.user.c_str()},
        {"password", params.password.c_str()},
        {"passfile", "/dev/null"},
        {"service", ""},
        {"options", ""},
        {"application_name", "zanto-checkpoint"},
        {"client_encoding", "UTF8"},
        {"connect_timeout", limite.c_str()},
        {"keepalives", "1"},
        {"keepalives_idle", "5"},
        {"keepalives_interval", "2"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "10000"},
        {"target_session_attrs", params.somenteLeituraEscrita ? "read-write" : "any"},
    };
    std::vector<const char*> chaves, valores;
    for (const auto& [chave, valor] : opcoes) {
        chaves.push_back(chave);
        valores.push_back(valor);
    }
    chaves.push_back(nullptr);
    valores.push_back(nullptr);
    PGconn* nova = PQconnectdbParams(chaves.data(), valores.data(), 0);
    if (!nova) throw DatabaseError("Sem memória para abrir a conexão com o banco de dados.");
    if (PQstatus(nova) != CONNECTION_OK) {
        std::string mensagem = PQerrorMessage(nova);
        PQfinish(nova);
        throw DatabaseError(aparaMensagem(mensagem), "08001");
    }
    conexao_ = nova;
    preparados_.clear();
    emTransacao_ = false;
    contador_ = 0;
    tempoNoServidor_ = {};
    if (aoConectar) {
        try {
            aoConectar(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

bool Connection::viva() {
    if (!conexao_ || PQstatus(conexao_) != CONNECTION_OK) return false;
    // A closed socket shows as end of input: the first read takes the server's farewell
    // message (parsed, and so consumed, by PQisBusy), the second meets the end.
    if (!emTransacao_)
        for (int i = 0; i < 2 && PQstatus(conexao_) == CONNECTION_OK; ++i) {
            PQconsumeInput(conexao_);
            PQisBusy(conexao_);
        }
    return PQstatus(conexao_) == CONNECTION_OK;
}

void Connection::close() {
    if (conexao_) {
        PQfinish(conexao_);
        conexao_ = nullptr;
    }
    preparados_.clear();
    emTransacao_ = false;
}

const std::string& Connection::preparado(const std::string& sql, int quantidadeParametros) {
    if (const auto achado = preparados_.find(sql); achado != preparados_.end())
        return achado->second;
    const std::string nome = "zq" + std::to_string(preparados_.size() + 1);
    PGconn* pg = handle();
    PgResult resultado(aguardarServidor(
        [&] { return PQprepare(pg, nome.c_str(), sql.c_str(), quantidadeParametros, nullptr); }));
    verificarResultado(pg, resultado.get());
    return preparados_.emplace(sql, nome).first->second;
}

void Connection::executarDireto(const std::string& sql) {
    ++contador_;
    PGconn* pg = handle();
    PgResult resultado(aguardarServidor([&] { return PQexec(pg, sql.c_str()); }));
    verificarResultado(pg, resultado.get());
}

namespace {

// Runs a statement and gives the first column of its only row.
std::string valorDireto(PGconn* pg, const char* sql) {
    PgResult resultado(PQexec(pg, sql));
    verificarResultado(pg, resultado.get());
    if (PQntuples(resultado.get()) < 1 || PQnfields(resultado.get()) < 1) return {};
    return PQgetvalue(resultado.get(), 0, 0);
}

}  // namespace

void Connection::comLimiteDeTempo(std::chrono::milliseconds limite,
                                  const std::function<void()>& passo) {
    // Zero would mean no limit at all.
    const std::string valor = std::to_string(std::max<long long>(1, limite.count()));
    // Undoes what failed; when even that fails (connection lost), the first error is the one
    // that matters.
    auto desfazerAoFalhar = [this](const char* sql) {
        try {
            executarDireto(sql);
        } catch (const std::exception&) {
        }
    };
    const bool propria = !emTransacao_;  // a short transaction of its own
    std::string anterior;                // the caller's limit, inside the caller's transaction
    if (propria) {
        executarDireto("BEGIN; SET LOCAL statement_timeout = " + valor);
    } else {
        anterior = aguardarServidor([&] {
            ++contador_;
            return valorDireto(
                handle(), "SAVEPOINT zanto_limite; SELECT current_setting('statement_timeout')");
        });
        executarDireto("SET LOCAL statement_timeout = " + valor);
    }
    try {
        passo();
    } catch (...) {
        // Rolling back to the savepoint also undoes the SET LOCAL.
        desfazerAoFalhar(propria ? "ROLLBACK"
                                 : "ROLLBACK TO SAVEPOINT zanto_limite; "
                                   "RELEASE SAVEPOINT zanto_limite");
        throw;
    }
    if (propria) return executarDireto("COMMIT");
    PGconn* pg = handle();
    const char* parametros[] = {anterior.c_str()};
    ++contador_;
    PgResult resultado(aguardarServidor([&] {
        return PQexecParams(pg, "SELECT set_config('statement_timeout', $1, true)", 1, nullptr,
                            parametros, nullptr, nullptr, 0);
    }));
    verificarResultado(pg, resultado.get());
    executarDireto("RELEASE SAVEPOINT zanto_limite");
}

void Connection::iniciarTransacao() {
    if (emTransacao_) throw DatabaseError("Já existe uma transação aberta nesta conexão.");
    executarDireto("BEGIN");
    emTransacao_ = true;
}

void Connection::confirmar() {
    if (!emTransacao_) throw DatabaseError("Não há transação aberta para confirmar.");
    emTransacao_ = false;
    ++contador_;
    PGconn* pg = handle();
    // Only an open, healthy transaction commits. One that met an error is rolled back by COMMIT
    // without any error (the server only answers with the tag "ROLLBACK"), and with none open
    // (ended meanwhile by a statement of its own) COMMIT answers "COMMIT" with a mere warning:
    // neither may pass for a commit.
    const bool aberta = PQtransactionStatus(pg) == PQTRANS_INTRANS;
    PgResult resultado(aguardarServidor([&] { return PQexec(pg, "COMMIT"); }));
    verificarResultado(pg, resultado.get());
    if (!aberta || std::string_view(PQcmdStatus(resultado.get())) != "COMMIT")
        throw DatabaseError("A transação foi desfeita pelo servidor: nada foi gravado.", "40000");
}

void Connection::desfazer() {
    if (!emTransacao_) return;
    emTransacao_ = false;
    executarDireto("ROLLBACK");
}

}  // namespace zanto
