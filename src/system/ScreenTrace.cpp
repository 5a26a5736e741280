/*
 * Appends time-stamped lines to a trace file that is opened on the first call and then kept open;
 * without a file, calls do nothing.
 */
#include "system/ScreenTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zanto {

void rastrearTela(const char* linha, const std::string& texto) {
    static std::FILE* const arquivo = [] {
        const char* caminho = std::getenv("ZANTO_SCREEN_TRACE");
        return caminho && *caminho ? std::fopen(caminho, "a") : nullptr;
    }();
    if (!arquivo) return;
    std::string umaLinha = texto;
    // Line breaks become spaces so that each call adds exactly one line.
    for (char& c : umaLinha)
        if (c == '\n' || c == '\r') c = ' ';
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Zero-padding keeps the fraction right: 5000042 microseconds print as 5.000042.
    std::fprintf(arquivo, "%lld.%06lld %s: %s\n", static_cast<long long>(micros / 1000000),
                 static_cast<long long>(micros % 1000000), linha, umaLinha.c_str());
    std::fflush(arquivo);
}

}  // namespace zanto
