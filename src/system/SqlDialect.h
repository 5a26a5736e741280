#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The one place where the host database's Oracle forms (packaged routines, anonymous blocks,
// sequence calls, the server clock) become PostgreSQL statement text. Only names chosen by the
// code pass through here; values always travel as bind variables.
namespace zanto::dialeto {

// True for a plain or dotted SQL identifier: letters, digits, "_", "$", "#", not starting with a
// digit. Anything else must never reach statement text.
bool identificadorValido(std::string_view nome);

// Throws std::invalid_argument when the name is not a plain (optionally dotted) identifier.
void exigirIdentificador(std::string_view nome, std::string_view oQue);

// "OWNER.PACKAGE.ROUTINE" becomes "package.routine" (one schema per package);
// "OWNER.ROUTINE" becomes "owner.routine"; always lower case.
std::string rotina(std::string_view nomeOracle);

// The anonymous block "BEGIN routine(:a, :b); END;" as one PostgreSQL statement.
std::string bloco(std::string_view nomeOracle, std::initializer_list<std::string_view> binds = {});

// "NEXTVAL" of a sequence named by the code, for use inside a statement.
std::string proximoValor(std::string_view sequenciaOracle);

// A statement returning the next value of a sequence named by a bind variable ":SEQUENCIA",
// as column SEQUENCIAL; the name is resolved by the server, never pasted into the text.
inline constexpr const char* kProximoValorPorNome =
    "SELECT nextval(CAST(:SEQUENCIA AS text)::regclass) AS SEQUENCIAL";

// The server clock (Oracle SYSDATE), seconds precision.
inline constexpr const char* kDataHoraServidor = "localtimestamp(0)";

}  // namespace zanto::dialeto
