/*
 * Looks a name up by scanning a private copy of the text afresh on each call, line by line, so the
 * first line with that name wins.
 */
#include "host/ConnectionText.h"
#include "system/Text.h"

#include <algorithm>
#include <cctype>

namespace zanto {

ConnectionText::ConnectionText(std::string_view texto) : texto_(texto) {}

std::string ConnectionText::valor(std::string_view nome) const {
    std::size_t inicio = 0;
    // The bound is inclusive: empty text, or text ending in a line end, yields one last empty
    // line, which holds no "=" and leaves by the break.
    while (inicio <= texto_.size()) {
        std::size_t fim = texto_.find_first_of("\r\n", inicio);
        if (fim == std::string::npos) fim = texto_.size();
        const std::string_view linha(texto_.data() + inicio, fim - inicio);
        const std::size_t igual = linha.find('=');
        if (igual != std::string_view::npos) {
            if (igualSemCaixa(linha.substr(0, igual), nome))
                return std::string(linha.substr(igual + 1));
        }
        if (fim == texto_.size()) break;
        // CR LF ends one line, not two.
        inicio =
            fim +
            ((texto_[fim] == '\r' && fim + 1 < texto_.size() && texto_[fim + 1] == '\n') ? 2 : 1);
    }
    return {};
}

}  // namespace zanto
