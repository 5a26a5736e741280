#pragma once

#include <string>

#include "system/Journal.h"
#include "state/CheckpointState.h"

namespace zanto {

// The station's operational events, written for plant IT to the system journal (standard error
// without one), each with the station, company, lot and slaughter sequence as structured
// fields (ZANTO_STATION, ZANTO_COMPANY, ZANTO_LOT, ZANTO_SEQUENCE) and a ZANTO_EVENT name.
// It is told the same moments as the status line; it reads the state records and shows nothing.
// No password, token or personal document number reaches an entry (system/Journal).
class DiarioEstacao {
  public:
    explicit DiarioEstacao(const CheckpointState& estado) : estado_(estado) {}

    void bancoConectado(const std::string& servidor);
    void bancoPerdido(const std::string& erro);
    void bancoSemConexao(const std::string& erro);
    void leitorPerdido(int leitor, const std::string& porta);
    void etiquetaFalhou(const std::string& etiqueta, const std::string& erro);
    void plataformaFalhou(const std::string& erro);
    void confirmacaoRecusada(const std::string& motivo);

    // Follows the station events that the rules raise (labels, platform, refusals), after
    // whatever the hooks did already.
    void acompanhar(EventosEstacao& eventos);

  private:
    void escrever(PrioridadeJournal prioridade, const char* evento, const std::string& mensagem);
    const CheckpointState& estado_;
};

}  // namespace zanto
