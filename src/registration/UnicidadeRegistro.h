#pragma once

#include "registration/PassosDialogo.h"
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
    UnicidadeRegistro(CheckpointState& tela, CheckpointView& view, PassosDialogo& dialogo)
        : tela_(tela), view_(view), dialogo_(dialogo) {}

    // True when the animal may be written. False after a refusal: the message is on the screen
    // and the caller rolls back. A lock not obtained within kEsperaMaxima is a refusal too.
    bool garantir();

    // How long a station waits for another station's confirmation.
    static constexpr const char* kEsperaMaxima = "5s";

  private:
    bool travar();
    bool verificar();
    void recusar(const std::string& mensagem, int atalhoCampo);

    CheckpointState& tela_;
    CheckpointView& view_;
    PassosDialogo& dialogo_;
};

}  // namespace zanto
