#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace zanto {

struct PgResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

// Trims the trailing line breaks and the "ERROR:  " prefix libpq puts around server messages.
std::string aparaMensagem(std::string mensagem);

// Throws DatabaseError with the server's message when the result is not a success.
void verificarResultado(PGconn* conexao, PGresult* resultado);

}  // namespace zanto
