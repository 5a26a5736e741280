#pragma once

#include <optional>
#include <string>

#include "registration/ResultadoConfirmacao.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// Keeps two stations on one database from writing the same thing. Inside the confirmation's
// open transaction it takes transaction-scoped locks on what the slaughter sequence is computed
// over and on the animal's identifiers, so that the sequence computed next and the checks made
// here cannot be overtaken by another station before the commit; then it checks again, on what
// is committed now, that the ear tag, the badge and the RFID tag are not registered yet and
// that the lot is not exhausted.
class UnicidadeRegistro {
  public:
    UnicidadeRegistro(CheckpointState& tela, CheckpointView& view) : tela_(tela), view_(view) {}

    // None when the animal may be written; else the refusal, for the caller to roll back and
    // show. A lock not obtained within kEsperaMaxima is a refusal too.
    std::optional<ConfirmacaoRecusada> garantir();

    // How long a station waits for another station's confirmation.
    static constexpr const char* kEsperaMaxima = "5s";

  private:
    std::optional<ConfirmacaoRecusada> travar();
    std::optional<ConfirmacaoRecusada> verificar();

    CheckpointState& tela_;
    CheckpointView& view_;
};

}  // namespace zanto
