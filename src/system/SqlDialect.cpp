/*
 * Builds PostgreSQL text by splitting names at their dots, checking each piece against a small
 * character set and lower-casing routine and sequence names. rotina, bloco and proximoValor check
 * a name before adding it to the text, so a bad one throws and no statement comes back. Nothing is
 * kept between calls.
 */
#include "system/SqlDialect.h"
#include "system/Text.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace zanto::dialeto {

namespace {

// The pieces are views into the caller's text, which must outlive them. An empty piece is kept:
// "A..B" gives "A", "", "B" and "A." ends in "", which is how identificadorValido catches stray
// dots.
std::vector<std::string_view> partes(std::string_view nome) {
    std::vector<std::string_view> saida;
    std::size_t inicio = 0;
    while (true) {
        const std::size_t ponto = nome.find('.', inicio);
        saida.push_back(nome.substr(inicio, ponto - inicio));
        if (ponto == std::string_view::npos) break;
        inicio = ponto + 1;
    }
    return saida;
}

}  // namespace

bool identificadorValido(std::string_view nome) {
    if (nome.empty()) return false;
    for (std::string_view parte : partes(nome)) {
        if (parte.empty() || std::isdigit(static_cast<unsigned char>(parte.front()))) return false;
        const bool ok = std::all_of(parte.begin(), parte.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
        });
        if (!ok) return false;
    }
    return true;
}

void exigirIdentificador(std::string_view nome, std::string_view oQue) {
    if (!identificadorValido(nome))
        throw std::invalid_argument(std::string(oQue) + " inválido: \"" + std::string(nome) + "\"");
}

std::string rotina(std::string_view nomeOracle) {
    exigirIdentificador(nomeOracle, "Nome de rotina");
    const auto nomes = partes(nomeOracle);
    // Only a three-part name loses its owner: "DONO.PKG_X.GRAVA" gives "pkg_x.grava", while
    // "DONO.GRAVA" keeps both parts.
    if (nomes.size() == 3) return minusculas(nomes[1]) + "." + minusculas(nomes[2]);
    return minusculas(nomeOracle);
}

std::string bloco(std::string_view nomeOracle, std::initializer_list<std::string_view> binds) {
    std::string sql = "SELECT " + rotina(nomeOracle) + "(";
    bool primeiro = true;
    for (std::string_view bind : binds) {
        // Bind names keep their case, so they must match the names bound later.
        exigirIdentificador(bind, "Nome de parâmetro");
        if (!primeiro) sql += ", ";
        sql += ":";
        sql += bind;
        primeiro = false;
    }
    return sql + ")";
}

std::string proximoValor(std::string_view sequenciaOracle) {
    exigirIdentificador(sequenciaOracle, "Nome de sequence");
    // The check admits no quote character, so the name cannot end the literal early.
    return "nextval('" + minusculas(sequenciaOracle) + "')";
}

}  // namespace zanto::dialeto
