#pragma once

#include <functional>
#include <utility>

#include "registration/RegistrationRules.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "system/Query.h"

namespace zanto {

// What choosing a lot asks of the screen's dialogue; the controller gives them when it builds
// the part.
struct PassosLote {
    // Attends the field of operacaoTela.atalhoAcionado.
    std::function<void()> AcionarAtalho;
    // The animal's fields, and the second reader's tag, cleared before another lot is chosen.
    std::function<void()> LimparAnimal;
    std::function<void()> LimparIdentificadorRFID;
    std::function<void()> AtualizarSequenciasGeradas;
};

// The slaughter date, the lot choice (picker or schedule), the lot's counters on the screen and
// the animal's number in the day's slaughter.
class LoteSequencia {
  public:
    LoteSequencia(CheckpointState& t, CheckpointView& v, RegistrationRules& r, PassosLote p)
        : tela(t), view(v), regras(r), passos(std::move(p)) {}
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
    PassosLote passos;
};

}  // namespace zanto
