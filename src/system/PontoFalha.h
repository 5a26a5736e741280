#pragma once

namespace zanto {

// Crash points for the crash-safety tests: when the environment variable ZANTO_FAILPOINT (read
// once, at the first call) names this point, the process kills itself with SIGKILL there, as a
// power cut or a killed process would stop it. Without the variable nothing happens.
void pontoFalha(const char* nome);

}  // namespace zanto
