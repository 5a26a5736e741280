#pragma once

namespace zanto {

// What the registration rules ask of the screen's dialogue while they confirm: the controller
// keeps the lot's sequence and the second reader's tag, and knows whether the station reports to
// the platform.
class PassosDialogo {
  public:
    // Numbers the animal in the day's slaughter (RegistroAbate.sequenciaAbate; null when the lot
    // is not in the day's schedule).
    virtual void CalcularSequenciaAbate() = 0;
    // False when the RFID tag read is registered in the lot already: the screen has said so.
    virtual bool VerificarTagRFIDLote() = 0;
    // Whether the traceability platform integration is configured at this screen.
    virtual bool integracaoPlataformaConfigurada() = 0;

  protected:
    ~PassosDialogo() = default;
};

}  // namespace zanto
