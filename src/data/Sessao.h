#pragma once

#include <memory>
#include <string>

#include "system/Connection.h"

namespace zanto {

// The session set-up that runs on every connect: the role enabled with the installation's
// password, the session's language settings, and the session company.
void prepararSessaoBanco(Connection& conexao, double empresa);

// A connection to a database named in the installation settings ([database.NAME]), with the
// session set up for the library's current session company. Throws when the name has no
// complete profile.
std::unique_ptr<Connection> abrirBancoNomeado(const std::string& nome);

}  // namespace zanto
