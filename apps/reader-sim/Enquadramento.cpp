/*
 * Turns the escaped text of a command-line option into raw bytes, so that control characters can
 * be typed in a shell. One pass copies plain characters and replaces each escape with a single
 * byte. Malformed input throws with the whole text quoted, so no partial result gets out.
 */
#include "Enquadramento.h"

#include <stdexcept>

namespace zanto::simulador {

namespace {

// Returns -1 for a non-digit, which the \x case also uses for a digit missing at the end of the
// text.
int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string lerEscapes(std::string_view texto) {
    std::string saida;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\\') {
            saida.push_back(texto[i]);
            continue;
        }
        if (++i == texto.size())
            throw std::invalid_argument("\\ at the end of \"" + std::string(texto) + "\"");
        switch (texto[i]) {
            case 'r':
                saida.push_back('\r');
                break;
            case 'n':
                saida.push_back('\n');
                break;
            case 't':
                saida.push_back('\t');
                break;
            case 'e':
                saida.push_back('\x1b');
                break;
            // Takes one digit only: \012 gives a NUL byte followed by the characters 1 and 2.
            case '0':
                saida.push_back('\0');
                break;
            case '\\':
                saida.push_back('\\');
                break;
            case 'x': {
                const int alto = i + 1 < texto.size() ? valorHex(texto[i + 1]) : -1;
                const int baixo = i + 2 < texto.size() ? valorHex(texto[i + 2]) : -1;
                if (alto < 0 || baixo < 0)
                    throw std::invalid_argument("\\x needs two hex digits in \"" +
                                                std::string(texto) + "\"");
                // \x1B gives 1 * 16 + 11 = 27. Exactly two digits are used, so \x0D5 is byte 13
                // followed by the character 5.
                saida.push_back(static_cast<char>(alto * 16 + baixo));
                i += 2;
                break;
            }
            default:
                throw std::invalid_argument(std::string("unknown escape \\") + texto[i] + " in \"" +
                                            std::string(texto) + "\"");
        }
    }
    return saida;
}

}  // namespace zanto::simulador
