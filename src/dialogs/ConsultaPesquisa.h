#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "system/Query.h"
#include "system/Value.h"

namespace zanto {

// Lines that mark where a search statement's condition and ordering are replaced.
inline constexpr const char* kMarcadorWhere = "/* Clausula WHERE */";
inline constexpr const char* kMarcadorOrderBy = "/* Clausula ORDER BY */";

// The bind variable that carries the typed word; the word never becomes statement text.
inline constexpr const char* kParametroPalavra = "PALAVRA_PESQUISA";

// How long a search's statement may run before the server cancels it.
inline constexpr std::chrono::milliseconds kLimitePesquisaPadrao{10000};

// What the user is told when a search was cancelled for running longer than `limite`.
std::string mensagemPesquisaDemorada(std::chrono::milliseconds limite);

// Entries of the operator chooser, in order.
inline constexpr std::array<const char*, 9> kOperadoresPesquisa = {
    "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};

// Case options of a search: upper-case both sides, lower-case both sides, or compare as typed.
enum class TCaixaPesquisa { Maiusculas, Minusculas, Identico };

// Search style of the single-value dialog.
enum class pgStyle { pgSingle, pgWordSearch };

// A name written as a quoted identifier, any double quote inside doubled.
std::string identificadorEntreAspas(std::string_view nome);

// The server's spelling of a column a caller names: the column whose reported or original name
// matches (exactly first, then ignoring case); the name itself when none does.
std::string nomeNoServidor(const std::vector<Column>& colunas, std::string_view nome);

// True when the name is "ROWID" in any case.
bool ehRowid(std::string_view nome);

// A comparison of the search condition and the value bound to it.
struct TPredicado {
    std::string comparacao;  // e.g. "LIKE :PALAVRA_PESQUISA"
    Value valor;
};

// The comparison for an operator entry and a word (already trimmed and cased): "Contendo",
// "Iniciado" and "Finalizado" become LIKE patterns; the other entries compare with the word.
// An empty word compared with =, <, ... binds null, as the host's database treats an empty
// text, so it matches nothing instead of failing on a non-text column.
TPredicado Predicado(std::string_view operador, std::string_view palavra);

// The whole condition line "WHERE <column expression> <comparison>" for a column, a case option,
// an operator entry and the typed word (trimmed here). Non-text columns are read as text where
// the comparison needs text (case functions, LIKE).
TPredicado CondicaoPesquisa(const Column& coluna, TCaixaPesquisa caixa, std::string_view operador,
                            std::string_view palavra);

// A search statement held as lines, with the two marker lines.
class TLinhasConsulta {
  public:
    TLinhasConsulta() = default;
    explicit TLinhasConsulta(std::vector<std::string> linhas) : FLinhas(std::move(linhas)) {}

    const std::vector<std::string>& linhas() const { return FLinhas; }
    // Replaces every line between the WHERE marker and the ORDER BY marker.
    void substituirCondicao(const std::vector<std::string>& condicao);
    // Replaces the lines from the ORDER BY marker to the end by the marker and the ordering.
    void substituirOrdenacao(const std::string& ordenacao);
    std::string texto() const;

  private:
    std::vector<std::string> FLinhas;
};

}  // namespace zanto
