#pragma once

#include <string>

namespace zanto {

// For the multi-station tests and benchmarks: when the environment variable ZANTO_SCREEN_TRACE
// (read once) names a file, every text the screen puts on its message line or its technical line
// is appended there as one line, "SECONDS.MICROSECONDS mensagem: TEXT" or "... tecnica: TEXT"
// (wall-clock time, as `date +%s.%N` gives it), and so is every error box ("... caixa: TEXT").
// When the screen has handled every reader packet it received and waits for input, it writes
// "... ocioso: N", N the packets received since it opened.
// Without the variable nothing is written.
void rastrearTela(const char* linha, const std::string& texto);

}  // namespace zanto
