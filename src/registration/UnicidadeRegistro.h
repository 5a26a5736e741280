#pragma once

#include "checkpoint/CheckpointView.h"

namespace zanto {

class RegistrationRules;

// Keeps two stations on one database from writing the same thing. Inside the confirmation's
// open transaction it takes transaction-scoped locks on what the slaughter sequence is computed
// over and on the animal's identifiers, so that the sequence computed next and the checks made
// here cannot be overtaken by another station before the commit; then it checks again, on what
// is committed now, that the ear tag, the badge and the RFID tag are not registered yet and
// that the lot is not exhausted.
class UnicidadeRegistro {
  public:
    UnicidadeRegistro(RegistrationRules& regras, CheckpointView& view)
        : regras_(regras), view_(view) {}

    // True when the animal may be written. False after a refusal: the message is on the screen
    // and the caller rolls back. A lock not obtained within kEsperaMaxima is a refusal too.
    bool garantir();

    // How long a station waits for another station's confirmation.
    static constexpr const char* kEsperaMaxima = "5s";

  private:
    bool travar();
    bool verificar();
    void recusar(const std::string& mensagem, int atalhoCampo);

    RegistrationRules& regras_;
    CheckpointView& view_;
};

}  // namespace zanto
