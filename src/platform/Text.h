#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

// Small text helpers on 8-bit text, as the host's Trim, UpperCase and case-insensitive compare.
namespace zanto {

// The text without leading and trailing blanks, tabs and line breaks.
inline std::string aparar(std::string_view texto) {
    const auto inicio = texto.find_first_not_of(" \t\r\n");
    if (inicio == std::string_view::npos) return {};
    const auto fim = texto.find_last_not_of(" \t\r\n");
    return std::string(texto.substr(inicio, fim - inicio + 1));
}

inline std::string maiusculas(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) c = char(std::toupper(static_cast<unsigned char>(c)));
    return saida;
}

inline std::string minusculas(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) c = char(std::tolower(static_cast<unsigned char>(c)));
    return saida;
}

inline bool igualSemCaixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace zanto
