/*
 * Converts text between UTF-8, hexadecimal codes and plain ASCII. Character work is done on
 * UTF-32: a text is decoded into code points first, and results that hold characters are encoded
 * again at the end. HexToString and ReplaceHexToString share one hex parser, so its length limit
 * and its exception apply to both. Nothing is kept between calls.
 */
#include "traceability/TFMXUtils.h"

#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "system/Utf8.h"

namespace zanto {

namespace {

// Code points of a UTF-8 text; a byte that is not valid UTF-8 stands for itself.
std::u32string decodificar(std::string_view texto) {
    std::u32string saida;
    for (std::size_t p = 0; p < texto.size();) {
        char32_t codigo = 0;
        const std::size_t n = lerCaractereUtf8(texto, p, codigo);
        saida += n ? codigo : char32_t(static_cast<unsigned char>(texto[p]));
        // A length of 0 marks an invalid byte; stepping over it by one keeps the loop moving.
        p += n ? n : 1;
    }
    return saida;
}

std::string codificar(std::u32string_view texto) {
    std::string saida;
    for (const char32_t c : texto) acrescentarUtf8(saida, c);
    return saida;
}

int digitoHex(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    return -1;
}

std::u32string hexParaCaracteres(std::u32string_view hex) {
    std::u32string saida;
    // An odd digit at the end has no partner and is ignored.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int alto = digitoHex(hex[i]), baixo = digitoHex(hex[i + 1]);
        if (alto < 0 || baixo < 0)
            throw std::invalid_argument("'$" + codificar(hex.substr(i, 2)) +
                                        "' is not a valid integer value");
        saida += char32_t(alto * 16 + baixo);
    }
    // Every pair has been parsed by now, so a bad pair beyond the limit still throws. Dropping the
    // first character before the cut lets 101 pairs yield the full 100.
    if (!saida.empty()) saida.erase(0, 1);
    if (saida.size() > 100) saida.resize(100);
    return saida;
}

// Latin-1 letters with their base letter (from U+00C0); 0 where there is none.
using namespace std::string_view_literals;
// The sv suffix keeps the embedded zeros; a plain C string would end at the first one, index 23
// (U+00D7).
constexpr std::string_view kSemAcentoC0 =
    "AAAAAAACEEEEIIII"
    "DNOOOOO\0OUUUUY\0s"
    "aaaaaaaceeeeiiii"
    "dnooooo\0ouuuuy\0y"sv;
static_assert(kSemAcentoC0.size() == 64);

}  // namespace

std::string TFMXUtils::StringToHex(const std::string& texto) {
    std::string saida;
    char buffer[16];
    for (const char32_t c : decodificar(texto)) {
        std::snprintf(buffer, sizeof buffer, "%02X", unsigned(c));
        saida += buffer;
    }
    return saida;
}

std::string TFMXUtils::HexToString(const std::string& hex) {
    return codificar(hexParaCaracteres(decodificar(hex)));
}

std::string TFMXUtils::ReplaceHexToString(const std::string& texto) {
    std::u32string atual = decodificar(texto);
    const std::u32string marca = U"\\u";
    // Each pass replaces an escape of up to six characters by at most one: the text shrinks, so
    // the loop ends.
    for (auto posicao = atual.find(marca); posicao != std::u32string::npos;
         posicao = atual.find(marca)) {
        // Near the end of the text both substr calls may return less; with fewer than two whole
        // pairs the escape is replaced by nothing.
        const std::u32string escape = atual.substr(posicao, 6);
        const std::u32string caractere = hexParaCaracteres(atual.substr(posicao + 2, 4));
        std::u32string novo;
        std::size_t inicio = 0;
        for (auto achado = atual.find(escape); achado != std::u32string::npos;
             achado = atual.find(escape, inicio)) {
            novo.append(atual, inicio, achado - inicio);
            novo += caractere;
            inicio = achado + escape.size();
        }
        novo.append(atual, inicio);
        atual = std::move(novo);
    }
    return codificar(atual);
}

std::string TFMXUtils::ReplaceCommaText(const std::string& ALista) {
    std::string saida;
    for (const char c : ALista)
        if (c != '"') saida += c;
    return saida;
}

std::string TFMXUtils::RemoveAcento(const std::string& AInputString) {
    std::u32string texto = decodificar(AInputString);
    for (char32_t& c : texto) {
        if (c < 0x80) continue;
        // U+00E7 gives index 39, 'c'; codes outside the table become '?'.
        const char base = c >= 0xC0 && c <= 0xFF ? kSemAcentoC0[c - 0xC0] : '\0';
        c = base ? char32_t(base) : U'?';
    }
    return codificar(texto);
}

}  // namespace zanto
