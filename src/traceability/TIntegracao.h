#pragma once

#include <cstdint>

namespace zanto {

// Kind of platform operation under way; it selects the log rules and the schedule's error text.
enum class TIntegracao : std::uint8_t {
    tiCorrelacionamento,
    tiClassificacaoAbate,
    tiCodigoDeBarra,
    tiPesoResgate,
    tiEscalaAbate,
    tiCancelaPeso,
    tiCancelaPesoMorto,
    tiAtualizaPeso,
    tiConsultaSequencialIA,
};

}  // namespace zanto
