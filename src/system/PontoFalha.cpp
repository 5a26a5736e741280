/*
 * Kills the process at one chosen crash point.
 */
#include "system/PontoFalha.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zanto {

void pontoFalha(const char* nome) {
    static const std::string escolhido = [] {
        const char* valor = std::getenv("ZANTO_FAILPOINT");
        return std::string(valor ? valor : "");
    }();
    // SIGKILL cannot be caught, so no destructor or exit handler runs.
    if (!escolhido.empty() && escolhido == nome) std::raise(SIGKILL);
}

}  // namespace zanto
