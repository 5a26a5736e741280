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
        : ConexaoPerdida("Conexão com o banco de dados perdida: ", detalhe, "08006") {}
    // The cause, without the text that names the loss.
    const std::string& detalhe() const { return detalhe_; }

protected:
    ConexaoPerdida(const std::string& inicio, const std::string& detalhe, std::string sqlState)
        : DatabaseError(inicio + detalhe, std::move(sqlState)), detalhe_(detalhe) {}

private:
    std::string detalhe_;
};

// The connection was lost and a new one could not be made (server stopped or unreachable):
// the station works without the database until a later try succeeds.
class SemConexao : public ConexaoPerdida {
public:
    explicit SemConexao(const std::string& detalhe)
        : ConexaoPerdida("Sem conexão com o banco de dados: ", detalhe, "08001") {}
};

// The connection was lost while COMMIT was on its way, or the answer was not waited for any longer:
// the transaction may stand or not, and only a look at the database tells.
class ConfirmacaoIncerta : public ConexaoPerdida {
public:
    explicit ConfirmacaoIncerta(const std::string& detalhe)
        : ConexaoPerdida("Sem resposta do banco de dados à confirmação: ", detalhe, "08007") {}
};

}  // namespace zanto
