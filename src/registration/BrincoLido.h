#pragma once

// An ear tag already read in a lot on a date: a registration row R of that lot, date and number,
// unless the number is one of the pseudo ear tags of the lot's destination, which many animals
// share. The read-time check and the check under the confirmation's locks use the same rule.
namespace zanto::registro {

inline constexpr const char* kBrincoNaoEhPseudo = R"(
    NOT EXISTS (SELECT 1 FROM zanto_pec.v_sigla_ident_rastreabilidade V
                  JOIN zanto_pec.lote_abate L ON L.ID_DESTINO_ABATE = V.ID_DESTINO_PROCEDENCIA
                 WHERE L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
                   AND V.IDENTIFICACAO_SIGLA = R.NUMERO_BRINCO))";

}  // namespace zanto::registro
