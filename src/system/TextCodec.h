#pragma once

#include <string>
#include <string_view>

namespace zanto {

// Converts between the host's 8-bit "ANSI" code page (an iconv name, by default WINDOWS-1252)
// and UTF-8. Bytes the code page cannot represent become "?".
std::string ansiParaUtf8(std::string_view texto, const std::string& codePage);
std::string utf8ParaAnsi(std::string_view texto, const std::string& codePage);

}  // namespace zanto
