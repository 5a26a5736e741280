#pragma once

#include <signal.h>

namespace zanto::ferramentas {

// Set when the tool is asked to stop (INT, TERM, HUP); the main loop ends on it.
inline volatile sig_atomic_t g_parar = 0;

inline void aoSinalDeParada(int) {
    g_parar = 1;
}

// INT, TERM and HUP ask the tool to stop; a peer that went away is no signal (SIGPIPE ignored).
inline void instalarSinaisDeParada() {
    struct sigaction acao {};
    acao.sa_handler = aoSinalDeParada;
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
    sigaction(SIGHUP, &acao, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace zanto::ferramentas
