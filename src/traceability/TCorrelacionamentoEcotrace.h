#pragma once

#include <string>

#include "platform/Query.h"

namespace zanto {

struct CheckpointState;

// Reports a registration to the traceability platform as a slaughter correlation, inside the
// registration's open transaction. Given the screen's state records; the screen owns it.
class TCorrelacionamentoEcotrace {
  public:
    explicit TCorrelacionamentoEcotrace(CheckpointState& tela) : tela_(tela) {}

    // Submits the registration just inserted (RegistroAbate's lot and id). A payload that cannot
    // be prepared (resource not configured) is only logged; throws when the submission fails
    // (three failed tries, or the credentials or the correlation query failing).
    void ConfirmarCorrelacionamentoEcotrace();

    // The correlation rows of the last submission, left on the first row.
    ResultSet Q_Correlacionamento;

    // "Lote <lot> - Sequêncial <sequence>" from the current row (empty lot and 0 without one).
    static std::string identificadorLog(const ResultSet& correlacionamento);

  private:
    CheckpointState& tela_;
};

}  // namespace zanto
