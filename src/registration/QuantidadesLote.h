#pragma once

#include <optional>

#include "state/CheckpointState.h"

namespace zanto {

// The head counts of the lot's GTAs and receptions, and whether one more animal of a sex
// exceeds them.
class QuantidadesLote {
  public:
    explicit QuantidadesLote(CheckpointState& tela) : tela_(tela) {}
    QuantidadesLote(const QuantidadesLote&) = delete;
    QuantidadesLote& operator=(const QuantidadesLote&) = delete;

    struct AnimaisAbatidos {
        int machos = 0;
        int femeas = 0;
    };
    void CarregarQuantidadesGta();
    AnimaisAbatidos ContarAnimaisAbatidos();
    bool ExcedeQuantidadeGta(const Value& sexo);
    // No answer for a sex other than "M" or "F".
    std::optional<bool> ExcedeQuantidadeRecebimento(const Value& sexo);

  private:
    CheckpointState& tela_;
};

}  // namespace zanto
