#include <gtest/gtest.h>

#include <string>

#include "system/Utf8.h"

namespace zanto {
namespace {

// A byte that starts no well-formed UTF-8 sequence is replaced one byte at a time, by "?" in a
// reading and by U+FFFD in a text to store; the two agree on which bytes those are.
struct Caso {
    const char* nome;
    std::string texto;
    std::string valido;  // utf8Valido(texto, '?')
};

class Utf8 : public ::testing::TestWithParam<Caso> {};

TEST_P(Utf8, CadaByteInvalidoSubstituido) {
    const Caso& c = GetParam();
    EXPECT_EQ(utf8Valido(c.texto, '?'), c.valido);
    // Stored, the same bytes become U+FFFD, and so does NUL, which stays in a reading.
    std::string esperado;
    for (char b : c.valido)
        esperado += b == '?' || b == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, b);
    EXPECT_EQ(utf8Gravavel(c.texto), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8,
    ::testing::Values(
        Caso{"Ascii", "A1 b", "A1 b"},
        Caso{"NulKept", std::string("a\0b", 3), std::string("a\0b", 3)},
        Caso{"TwoThreeFourBytes", "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x90\x84", "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x90\x84"},
        Caso{"Latin1", "\xE7\xE3o\xFF", "??o?"},
        Caso{"Truncated", "12\xE2\x82", "12??"},
        Caso{"LoneContinuation", "\x80" "a\xBF", "?a?"},
        Caso{"OverlongTwo", "\xC0\x80\xC1\xBF", "????"},
        Caso{"OverlongThree", "\xE0\x80\xAF\xE0\x9F\xBF", "??????"},
        Caso{"OverlongFour", "\xF0\x8F\xBF\xBF", "????"},
        Caso{"Surrogate", "\xED\xA0\x80\xED\xBF\xBF", "??????"},
        Caso{"LastBeforeSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
        Caso{"AboveMaximum", "\xF4\x90\x80\x80\xF5\x80", "??????"},
        Caso{"Maximum", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace zanto
