#pragma once

#include <string>

#include "system/Value.h"
#include "state/CheckpointView.h"

namespace zanto {

// What the operator sees when a label fails to print: the red message line naming the slaughter
// sequence of the registration, and under it the reason.
inline void mostrarFalhaEtiqueta(CheckpointView& view, const Value& sequenciaAbate,
                                 const std::string& erro) {
    view.mensagem(
        "Atenção! Falha na Impressão da Etiqueta! Sequência: " + sequenciaAbate.toString(),
        Cor::Vermelho);
    view.mensagemTecnica("Mensagem Técnica: " + erro, Cor::Vermelho, 9);
}

}  // namespace zanto
