#pragma once

#include "registration/RegistrationRules.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "system/Query.h"

namespace zanto {

// What choosing a lot asks of the screen's dialogue; the controller provides them.
class PassosLote {
  public:
    // Attends the field of operacaoTela.atalhoAcionado.
    virtual void AcionarAtalho() = 0;
    // The animal's fields, and the second reader's tag, cleared before another lot is chosen.
    virtual void LimparAnimal() = 0;
    virtual void LimparIdentificadorRFID() = 0;
    virtual void AtualizarSequenciasGeradas() = 0;

  protected:
    ~PassosLote() = default;
};

// The slaughter date, the lot choice (picker or schedule), the lot's counters on the screen and
// the animal's number in the day's slaughter.
class LoteSequencia {
  public:
    LoteSequencia(CheckpointState& t, CheckpointView& v, RegistrationRules& r, PassosLote& p)
        : tela(t), view(v), regras(r), passos(p) {}
    LoteSequencia(const LoteSequencia&) = delete;
    LoteSequencia& operator=(const LoteSequencia&) = delete;

    void alterarDataAbate();  // Shift+Ctrl+D
    void SelecionarLote();
    void SelecionarLoteEscala();
    void RecarregarLote();
    // Numbers the animal in the day's slaughter (RegistroAbate.sequenciaAbate; null when the lot
    // is not in the day's schedule).
    void CalcularSequenciaAbate();
    // Every head of the lot is registered (or no lot is chosen).
    bool loteEsgotado() const;
    // The lot's sequence, heads registered of heads and destination.
    void mostrarValoresLote();

  private:
    void copiarLote(const ResultSet& lote, bool comIdLote);

    CheckpointState& tela;
    CheckpointView& view;
    RegistrationRules& regras;
    PassosLote& passos;
};

}  // namespace zanto
