// The rewriting of named bind variables (":name" into "$n") over any statement text:
// - the output is the input with each rewritten ":name" replaced by "$n", every other character
//   kept in place, n counting the distinct names (upper case) in order of first appearance;
// - the same text put inside a quoted string, an E'' string, a quoted identifier, a
//   dollar-quoted string or a comment comes out unchanged and without names.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "system/Query.h"

namespace {

bool caractereDeNome(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

std::string maiusculas(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) c = char(std::toupper(static_cast<unsigned char>(c)));
    return saida;
}

// Checks that `saida` is `sql` with placeholders replaced, as described above.
void verificarAlinhamento(std::string_view sql, std::string_view saida,
                          const std::vector<std::string>& nomes) {
    std::size_t i = 0, o = 0;
    std::size_t proximoNovo = 1;
    std::vector<bool> usados(nomes.size(), false);
    while (i < sql.size() || o < saida.size()) {
        if (i < sql.size() && o < saida.size() && sql[i] == saida[o]) {
            ++i;
            ++o;
            continue;
        }
        // Only a placeholder may differ: ":name" in the input, "$n" in the output.
        if (i >= sql.size() || o >= saida.size() || sql[i] != ':' || saida[o] != '$') std::abort();
        std::size_t fimNome = i + 1;
        while (fimNome < sql.size() && caractereDeNome(sql[fimNome])) ++fimNome;
        std::size_t fimNumero = o + 1;
        while (fimNumero < saida.size() &&
               std::isdigit(static_cast<unsigned char>(saida[fimNumero])))
            ++fimNumero;
        if (fimNome == i + 1 || fimNumero == o + 1 || saida[o + 1] == '0') std::abort();
        const std::size_t n = std::stoul(std::string(saida.substr(o + 1, fimNumero - o - 1)));
        if (n < 1 || n > nomes.size()) std::abort();
        if (nomes[n - 1] != maiusculas(sql.substr(i + 1, fimNome - i - 1))) std::abort();
        if (!usados[n - 1]) {
            // Names are numbered in order of first appearance.
            if (n != proximoNovo) std::abort();
            usados[n - 1] = true;
            ++proximoNovo;
        }
        i = fimNome;
        o = fimNumero;
    }
    if (proximoNovo != nomes.size() + 1) std::abort();
}

// The text inside a protected context must come out unchanged and without names.
void verificarProtegido(const std::string& sql) {
    std::vector<std::string> nomes;
    const std::string saida = zanto::converterParametros(sql, nomes);
    if (saida != sql || !nomes.empty()) std::abort();
}

std::string dobrar(std::string_view texto, char aspa) {
    std::string saida;
    for (char c : texto) {
        if (c == aspa) saida += aspa;
        saida += c;
    }
    return saida;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string sql(reinterpret_cast<const char*>(dados), tamanho);
    std::vector<std::string> nomes;
    const std::string saida = zanto::converterParametros(sql, nomes);
    verificarAlinhamento(sql, saida, nomes);

    verificarProtegido("SELECT '" + dobrar(sql, '\'') + "' AS t");
    verificarProtegido("SELECT \"" + dobrar(sql, '"') + "\" FROM t");
    std::string escapado;
    for (char c : sql) {
        if (c == '\\' || c == '\'') escapado += '\\';
        escapado += c;
    }
    verificarProtegido("SELECT E'" + escapado + "'");
    if (sql.find("$q$") == std::string::npos) verificarProtegido("SELECT $q$" + sql + "$q$");
    if (sql.find('\n') == std::string::npos) verificarProtegido("SELECT 1 -- " + sql + "\n");
    if (sql.find("/*") == std::string::npos && sql.find("*/") == std::string::npos)
        verificarProtegido("SELECT /* " + sql + " */ 1");
    return 0;
}
