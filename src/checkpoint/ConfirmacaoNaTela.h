#pragma once

#include "registration/RegistrationRules.h"
#include "registration/ResultadoConfirmacao.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// The screen's steps a confirmation's outcome leads to; the controller provides them.
class PassosConfirmacao {
  public:
    // Attends the field of operacaoTela.atalhoAcionado (atalho::ProximoAnimal readies the next
    // animal).
    virtual void AcionarAtalho() = 0;
    virtual void DestacarAtalhos() = 0;
    virtual void AtualizarConfirmacao() = 0;
    virtual void AtualizarSequenciasGeradas() = 0;
    virtual void LimparIdentificadorRFID() = 0;
    // The labels printed after the commit; a failure throws.
    virtual void EmitirEtiquetaIdentificacao() = 0;
    virtual void EmitirEtiquetaCouro() = 0;

  protected:
    ~PassosConfirmacao() = default;
};

// One confirmation as the screen runs it, for F12, the scanned confirm command and the Confirm
// button alike: the rules check and write, and what they return becomes the message lines, the
// station's events, the focus, the labels and the next animal.
class ConfirmacaoNaTela {
  public:
    ConfirmacaoNaTela(CheckpointState& tela, CheckpointView& view, RegistrationRules& regras,
                      PassosConfirmacao& passos)
        : tela_(tela), view_(view), regras_(regras), passos_(passos) {}

    // Throws what the rules throw outside the transaction (a lost connection), after the focus
    // has gone back to the ear tag at a wand-reader station.
    void confirmar();

  private:
    void concluir(const ResultadoConfirmacao& resultado);
    void mostrarRecusa(const ConfirmacaoRecusada& recusa);
    void mostrarFalha(const ConfirmacaoFalhou& falha);
    void concluirGravada(const ConfirmacaoGravada& gravada);
    void voltarAoBrinco();

    CheckpointState& tela_;
    CheckpointView& view_;
    RegistrationRules& regras_;
    PassosConfirmacao& passos_;
};

}  // namespace zanto
