/*
 * Turns a failed libpq result into an exception: ConexaoPerdida when the connection is gone,
 * DatabaseError otherwise. Neither function frees the result, which stays with the caller.
 */
#include "system/PgResult.h"

#include "system/DatabaseError.h"

namespace zanto {

// The end is trimmed first, then the prefix: "ERROR:  x\n" becomes "x".
std::string aparaMensagem(std::string mensagem) {
    while (!mensagem.empty() && (mensagem.back() == '\n' || mensagem.back() == ' '))
        mensagem.pop_back();
    for (const char* prefixo : {"ERROR:  ", "FATAL:  "})
        if (mensagem.rfind(prefixo, 0) == 0) mensagem.erase(0, std::char_traits<char>::length(prefixo));
    return mensagem;
}

void verificarResultado(PGconn* conexao, PGresult* resultado) {
    // libpq may return no result at all, which counts as a fatal error.
    const ExecStatusType status = resultado ? PQresultStatus(resultado) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // Tested before the result's own fields, so a lost connection is reported as such even when a
    // result exists.
    if (PQstatus(conexao) == CONNECTION_BAD) {
        // Only the first line: libpq adds an explanation on the lines after it.
        std::string texto = aparaMensagem(PQerrorMessage(conexao));
        texto = texto.substr(0, texto.find('\n'));
        throw ConexaoPerdida(texto.empty() ? "sem resposta do servidor" : texto);
    }
    if (!resultado) throw DatabaseError(aparaMensagem(PQerrorMessage(conexao)));
    const char* primaria = PQresultErrorField(resultado, PG_DIAG_MESSAGE_PRIMARY);
    const char* estado = PQresultErrorField(resultado, PG_DIAG_SQLSTATE);
    std::string mensagem = primaria ? primaria : aparaMensagem(PQresultErrorMessage(resultado));
    if (mensagem.empty()) mensagem = aparaMensagem(PQerrorMessage(conexao));
    throw DatabaseError(mensagem, estado ? estado : "");
}

}  // namespace zanto
