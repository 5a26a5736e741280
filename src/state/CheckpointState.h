#pragma once

#include <string>

#include "devices/TParametrizacaoPeriferico.h"
#include "system/DateTime.h"
#include "state/EventosEstacao.h"
#include "state/ScreenRecords.h"
#include "state/TRegistroAbate.h"

namespace zanto {

// The checkpoint screen's state records: what the dialogue, the registration, the labels and the
// platform submission read and write about the station and the animal in front of the operator.
struct CheckpointState {
    CheckpointState() = default;
    CheckpointState(const CheckpointState&) = delete;
    CheckpointState& operator=(const CheckpointState&) = delete;

    TParametros Parametros;
    TOperacao operacaoTela;
    TRegistroAbate RegistroAbate;
    TSiglaRastreabilidade SiglaRastreabilidade;
    TParametrizacaoPeriferico parametroPeriferico;
    std::string vDIAOld;          // ear tag of the last confirmation attempt
    std::string vCodigoBarraUSB;  // keyboard-wedge buffer
    DateTime dataAbate{};         // slaughter date (midnight of the day)
    EventosEstacao eventos;       // what the status line is told as it happens

    bool segundoLeitorAtivo() const { return parametroPeriferico.AtivaLeitor2 == 1; }
    bool ehPseudoBrinco(const std::string& brinco) const {
        return SiglaRastreabilidade.ehPseudoBrinco(brinco);
    }
};

}  // namespace zanto
