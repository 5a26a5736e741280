#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "system/DateTime.h"
#include "system/Value.h"

// Small database and environment helpers shared by the screen and the registration. Each runs
// one statement on the main connection and keeps nothing open after it returns.
namespace zanto {

DateTime DataHoraServidor();
int EmpresaSessao();
// A column of the single-row configuration table; null when the table has no row. The column
// name must be a plain identifier: anything else is refused before any statement is built.
Value ValorConfiguracao(std::string_view coluna);
// Next value of the named sequence (the name is trimmed); any failure reads
// "Sequence <name> não existe!".
double ProximoValorSequencia(std::string_view sequencia);
void LimparListaParametro(int chave);
// Stores a value under a key of the list-parameter table, in the column its type calls for.
void InserirListaParametro(int chave, const Value& valor);
std::string NomeEstacao();
bool ContemNaoDigito(std::string_view texto);
// First column of the first row of "SELECT campo FROM tabela WHERE chave = :valor [AND (extra)]"
// as text, or null. Table, field and key column are identifiers chosen by the code.
Value BuscarValor(std::string_view tabela, std::string_view campo, std::string_view colunaChave,
                  const Value& valorChave, std::string_view condicaoExtra = {});
// Hexadecimal digits of UTF-16LE bytes, decoded to UTF-8 text; stops at the first non-hex digit.
std::string HexParaTexto(std::string_view hex);

// The station-name rule on given inputs, for testing without touching the process environment.
std::string escolherNomeEstacao(std::optional<std::string> clientName, std::string computador);

}  // namespace zanto
