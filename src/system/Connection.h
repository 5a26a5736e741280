#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <unordered_map>

struct pg_conn;

namespace zanto {

// Where and as whom to connect. Every value is explicit: nothing falls back to the environment.
struct ConnectionParams {
    // Host name, address, or socket directory (starts with "/"); several, separated by commas,
    // for the nodes of a fail-over formation, tried in order.
    std::string host;
    std::string port;  // empty: 5432; with several hosts, one port per host, separated by commas
    std::string database;
    std::string user;
    std::string password;
    // How long to wait for the server to accept and answer the start-up (libpq's minimum is 2 s).
    std::chrono::seconds limiteConexao{10};
    // Take only a server that accepts writes (the primary of a formation), at every connect.
    bool somenteLeituraEscrita = false;
    // The servers' CA (PEM file): when set, TCP connections are TLS only, the server's
    // certificate checked against it and against the host's name or address (verify-full).
    std::string certificadoAutoridade;
};

// One libpq connection. Statements autocommit unless a transaction is open.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs after every successful open; a throw closes the connection and reaches the caller.
    std::function<void(Connection&)> aoConectar;

    void open(const ConnectionParams& params);
    void close();
    bool isOpen() const { return conexao_ != nullptr; }
    // False when the server has closed the connection (restart, terminated session). Outside a
    // transaction it reads what the server sent meanwhile, without a round trip.
    bool viva();
    pg_conn* handle() const;
    // The server process serving this connection (0 when closed).
    int processoServidor() const;

    void iniciarTransacao();
    // Commits; throws DatabaseError when the server rolled the transaction back instead (it had
    // met an error), so that nothing unwritten is reported as written. COMMIT is sent without
    // blocking and its answer polled: `aoAguardar`, when given, is called about every 50 ms with
    // the time waited so far (the screen repaints and says it is waiting). No statement time
    // limit applies: a cancelled synchronous-replication wait would report success. When the
    // connection is lost before the answer, or no answer came within `limiteConfirmacao`, the
    // connection is closed and ConfirmacaoIncerta thrown: the transaction may stand or not.
    void confirmar(const std::function<void(std::chrono::milliseconds)>& aoAguardar = {});
    std::chrono::milliseconds limiteConfirmacao{15000};
    void desfazer();
    bool emTransacao() const { return emTransacao_; }

    // Runs a statement text without binds (SET, BEGIN, ...).
    void executarDireto(const std::string& sql);

    // Runs `passo` with the server cancelling any of its statements that runs longer than
    // `limite` (SQLSTATE 57014). Outside a transaction the statements run in a short transaction
    // of their own, committed when `passo` returns and rolled back when it throws, so they take
    // effect as if each committed on its own. Inside the caller's transaction they run under a
    // savepoint: a failure (the limit among them) is undone alone and the caller's transaction
    // stays usable, and the caller's own limit is back afterwards.
    void comLimiteDeTempo(std::chrono::milliseconds limite, const std::function<void()>& passo);

    // Name of the server-side prepared statement for a statement text with n parameters,
    // preparing it on first use: repeated statements are parsed and planned once.
    const std::string& preparado(const std::string& sql, int quantidadeParametros);

    // Number of statements executed since the connection opened (for measuring hot paths);
    // the one-time preparation of a statement text is not counted.
    long long statementsSent() const { return contador_; }
    void contarStatement() { ++contador_; }

    // Time spent in libpq calls that send to the server and wait for its answer, since the
    // connection opened (for telling a hot path's own time from the database's).
    std::chrono::nanoseconds tempoNoServidor() const { return tempoNoServidor_; }
    // Runs one such call and adds its time.
    template <typename Chamada>
    auto aguardarServidor(Chamada&& chamada) {
        const auto inicio = std::chrono::steady_clock::now();
        auto resultado = chamada();
        tempoNoServidor_ += std::chrono::steady_clock::now() - inicio;
        return resultado;
    }

private:
    pg_conn* conexao_ = nullptr;
    std::unordered_map<std::string, std::string> preparados_;
    bool emTransacao_ = false;
    long long contador_ = 0;
    std::chrono::nanoseconds tempoNoServidor_{0};
};

}  // namespace zanto
