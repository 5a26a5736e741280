#pragma once

#include <string>

namespace zanto {

// Text helpers of the platform integration. Texts are UTF-8; "character" means a Unicode code
// point, written back as UTF-8.
class TFMXUtils {
  public:
    // Each character's code as (at least) two upper-case hexadecimal digits.
    static std::string StringToHex(const std::string& texto);
    // Pairs of hexadecimal digits from the start, each the character of that code; the first
    // character is then dropped and at most 100 remain ("00E7" gives "ç"). A pair that is not
    // hexadecimal fails.
    static std::string HexToString(const std::string& hex);
    // Replaces every "\uXXXX" escape by the character HexToString gives for its four digits.
    static std::string ReplaceHexToString(const std::string& texto);
    // The text without double quotes.
    static std::string ReplaceCommaText(const std::string& ALista);
    // The text with accented letters reduced to their 7-bit ASCII base letters.
    static std::string RemoveAcento(const std::string& AInputString);
};

}  // namespace zanto
