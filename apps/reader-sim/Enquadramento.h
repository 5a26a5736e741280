#pragma once

#include <string>
#include <string_view>

namespace zanto::simulador {

// Reads an option text with escapes: \r \n \t \\ \0 \e and \xHH (one byte). Throws
// std::invalid_argument on a malformed escape.
std::string lerEscapes(std::string_view texto);

// The bytes of one packet: start string, the code, stop string.
inline std::string enquadrar(const std::string& inicio, std::string_view codigo,
                             const std::string& fim) {
    return inicio + std::string(codigo) + fim;
}

}  // namespace zanto::simulador
