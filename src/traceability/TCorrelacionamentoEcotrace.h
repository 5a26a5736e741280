#pragma once

#include <string>

#include "system/Query.h"

namespace zanto {

// What became of a submission that did not throw.
struct ResultadoCorrelacionamento {
    enum class Situacao {
        NaoEnviado,  // nothing went out: resource not configured or payload not built (logged)
        Entregue,    // the platform took the report
        Recusado,    // delivered, but the reply says the platform did not take it
    };
    Situacao situacao = Situacao::NaoEnviado;
    std::string mensagem;  // the refusal's text, or why nothing was sent
    std::string aviso;     // the platform was reached at its kept address (name server down)
    // Whether the report reached the platform, taken or not.
    bool chegou() const { return situacao != Situacao::NaoEnviado; }
};

// Reports a registration to the traceability platform as a slaughter correlation, inside the
// registration's open transaction. Given the company whose platform credentials it uses.
class TCorrelacionamentoEcotrace {
  public:
    explicit TCorrelacionamentoEcotrace(int empresa) : empresa_(empresa) {}

    // Submits the registration just inserted, of that lot. A payload that cannot be prepared
    // (resource not configured) is only logged and reported as not sent; throws when the
    // submission fails (three failed tries, or the credentials or the correlation query failing).
    ResultadoCorrelacionamento ConfirmarCorrelacionamentoEcotrace(const Value& idLoteAbate,
                                                                  const Value& idRegistroAbate);

    // Opens the connection the next submission will use, in the background (see
    // TFMXTransporte::AquecerConexao); never fails, shows nothing.
    void AquecerConexao();

    // The correlation rows of the last submission, left on the first row.
    ResultSet Q_Correlacionamento;

    // "Lote <lot> - Sequêncial <sequence>" from the current row (empty lot and 0 without one).
    static std::string identificadorLog(const ResultSet& correlacionamento);

  private:
    int empresa_;
};

}  // namespace zanto
