#pragma once

#include <string>
#include <string_view>

namespace zanto {

// The host's connection text: "name=value" lines ending at CR, LF or CR LF. Names match without
// regard to case; the value is everything after the first "="; nothing is trimmed; an absent name
// yields an empty value.
class ConnectionText {
public:
    explicit ConnectionText(std::string_view texto);
    std::string valor(std::string_view nome) const;

private:
    std::string texto_;
};

}  // namespace zanto
