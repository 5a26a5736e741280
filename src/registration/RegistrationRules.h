#pragma once

#include <optional>
#include <string>

#include "system/Query.h"
#include "registration/ConsultasClassificacao.h"
#include "registration/Desclassificacao.h"
#include "registration/EventosListas.h"
#include "registration/ListasClassificacao.h"
#include "registration/MotivosManuais.h"
#include "registration/PassosDialogo.h"
#include "registration/QuantidadesLote.h"
#include "registration/ResultadoConfirmacao.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "traceability/TCorrelacionamentoEcotrace.h"

namespace zanto {

// The registration side of the checkpoint: the confirmation transaction, and the parts the
// screen's rules are made of, each given what it needs: the classification lists and their
// events, the classification's look-ups, the lot's GTA and reception counts, the
// disqualification and the manual reasons list. Works on the screen's state records and view,
// asks the screen's dialogue for the lot's sequence and the RFID check, and returns what a
// confirmation or a key came to: the controller owns it and steers the screen from that.
class RegistrationRules {
  private:
    CheckpointState& tela_;
    CheckpointView& view_;
    PassosDialogo& dialogo_;

  public:
    RegistrationRules(CheckpointState& tela, CheckpointView& view, PassosDialogo& dialogo);
    RegistrationRules(const RegistrationRules&) = delete;
    RegistrationRules& operator=(const RegistrationRules&) = delete;

    // The parts, built here in the order they need each other; the controller reaches them
    // through the rules.
    ListasClassificacao listas{tela_, view_};
    ConsultasClassificacao consultas{tela_};
    QuantidadesLote quantidades{tela_};
    Desclassificacao desclassificacao{tela_, view_, listas, consultas, quantidades};
    MotivosManuais motivosManuais{tela_, view_, desclassificacao};
    EventosListas eventosListas{view_, listas, desclassificacao};

    // ---- Confirmation -------------------------------------------------------------------
    // The checks the station's parameters require before anything is written: the refusal, or
    // none when the animal may be written.
    std::optional<ConfirmacaoRecusada> verificarConfirmacao();
    // After the checks: classifies the age, then writes the registration and its
    // disqualification history in one transaction with the platform report inside it, and
    // commits. A failure inside the transaction rolls it back and is returned; one before it
    // (the connection) throws.
    ResultadoConfirmacao gravarConfirmacao();
    // Opens the platform's connection for the coming confirmation, in the background; shows
    // nothing and never fails.
    void AquecerPlataforma() {
        TCorrelacionamentoEcotrace(tela_.Parametros.defaultCompany.toInt()).AquecerConexao();
    }
    // One history row for the registration, unless one with the same reason and checkpoint
    // code exists (an empty checkpoint code counts as "CAL").
    void GravarAnomalia(const Value& idRegistroAbate, const Value& resultado,
                        const std::string& motivo, const std::string& pontoControle);

  private:
    // Confirmation steps.
    ResultadoConfirmacao gravarRegistro();
    void derivarResultado();
    void inserirRegistro();
    void gravarHistorico();
};

}  // namespace zanto
