#include "system/Connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "system/DatabaseError.h"
#include "system/PgResult.h"

namespace zanto {

Connection::~Connection() { close(); }

pg_conn* Connection::handle() const {
    if (!conexao_) throw DatabaseError("Conexão com o banco de dados não está aberta.");
    return conexao_;
}

namespace {

std::vector<std::string> itensDaLista(const std::string& lista) {
    std::vector<std::string> itens;
    std::size_t inicio = 0;
    for (;;) {
        const auto virgula = lista.find(',', inicio);
        std::string item = lista.substr(inicio, virgula - inicio);
        const auto primeiro = item.find_first_not_of(" \t");
        const auto ultimo = item.find_last_not_of(" \t");
        itens.push_back(primeiro == std::string::npos ? ""
                                                      : item.substr(primeiro, ultimo - primeiro + 1));
        if (virgula == std::string::npos) return itens;
        inicio = virgula + 1;
    }
}

// Connects to every host of a list at once, each attempt on its own, and keeps the first that
// completes (with target_session_attrs=read-write, the one that accepts writes). A host that is
// powered off, whose packets go unanswered, so costs nothing while another answers; libpq's own
// list walk would wait out the connect time-out of each dead host before the next. Returns null
// with `erro` set when none completed within `limite`.
PGconn* conectarAoMesmoTempo(const std::vector<const char*>& chaves,
                             std::vector<const char*> valores, std::size_t indiceHost,
                             std::size_t indicePorta, const std::vector<std::string>& hosts,
                             const std::vector<std::string>& portas,
                             std::chrono::milliseconds limite, std::string& erro) {
    struct Tentativa {
        PGconn* conexao;
        PostgresPollingStatusType estado;
        std::string nome;
    };
    std::vector<Tentativa> tentativas;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        valores[indiceHost] = hosts[i].c_str();
        valores[indicePorta] = portas[portas.size() == 1 ? 0 : i].c_str();
        PGconn* c = PQconnectStartParams(chaves.data(), valores.data(), 0);
        if (!c) continue;
        tentativas.push_back({c, PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED
                                                                : PGRES_POLLING_WRITING,
                              hosts[i] + ":" + valores[indicePorta]});
    }
    const auto fim = std::chrono::steady_clock::now() + limite;
    PGconn* escolhida = nullptr;
    for (;;) {
        std::vector<pollfd> esperas;
        std::vector<Tentativa*> ativas;
        for (auto& t : tentativas) {
            if (t.estado == PGRES_POLLING_OK) escolhida = t.conexao;
            if (t.estado != PGRES_POLLING_READING && t.estado != PGRES_POLLING_WRITING) continue;
            esperas.push_back(pollfd{PQsocket(t.conexao),
                                     static_cast<short>(t.estado == PGRES_POLLING_READING ? POLLIN
                                                                                          : POLLOUT),
                                     0});
            ativas.push_back(&t);
        }
        if (escolhida || ativas.empty()) break;
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
            fim - std::chrono::steady_clock::now());
        if (resta.count() <= 0) break;
        // Short waits: over TLS, an answer already read and decrypted by libpq leaves the socket
        // quiet, so an attempt that waits to read is polled again after each wait whatever the
        // socket says (reading never blocks). One that waits to write (its TCP connect pending)
        // is polled only once its socket is writable.
        ::poll(esperas.data(), esperas.size(), static_cast<int>(std::min<long long>(20, resta.count())));
        for (std::size_t i = 0; i < ativas.size(); ++i)
            if (esperas[i].revents || ativas[i]->estado == PGRES_POLLING_READING)
                ativas[i]->estado = PQconnectPoll(ativas[i]->conexao);
    }
    for (auto& t : tentativas) {
        if (t.conexao == escolhida) continue;
        const bool expirou =
            t.estado == PGRES_POLLING_READING || t.estado == PGRES_POLLING_WRITING;
        if (!erro.empty()) erro += "; ";
        erro += t.nome + ": " +
                (expirou ? "sem resposta em " + std::to_string(limite.count() / 1000) + " s"
                         : aparaMensagem(PQerrorMessage(t.conexao)));
        PQfinish(t.conexao);
    }
    return escolhida;
}

}  // namespace

int Connection::processoServidor() const { return conexao_ ? PQbackendPID(conexao_) : 0; }

