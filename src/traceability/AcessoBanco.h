#pragma once

#include <functional>
#include <string>

namespace zanto {

class Connection;

// How an integration class reaches the database: by a database name (each unit of work runs on a
// connection opened for that name from the installation's named profile, closed afterwards) or
// by an open connection that the caller owns (work runs inside whatever transaction is open).
class AcessoBanco {
  public:
    AcessoBanco() = default;  // bound to nothing yet
    static AcessoBanco porNome(std::string dbname);
    static AcessoBanco porConexao(Connection* conexao);

    bool vinculado() const { return conexao_ != nullptr || !dbname_.empty(); }
    bool IsDBX() const { return conexao_ != nullptr; }
    const std::string& DBNAME() const { return dbname_; }
    Connection* SQLConnection() const { return conexao_; }

    // Runs the work on the bound connection, or on one opened for the name. Throws when bound to
    // nothing or when the named profile cannot be opened; errors of the work pass through.
    void executar(const std::function<void(Connection&)>& trabalho) const;

  private:
    std::string dbname_;
    Connection* conexao_ = nullptr;
};

}  // namespace zanto
