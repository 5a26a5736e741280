#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 code points one at a time.
namespace zanto {

// Length of the valid UTF-8 sequence at texto[posicao] and its code point; 0 when the bytes there
// are no valid UTF-8 (truncated, overlong, a surrogate or past U+10FFFF).
std::size_t lerCaractereUtf8(std::string_view texto, std::size_t posicao, char32_t& codigo);

// Appends a code point as UTF-8.
void acrescentarUtf8(std::string& saida, char32_t codigo);

// The text with each byte that starts no valid UTF-8 sequence replaced by substituto; NUL and every
// other valid character are kept as they are.
std::string utf8Valido(std::string_view texto, char substituto);

// The text as the database can store it: each byte that starts no valid UTF-8 sequence, and each
// NUL, becomes U+FFFD (the replacement character); everything else is kept as it is.
std::string utf8Gravavel(std::string_view texto);

}  // namespace zanto
