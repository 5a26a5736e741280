#pragma once

#include <string>

#include "registration/ConsultasClassificacao.h"
#include "registration/ListasClassificacao.h"
#include "registration/QuantidadesLote.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// The animal's disqualification state: which reasons count at the lot's destination, the
// evaluation of sex, age, chronology and breed, the reasons carried over from before slaughter,
// and the painting of disqualified fields. Reads the chosen breed and the age band through the
// lists, the breed's line through the look-ups and the sex's quotas through the lot's counts.
class Desclassificacao {
  public:
    Desclassificacao(CheckpointState& tela, CheckpointView& view, ListasClassificacao& listas,
                     ConsultasClassificacao& consultas, QuantidadesLote& quantidades)
        : tela_(tela),
          view_(view),
          listas_(listas),
          consultas_(consultas),
          quantidades_(quantidades) {}
    Desclassificacao(const Desclassificacao&) = delete;
    Desclassificacao& operator=(const Desclassificacao&) = delete;

    // Automatic disqualification (the station's mode 2): sex, age and breed are compared with
    // the DIA's; otherwise each classification toggles its item.
    bool regimeAutomatico() const;

    void ValidarMotivosDestino();
    void ClassificarSexo();
    void ClassificarIdade();
    void ClassificarRaca();
    // Loads the reasons carried over from before slaughter; true when some were found.
    bool CarregarAnomaliasPreAbate();
    void PintarDesclassificacoes();
    // Whether the lot's destination disqualifies for the reason: null when the reason is not
    // linked (or inactive), else its DESCLASSIFICA flag.
    Value DesclassificaNoDestino(const std::string& motivo);

  private:
    CheckpointState& tela_;
    CheckpointView& view_;
    ListasClassificacao& listas_;
    ConsultasClassificacao& consultas_;
    QuantidadesLote& quantidades_;
};

}  // namespace zanto
