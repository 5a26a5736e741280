/*
 * Converts text between a code page and UTF-8 through one shared iconv loop, with a descriptor
 * opened and closed on each call. Bad input never stops a conversion; only a page name unknown to
 * iconv throws.
 */
#include "system/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace zanto {

namespace {

std::string converter(std::string_view texto, const std::string& de, const std::string& para) {
    iconv_t cd = iconv_open(para.c_str(), de.c_str());
    // The message names whichever side is not UTF-8, since that is the page the caller chose.
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("Página de código desconhecida: " + (de == "UTF-8" ? para : de));
    std::string saida;
    saida.reserve(texto.size() * 2);
    char* entrada = const_cast<char*>(texto.data());
    std::size_t restante = texto.size();
    char buffer[256];
    while (restante > 0) {
        char* destino = buffer;
        std::size_t livre = sizeof buffer;
        const std::size_t r = iconv(cd, &entrada, &restante, &destino, &livre);
        saida.append(buffer, std::size_t(destino - buffer));
        if (r == std::size_t(-1)) {
            // A full buffer is no error: its bytes are already in saida and iconv has moved
            // entrada and restante past what it consumed, so the next round resumes there.
            if (errno == E2BIG) continue;
            // Unrepresentable or malformed input: mark it and skip one byte.
            saida += '?';
            // iconv stops at the start of the offending sequence. Skipping at least one byte
            // guarantees that the loop ends.
            ++entrada;
            --restante;
            // From UTF-8, skip the rest of the character too, so one character gives one "?".
            while (de == "UTF-8" && restante > 0 && (static_cast<unsigned char>(*entrada) & 0xC0) == 0x80) {
                ++entrada;
                --restante;
            }
        }
    }
    iconv_close(cd);
    return saida;
}

}  // namespace

std::string ansiParaUtf8(std::string_view texto, const std::string& codePage) {
    return converter(texto, codePage, "UTF-8");
}

std::string utf8ParaAnsi(std::string_view texto, const std::string& codePage) {
    return converter(texto, "UTF-8", codePage);
}

}  // namespace zanto
