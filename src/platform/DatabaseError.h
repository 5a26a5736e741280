#pragma once

#include <stdexcept>
#include <string>

namespace zanto {

// An error reported by the database server or the client library; what() is the server's
// message text, sqlState() its five-character code when the server sent one.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& mensagem, std::string sqlState = {})
        : std::runtime_error(mensagem), sqlState_(std::move(sqlState)) {}
    const std::string& sqlState() const { return sqlState_; }

private:
    std::string sqlState_;
};

// The connection to the server is gone (server restarted, network cut): what was not committed
// is lost with it, and the next statement needs a new connection.
class ConexaoPerdida : public DatabaseError {
public:
    explicit ConexaoPerdida(const std::string& detalhe)
        : DatabaseError("Conexão com o banco de dados perdida: " + detalhe, "08006") {}
};

}  // namespace zanto
