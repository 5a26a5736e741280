#pragma once

#include <optional>
#include <string>
#include <variant>

#include "system/Connection.h"
#include "system/Value.h"
#include "state/CheckpointView.h"
#include "state/ScreenRecords.h"
#include "traceability/TCorrelacionamentoEcotrace.h"

namespace zanto {

// What a confirmation came to. The registration rules decide it; the screen's controller turns
// it into the message lines, the focus, the labels and the next animal.

// Not written: a check failed, before the transaction or inside it.
struct ConfirmacaoRecusada {
    // The field the operator is sent to (its shortcut code); none when the check has painted the
    // screen itself and the focus stays (a repeated RFID tag found before the transaction).
    std::optional<int> campo;
    std::string mensagem;  // the main line's text; empty: the line stays as it is
    Cor cor = Cor::Branco;
    // Refused inside the transaction, on what the other stations committed: the Confirm button
    // is weighed again, as the state behind it has changed.
    bool noBanco = false;
    std::string mensagemTecnica;  // the technical line's text, when there is one
};

// Committed: the registration, its lot and sequence, and what the platform made of its report.
struct ConfirmacaoGravada {
    Value idRegistroAbate;
    Value idLoteAbate;
    Value sequenciaAbate;
    std::optional<ResultadoCorrelacionamento> plataforma;  // none: no platform at this station
    long long msPlataforma = 0;
    // The connection it was committed on: what follows the commit and fails rolls back on it.
    Connection* conexao = nullptr;
};

// Not written: the transaction failed and was rolled back.
struct ConfirmacaoFalhou {
    std::string erro;  // the technical text
    // The platform report failed (the main line says so and the operator confirms again).
    bool falhaPlataforma = false;
    // The platform got the report of the registration that was rolled back.
    bool entregueEDesfeita = false;
};

// The commit was given but not acknowledged; the commit's own wait has said on the message lines
// what the look-up found.
struct ConfirmacaoSemResposta {};

using ResultadoConfirmacao = std::variant<ConfirmacaoRecusada, ConfirmacaoGravada,
                                          ConfirmacaoFalhou, ConfirmacaoSemResposta>;

}  // namespace zanto
