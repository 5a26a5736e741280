#pragma once

#include <string>

#include "checkpoint/CheckpointView.h"
#include "checkpoint/EventosEstacao.h"
#include "checkpoint/ScreenRecords.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "platform/DateTime.h"
#include "registration/TRegistroAbate.h"

namespace zanto {

// The checkpoint screen's state records, shared by the screen's dialogue rules and the
// registration rules, and the view they drive.
class CheckpointState {
public:
    explicit CheckpointState(CheckpointView& v) : view(v) {}
    virtual ~CheckpointState() = default;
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

protected:
    CheckpointView& view;
};

}  // namespace zanto
