#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

// Small text helpers on 8-bit text, as the host's Trim, UpperCase and case-insensitive compare.
namespace zanto {

// The text without the blanks and control characters (every byte up to the space, NUL
// included) at both ends, as the host's Trim.
inline std::string aparar(std::string_view texto) {
    const auto util = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto inicio = std::find_if(texto.begin(), texto.end(), util);
    if (inicio == texto.end()) return {};
    const auto fim = std::find_if(texto.rbegin(), texto.rend(), util).base();
    return std::string(inicio, fim);
}

// Characters of UTF-8 text (not bytes): how many there are, and the run of at most
// `quantidade` characters starting at character `inicio` (0-based).
inline std::size_t tamanhoCaracteres(std::string_view texto) {
    return std::size_t(std::count_if(texto.begin(), texto.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

inline std::string trechoCaracteres(std::string_view texto, std::size_t inicio,
                                    std::size_t quantidade) {
    // Byte offset of the character at position n (the end when there are fewer).
    const auto deslocamento = [&texto](std::size_t n) {
        std::size_t i = 0;
        for (; i < texto.size(); ++i)
            if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80 && n-- == 0) return i;
        return i;
    };
    const std::size_t de = deslocamento(inicio);
    const std::size_t ate = deslocamento(inicio + quantidade);
    return std::string(texto.substr(de, ate - de));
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
