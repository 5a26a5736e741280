#pragma once

#include <functional>
#include <string>

#include "system/Value.h"

namespace zanto {

// What happens at the station that the operator should see at a glance (the status line), as it
// happens. The rules that print labels and report to the platform raise these; unset hooks are
// skipped.
struct EventosEstacao {
    // A label reached its printer port (etiqueta: its name on screen, e.g. "Etiqueta Couro").
    std::function<void(const std::string& etiqueta)> aoImprimirEtiqueta;
    std::function<void(const std::string& etiqueta, const std::string& erro)> aoFalharEtiqueta;
    // A registration was delivered to the traceability platform, in that many milliseconds, and
    // is stored: raised after the commit.
    std::function<void(long long ms)> aoEntregarPlataforma;
    std::function<void(const std::string& erro)> aoFalharPlataforma;
    // The platform got the report and answered that it did not take it (its text); stored.
    std::function<void(const std::string& texto)> aoRecusarPlataforma;
    // Nothing was sent (resource not configured, payload not built); the registration is stored.
    std::function<void(const std::string& motivo)> aoNaoEnviarPlataforma;
    // The platform got the report, but the registration was undone afterwards (the commit
    // failed, or the identification label failed and removed it).
    std::function<void(const std::string& erro)> aoDesfazerAposEntrega;

    // Outcomes of a confirmation (F12), for the station's event record.
    std::function<void()> aoIniciarConfirmacao;
    // Committed: the registration, its lot and its sequence.
    std::function<void(const Value& idRegistro, const Value& idLote, const Value& sequencia)>
        aoConfirmar;
    // Refused with the message line's text; atalhoCampo is the field the operator is sent to.
    std::function<void(const std::string& mensagem, int atalhoCampo)> aoRecusarConfirmacao;
    // Failed with a technical error: nothing was written.
    std::function<void(const std::string& erro)> aoFalharConfirmacao;

    template <typename Gancho, typename... Args>
    static void chamar(const Gancho& gancho, Args&&... args) {
        if (gancho) gancho(std::forward<Args>(args)...);
    }
};

}  // namespace zanto
