#pragma once

#include <string>
#include <string_view>

namespace zanto {

// The text without the blanks and control characters (bytes up to and including the blank) at
// both ends, as the host trims a label line. UTF-8 sequences never contain such bytes.
inline std::string apararControle(std::string_view texto) {
    std::size_t inicio = 0, fim = texto.size();
    while (inicio < fim && static_cast<unsigned char>(texto[inicio]) <= ' ') ++inicio;
    while (fim > inicio && static_cast<unsigned char>(texto[fim - 1]) <= ' ') --fim;
    return std::string(texto.substr(inicio, fim - inicio));
}

}  // namespace zanto
