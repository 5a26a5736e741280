/*
 * Runs a unit of work on a borrowed connection or on one opened just for it. A borrowed connection
 * wins over a name and must outlive this object.
 */
#include "traceability/AcessoBanco.h"

#include <stdexcept>

#include "data/Sessao.h"
#include "system/Connection.h"

namespace zanto {

AcessoBanco AcessoBanco::porNome(std::string dbname) {
    AcessoBanco acesso;
    acesso.dbname_ = std::move(dbname);
    return acesso;
}

AcessoBanco AcessoBanco::porConexao(Connection* conexao) {
    AcessoBanco acesso;
    acesso.conexao_ = conexao;
    return acesso;
}

void AcessoBanco::executar(const std::function<void(Connection&)>& trabalho) const {
    if (conexao_) {
        trabalho(*conexao_);
        return;
    }
    if (dbname_.empty())
        throw std::runtime_error(
            "Integração sem banco de dados: informe a conexão ou o nome do banco.");
    // The unique_ptr releases the connection even when trabalho throws.
    const std::unique_ptr<Connection> conexao = abrirBancoNomeado(dbname_);
    trabalho(*conexao);
}

}  // namespace zanto