void Connection::open(const ConnectionParams& params) {
    close();
    const std::string porta = params.port.empty() ? "5432" : params.port;
    const std::string limite = std::to_string(params.limiteConexao.count());
    // Explicit values for everything libpq would otherwise read from PG* variables or files.
    // Over TCP, a peer that silently vanished (a cut cable, a dead switch) is given up instead of
    // holding the screen forever: keepalive probes find it on an idle connection within about
    // 11 s, and a statement whose bytes stay unacknowledged fails after 10 s. Unix sockets
    // ignore both.
    // With a host list (a fail-over formation), every host is tried at once and only one that
    // accepts writes is kept, so a station always lands on the current primary, and a host that
    // is down costs no time while another answers.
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
        {"sslmode", params.certificadoAutoridade.empty() ? "prefer" : "verify-full"},
        {"sslrootcert", params.certificadoAutoridade.empty() ? "" : params.certificadoAutoridade.c_str()},
    };
    std::vector<const char*> chaves, valores;
    for (const auto& [chave, valor] : opcoes) {
        chaves.push_back(chave);
        valores.push_back(valor);
    }
    chaves.push_back(nullptr);
    valores.push_back(nullptr);
    const std::vector<std::string> hosts = itensDaLista(params.host);
    PGconn* nova = nullptr;
    if (hosts.size() > 1) {
        const std::vector<std::string> portas = itensDaLista(porta);
        if (portas.size() != 1 && portas.size() != hosts.size())
            throw DatabaseError("A lista de portas não corresponde à lista de servidores.", "08001");
        std::string erro;
        nova = conectarAoMesmoTempo(chaves, valores, 0, 1, hosts, portas, params.limiteConexao,
                                    erro);
        if (!nova) throw DatabaseError(erro, "08001");
    } else {
        nova = PQconnectdbParams(chaves.data(), valores.data(), 0);
    }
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

namespace {

// Sends COMMIT and waits for its first result, polling the socket so that `aoAguardar` runs
// while the server has not answered. Returns null after `limite` without an answer.
PGresult* enviarConfirmacao(PGconn* pg, const char* sql, std::chrono::milliseconds limite,
                            const std::function<void(std::chrono::milliseconds)>& aoAguardar) {
    using std::chrono::milliseconds;
    if (!PQsendQuery(pg, sql))
        return PQmakeEmptyPGresult(pg, PGRES_FATAL_ERROR);
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* escolhido = nullptr;  // the first error, else the last result (COMMIT's)
    for (;;) {
        // A lost connection makes PQconsumeInput fail; PQgetResult then gives the error.
        while (PQconsumeInput(pg) && PQisBusy(pg)) {
            const auto esperado = std::chrono::duration_cast<milliseconds>(
                std::chrono::steady_clock::now() - inicio);
            if (esperado >= limite) {
                PQclear(escolhido);
                return nullptr;
            }
            if (aoAguardar) aoAguardar(esperado);
            pollfd leitura{PQsocket(pg), POLLIN, 0};
            ::poll(&leitura, 1,
                   static_cast<int>(std::min<long long>(50, (limite - esperado).count())));
        }
        PGresult* resultado = PQgetResult(pg);
        if (!resultado) break;
        if (escolhido && PQresultStatus(escolhido) == PGRES_FATAL_ERROR) {
            PQclear(resultado);
        } else {
            PQclear(escolhido);
            escolhido = resultado;
        }
    }
    return escolhido ? escolhido : PQmakeEmptyPGresult(pg, PGRES_FATAL_ERROR);
}

}  // namespace

void Connection::confirmar(const std::function<void(std::chrono::milliseconds)>& aoAguardar) {
    if (!emTransacao_) throw DatabaseError("Não há transação aberta para confirmar.");
    emTransacao_ = false;
    ++contador_;
    PGconn* pg = handle();
    // Only an open, healthy transaction commits. One that met an error is rolled back by COMMIT
    // without any error (the server only answers with the tag "ROLLBACK"), and with none open
    // (ended meanwhile by a statement of its own) COMMIT answers "COMMIT" with a mere warning:
    // neither may pass for a commit.
    const bool aberta = PQtransactionStatus(pg) == PQTRANS_INTRANS;
    // A statement time limit left on the session must not cut the wait: a cancelled wait for a
    // synchronous standby answers COMMIT as if it had been replicated.
    const char* sql = aberta ? "SET LOCAL statement_timeout = 0; COMMIT" : "COMMIT";
    PgResult resultado(
        aguardarServidor([&] { return enviarConfirmacao(pg, sql, limiteConfirmacao, aoAguardar); }));
    if (!resultado) {
        close();
        throw ConfirmacaoIncerta("nenhuma resposta em " +
                                 std::to_string(limiteConfirmacao.count() / 1000) + " s");
    }
    try {
        verificarResultado(pg, resultado.get());
    } catch (const ConexaoPerdida& erro) {
        close();
        throw ConfirmacaoIncerta(erro.detalhe());
    } catch (const DatabaseError& erro) {
        // The session ended by the server (terminated, shut down) during COMMIT.
        if (PQstatus(pg) != CONNECTION_BAD && erro.sqlState().rfind("57P", 0) != 0) throw;
        const std::string texto = erro.what();
        close();
        throw ConfirmacaoIncerta(texto);
    }
    if (!aberta || std::string_view(PQcmdStatus(resultado.get())) != "COMMIT")
        throw DatabaseError("A transação foi desfeita pelo servidor: nada foi gravado.", "40000");
}

void Connection::desfazer() {
    if (!emTransacao_) return;
    emTransacao_ = false;
    executarDireto("ROLLBACK");
}

}  // namespace zanto
