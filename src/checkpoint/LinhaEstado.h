#pragma once

#include <functional>
#include <string>

#include "system/DateTime.h"
#include "state/CheckpointView.h"

namespace zanto {

// The screen's status line: one lamp and a short text each for the database, the two readers,
// the label printers and the platform. It keeps what it was last told and shows it through the
// view; it never asks anything itself.
class LinhaEstado {
  public:
    explicit LinhaEstado(CheckpointView& view, std::function<DateTime()> relogio = agoraLocal);

    // Every indicator in its starting state (database as given, readers unused, nothing printed
    // or sent yet).
    void iniciar(bool bancoConectado, const std::string& servidor);

    void bancoConectado(const std::string& servidor);
    // A statement found the connection gone: the next action connects again.
    void bancoPerdido(const std::string& erro);
    // Connecting again failed: the station works without its database until it succeeds.
    void bancoSemConexao(const std::string& erro);

    // Reader 1 (barcodes) or 2 (RFID).
    void leitorNaoUsado(int leitor);
    void leitorAberto(int leitor, const std::string& porta);
    // It did not open when the screen was shown (missing, busy, refused its settings).
    void leitorIndisponivel(int leitor, const std::string& porta);
    // It was open and went away (unplugged, stopped answering).
    void leitorPerdido(int leitor, const std::string& porta);

    void etiquetaImpressa(const std::string& etiqueta);
    void etiquetaFalhou(const std::string& etiqueta, const std::string& erro);

    void plataformaNaoConfigurada();
    void plataformaConfigurada();
    void plataformaEntregue(long long ms);
    void plataformaFalhou(const std::string& erro);
    void plataformaRecusou(const std::string& texto);
    void plataformaNaoEnviada(const std::string& motivo);
    void plataformaDesfeita(const std::string& erro);

    // Station events for the line panel that could not be written (dropped), in all so far.
    void eventosNaoGravados(long long total, const std::string& erro);

    // Told every indicator as it is shown (the station's event record listens).
    std::function<void(Indicador, EstadoIndicador, const std::string& texto,
                       const std::string& dica)>
        aoMostrar;

  private:
    std::string hora() const;
    void mostrar(Indicador indicador, EstadoIndicador estado, const std::string& texto,
                 const std::string& dica = {});
    CheckpointView& view_;
    std::function<DateTime()> relogio_;
    bool semBanco_ = false;
};

}  // namespace zanto
