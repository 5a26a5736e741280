/*
 * Decodes, encodes and repairs UTF-8. lerCaractereUtf8 holds the validity rules, and both repair
 * functions walk the text with it, copying the original bytes of good characters and stepping one
 * byte past bad ones.
 */
#include "system/Utf8.h"

namespace zanto {

// posicao must be inside the text, because the first byte is read unchecked. When 0 is returned
// codigo may hold a partial value, so test the length first.
std::size_t lerCaractereUtf8(std::string_view texto, std::size_t posicao, char32_t& codigo) {
    const auto b0 = static_cast<unsigned char>(texto[posicao]);
    std::size_t n;
    if (b0 < 0x80) {
        codigo = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        codigo = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        codigo = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        codigo = b0 & 0x07;
    } else {
        return 0;
    }
    if (posicao + n > texto.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(texto[posicao + i]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0xC0 | 0x29 =
        // 0xE9.
        codigo = (codigo << 6) | (b & 0x3F);
    }
    // Smallest code point for each length, indexed by n. C0 80 decodes to 0, below the 0x80 needed
    // for two bytes, so it is refused as overlong.
    static constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codigo < kMinimo[n] || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
        return 0;
    return n;
}

// The range is not checked here: the caller must pass a valid code point, at most 0x10FFFF and no
// surrogate.
void acrescentarUtf8(std::string& saida, char32_t c) {
    if (c < 0x80) {
        saida += char(c);
    } else if (c < 0x800) {
        saida += char(0xC0 | (c >> 6));
        saida += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        saida += char(0xE0 | (c >> 12));
        saida += char(0x80 | ((c >> 6) & 0x3F));
        saida += char(0x80 | (c & 0x3F));
    } else {
        saida += char(0xF0 | (c >> 18));
        saida += char(0x80 | ((c >> 12) & 0x3F));
        saida += char(0x80 | ((c >> 6) & 0x3F));
        saida += char(0x80 | (c & 0x3F));
    }
}

std::string utf8Valido(std::string_view texto, char substituto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t p = 0; p < texto.size();) {
        char32_t codigo = 0;
        const std::size_t n = lerCaractereUtf8(texto, p, codigo);
        if (n == 0) {
            saida += substituto;
            // Moving a single byte keeps a good character that follows: C3 41 gives the substitute
            // and then "A".
            ++p;
        } else {
            saida.append(texto.substr(p, n));
            p += n;
        }
    }
    return saida;
}

std::string utf8Gravavel(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t p = 0; p < texto.size();) {
        char32_t codigo = 0;
        const std::size_t n = lerCaractereUtf8(texto, p, codigo);
        // A NUL decodes as valid with length 1, hence the separate test and the one-byte step
        // shared with bad bytes.
        if (n == 0 || codigo == 0) {
            acrescentarUtf8(saida, 0xFFFD);
            ++p;
        } else {
            saida.append(texto.substr(p, n));
            p += n;
        }
    }
    return saida;
}

}  // namespace zanto
