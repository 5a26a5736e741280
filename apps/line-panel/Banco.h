#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Configuracao.h"

struct pg_conn;

namespace painel {

using Campo = std::optional<std::string>;
using Linha = std::vector<Campo>;

struct Resultado {
    std::vector<std::string> colunas;
    std::vector<Linha> linhas;
    // The value of a row's column by name ("" for null).
    std::string valor(std::size_t linha, const std::string& coluna) const;
    bool nulo(std::size_t linha, const std::string& coluna) const;
    std::size_t indice(const std::string& coluna) const;
};

struct ErroBanco : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Connections of the panel's read-only role, kept for reuse. Every session prefers a standby of
// a fail-over formation (target_session_attrs=prefer-standby), is read-only and cuts a statement
// after a few seconds. Statements are always parameterised.
class Banco {
  public:
    explicit Banco(const Configuracao& configuracao);
    ~Banco();

    Resultado consultar(const std::string& sql, const std::vector<Campo>& parametros = {});

  private:
    pg_conn* tomar();
    void devolver(pg_conn* conexao);

    Configuracao configuracao_;
    std::mutex mutex_;
    std::vector<pg_conn*> livres_;
};

}  // namespace painel
