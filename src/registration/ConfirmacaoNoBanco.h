#pragma once

#include <chrono>
#include <string>

#include "system/Connection.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// The commit of a confirmation, as the station must do it: the screen keeps painting while the
// database has not answered, says after a few seconds that it is waiting for the database's
// confirmation, and never shows a registration as done before the commit is acknowledged. When
// the outcome is unknown (the connection lost during COMMIT, or no answer within the
// connection's limit), the station connects again and looks the registration up by its ear tag,
// and the message line says whether it stands, or whether it is still pending on the server that
// was not answering (its server process still there: it may yet be written).
class ConfirmacaoNoBanco {
public:
    ConfirmacaoNoBanco(CheckpointState& tela, CheckpointView& view) : tela_(tela), view_(view) {}

    // True when the commit was acknowledged; false when its outcome was unknown (the screen has
    // said what the look-up found). Any other failure throws, as Connection::confirmar does.
    bool confirmar(Connection& conexao);

    // How long the screen stays as it is before it says it is waiting.
    static constexpr std::chrono::seconds avisoEspera{3};

private:
    void aguardando(std::chrono::milliseconds esperado);
    void verificarRegistro(const std::string& motivo);

    CheckpointState& tela_;
    CheckpointView& view_;
    long long segundosMostrados_ = -1;
    // The server (host:port) and its process that were given the COMMIT.
    std::string servidor_;
    int processo_ = 0;
};

}  // namespace zanto
