#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "system/Value.h"
#include "state/CheckpointView.h"

namespace zanto {

class Connection;
struct CheckpointState;
struct EventosEstacao;

// One row of the station's event record (zanto_painel.evento_estacao).
struct EventoEstacao {
    std::string tipo;
    std::string campo;
    std::string estado;
    std::string texto;
    Value idRegistro, idLote, sequencia;
    std::optional<long long> duracaoMs;
};

// The station's record of what happens at it, for the line panel: confirmations committed,
// refused and failed, platform and label failures, readers and the database coming and going,
// and every change of a status line indicator's state. Events are noted as they happen and
// written together in one short INSERT when the operation that raised them has ended, outside
// any transaction. A write that fails is dropped and counted (the status line shows the count):
// the record never stops or delays the screen beyond that one statement, and never reconnects.
class RegistroEventos {
  public:
    // conexao: the station's connection, or null when there is none (no reconnection is tried
    // here). ocupada: true while a screen operation runs (events wait for its end).
    // aoDescartar: told the total dropped so far and the error.
    RegistroEventos(const CheckpointState& tela, std::function<Connection*()> conexao,
                    std::function<bool()> ocupada,
                    std::function<void(long long total, const std::string& erro)> aoDescartar);

    // Chains the record to the state's outcome hooks, keeping what they did before.
    void ligar(EventosEstacao& eventos);
    // A status line indicator as shown.
    void indicador(Indicador indicador, EstadoIndicador estado, const std::string& texto,
                   const std::string& dica);

    void anotar(EventoEstacao evento);
    // Writes what is noted, in one statement; nothing when the connection is inside a
    // transaction (the events wait for the operation's end).
    void gravar();

    long long descartados() const { return descartados_; }
    std::size_t pendentes() const { return pendentes_.size(); }

    // At most this many events wait; older ones beyond it are dropped and counted.
    static constexpr std::size_t kMaximoPendentes = 200;

  private:
    void descartar(std::size_t quantos, const std::string& erro);

    const CheckpointState& tela_;
    std::function<Connection*()> conexao_;
    std::function<bool()> ocupada_;
    std::function<void(long long, const std::string&)> aoDescartar_;
    std::vector<EventoEstacao> pendentes_;
    long long descartados_ = 0;
    bool gravando_ = false;
    std::map<Indicador, EstadoIndicador> estados_;  // last state recorded per indicator
    std::optional<std::chrono::steady_clock::time_point> inicioConfirmacao_;
    bool falhaPlataformaNestaConfirmacao_ = false;
};

}  // namespace zanto
