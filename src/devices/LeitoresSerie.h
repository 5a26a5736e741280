#pragma once

#include <functional>
#include <string>

#include "devices/ComDataPacket.h"
#include "devices/ComPort.h"
#include "devices/TParametrizacaoPeriferico.h"

namespace zanto {

// Shows a warning text to the operator.
using Avisar = std::function<void(const std::string& texto)>;
// Lets the operator edit a port's name and line settings; true when confirmed.
using EditarPorta = std::function<bool(std::string& porta, ParametrosSerial& parametros)>;

// "Porta de Comunicação parametrizada "<port>" não existe ou está indisponível."
std::string textoPortaIndisponivel(const std::string& porta);

// Configures reader 1 (barcodes) from the station's settings and opens it. A port that does
// not exist or is busy is reported through avisar and gives false; any other failure gives
// false silently.
bool AbrirLeitorCodigoBarras(TComPort& porta, TComDataPacket& pacote,
                             const TParametrizacaoPeriferico& parametros, const Avisar& avisar);
// Same for reader 2 (RFID): no existence check; start and stop strings only when set; a failure
// to open is reported through avisar.
bool AbrirLeitorRFID(TComPort& porta, TComDataPacket& pacote,
                     const TParametrizacaoPeriferico& parametros, const Avisar& avisar);
// When connected: saves the settings to PORT.INI in the work folder, empties the buffers and
// closes.
void FecharLeitor(TComPort& porta);
// Whether the named port ("COM3" or a device path) can be opened exclusively right now.
bool PortaComunicacaoExiste(const std::string& nome);
// A setup button: closes the port (without saving), lets the operator edit its settings, saves
// them to PORT.INI in the work folder and opens the port again. Errors are ignored.
void ConfigurarPortaLeitor(TComPort& porta, const EditarPorta& editar);

// The checkpoint screen's two reader ports with their splitters and lamps, wired to plain
// callbacks so that neither the ports nor the screen's controller need a widget: the screen
// installs the warning box and the setup dialog.
class TLeitoresSerie {
  public:
    TLeitoresSerie();
    TLeitoresSerie(const TLeitoresSerie&) = delete;
    TLeitoresSerie& operator=(const TLeitoresSerie&) = delete;

    TComPort ComPort{"ComPort"};
    TComDataPacket ComDataPacket;
    TComPort ComPortRFID{"ComPortRFID"};
    TComDataPacket ComDataPacketRFID;

    // Packets of reader 1 (barcodes) and reader 2 (RFID), as text.
    std::function<void(const std::string&)> aoReceberLeitura;
    std::function<void(const std::string&)> aoReceberLeituraRFID;
    // Lamps: true while the port is open.
    std::function<void(bool)> aoMudarEstadoLeitor;
    std::function<void(bool)> aoMudarEstadoLeitorRFID;
    // A reader (1: barcodes, 2: RFID) that did not open at the screen's show (perdida false),
    // or that was open and went away (perdida true); told before the operator's warning.
    std::function<void(int leitor, const std::string& porta, bool perdida)> aoFalharLeitor;
    // Warnings for the operator (none when unset).
    Avisar avisar;
    // Edits a port's settings at its setup button (unset: the port is reopened unchanged).
    EditarPorta editarPorta;

    // At the screen's show: unless the station has no serial ports, opens reader 1 when its
    // kind is "S" and reader 2 when its kind is "S" and it is active. The results only reach the
    // operator as warnings and lamps.
    void abrir(const TParametrizacaoPeriferico& parametros);
    // At the screen's close: closes (and saves) every connected reader port.
    void fechar();
    // The "Leitor CodBar" and "Leitor RFID" buttons.
    void configurarLeitor();
    void configurarLeitorRFID();

  private:
    void avisarPerda(const TComPort& porta);
};

}  // namespace zanto
