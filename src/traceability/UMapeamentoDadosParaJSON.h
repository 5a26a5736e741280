#pragma once

#include "traceability/TDeDadosParaJSON.h"

// The eight payload shapes of the traceability platform, built when the library is loaded and
// released when it is unloaded; never changed at run time.
namespace zanto {

extern const TMapeamento MapeamentoEscalaAbate;
extern const TMapeamento MapeamentoNotasFiscais;
extern const TMapeamento MapeamentoClassificacaoAbate;
extern const TMapeamento MapeamentoAtualizaPesoResgate;
extern const TMapeamento MapeamentoAtualizaPeso;
extern const TMapeamento MapeamentoCancelaPeso;
extern const TMapeamento MapeamentoCorrelacionamentoAbate;
extern const TMapeamento MapeamentoSolicitaCodigoBarras;

}  // namespace zanto
