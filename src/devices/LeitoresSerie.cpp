/*
 * Opens, reconfigures, saves and closes a station's two serial readers. Opening first closes the
 * port if it is still connected, then copies the station's settings into the port and its splitter
 * and opens the device. Packets, lamp changes and failures travel back through the callbacks of
 * TLeitoresSerie. Settings go to PORT.INI when FecharLeitor closes a connected port and after the
 * setup step, but not when a device is lost.
 */
#include "devices/LeitoresSerie.h"

#include "devices/ConfiguracaoSerial.h"
#include "system/InstallationSettings.h"

namespace zanto {

namespace {

constexpr const char* kArquivoPortas = "PORT.INI";

void chamar(const std::function<void(const std::string&)>& f, const std::string& texto) {
    if (!f) return;
    const auto copia = f;  // the handler may replace the callback
    copia(texto);
}

}  // namespace

std::string textoPortaIndisponivel(const std::string& porta) {
    return "Porta de Comunicação parametrizada \"" + porta + "\" não existe ou está indisponível.";
}

bool PortaComunicacaoExiste(const std::string& nome) {
    // Looking up the device and probing it are both inside the try, so an exception from either
    // counts as an unavailable port.
    try {
        // The Windows "\\.\" retry has no counterpart here: every name maps to one device.
        return SerialPort::disponivel(configuracaoInstalacao().dispositivoSerial(nome));
    } catch (const std::exception&) {
        return false;
    }
}

void FecharLeitor(TComPort& porta) {
    if (!porta.Connected()) return;
    // Saved before the port object is given other settings, so the section records those the
    // closing connection was using.
    GravarConfiguracaoPorta(porta, "", kArquivoPortas);
    porta.ClearBuffer();
    porta.Close();
}

bool AbrirLeitorCodigoBarras(TComPort& porta, TComDataPacket& pacote,
                             const TParametrizacaoPeriferico& p, const Avisar& avisar) {
    // Must come before the availability probe: a port still held open by this same reader could
    // not be opened exclusively and would be reported as unavailable.
    FecharLeitor(porta);
    const std::string nome = p.PortaComunicacaoLeitor;
    if (!PortaComunicacaoExiste(nome)) {
        chamar(avisar, textoPortaIndisponivel(nome));
        return false;
    }
    // Assigned only after the probe, so a missing port leaves the previous name and line settings
    // in place.
    porta.Port = nome;
    aplicarConfiguracaoLeitor(porta.Parametros, p.BitsSegundosLeitor, p.BitsDadosLeitor,
                              p.BitsParadaLeitor, p.ParidadeLeitor, p.ControleFluxoLeitor);
    try {
        // The splitter and its delimiters are set before Open, since bytes may arrive as soon as
        // the device is open. Delimiters become Latin-1 because they are matched against raw
        // bytes, where "é" is one byte and not two.
        porta.setDataPacket(&pacote);
        pacote.setStartString(utf8ParaLatin1(p.StringInicioLeitor));
        pacote.setStopString(utf8ParaLatin1(p.StringFimLeitor));
        porta.Open();
        porta.ClearBuffer();
        return true;
    } catch (...) {
        return false;
    }
}

bool AbrirLeitorRFID(TComPort& porta, TComDataPacket& pacote, const TParametrizacaoPeriferico& p,
                     const Avisar& avisar) {
    FecharLeitor(porta);
    const std::string nome = p.PortaComunicacaoLeitor2;
    porta.Port = nome;
    aplicarConfiguracaoLeitor(porta.Parametros, p.BitsSegundosLeitor2, p.BitsDadosLeitor2,
                              p.BitsParadaLeitor2, p.ParidadeLeitor2, p.ControleFluxoLeitor2);
    try {
        porta.setDataPacket(&pacote);
        // An empty setting leaves the splitter's present delimiter in force, including one set by
        // an earlier opening. Reader 1 overwrites its delimiters even with empty text.
        if (!p.StringInicioLeitor2.empty())
            pacote.setStartString(utf8ParaLatin1(p.StringInicioLeitor2));
        if (!p.StringFimLeitor2.empty()) pacote.setStopString(utf8ParaLatin1(p.StringFimLeitor2));
        porta.Open();
        porta.ClearBuffer();
        return true;
    } catch (...) {
        chamar(avisar, textoPortaIndisponivel(nome));
        return false;
    }
}

void ConfigurarPortaLeitor(TComPort& porta, const EditarPorta& editar) {
    try {
        // Closes directly rather than through FecharLeitor, because the settings are saved further
        // down, after the edit.
        if (porta.Connected()) porta.Close();
        if (editar) {
            // The edit works on copies, so cancelling leaves the port's settings untouched. Saving
            // and reopening still follow.
            std::string nome = porta.Port;
            ParametrosSerial parametros = porta.Parametros;
            if (editar(nome, parametros)) {
                porta.Port = nome;
                porta.Parametros = parametros;
            }
        }
        GravarConfiguracaoPorta(porta, PastaTrabalho(), kArquivoPortas);
        porta.Open();
    } catch (...) {
        // The port stays closed; its lamp says so.
    }
}

TLeitoresSerie::TLeitoresSerie() {
    // Splitters are attached here already, so a port opened from its setup button delivers packets
    // even if abrir was never called. The lambdas look up the outer callbacks when they run, so
    // those can be installed after construction.
    ComPort.setDataPacket(&ComDataPacket);
    ComPortRFID.setDataPacket(&ComDataPacketRFID);
    ComDataPacket.aoReceberPacote = [this](const std::string& t) { chamar(aoReceberLeitura, t); };
    ComDataPacketRFID.aoReceberPacote = [this](const std::string& t) {
        chamar(aoReceberLeituraRFID, t);
    };
    ComPort.aoMudarEstado = [this](bool aceso) {
        if (!aoMudarEstadoLeitor) return;
        const auto f = aoMudarEstadoLeitor;
        f(aceso);
    };
    ComPortRFID.aoMudarEstado = [this](bool aceso) {
        if (!aoMudarEstadoLeitorRFID) return;
        const auto f = aoMudarEstadoLeitorRFID;
        f(aceso);
    };
    ComPort.aoPerderPorta = [this](const std::string&) {
        // TComPort reports the closed state before this handler runs, so the lamp goes off first,
        // then the failure is told, then the warning appears.
        if (aoFalharLeitor) aoFalharLeitor(1, ComPort.Port, true);
        avisarPerda(ComPort);
    };
    ComPortRFID.aoPerderPorta = [this](const std::string&) {
        if (aoFalharLeitor) aoFalharLeitor(2, ComPortRFID.Port, true);
        avisarPerda(ComPortRFID);
    };
}

void TLeitoresSerie::avisarPerda(const TComPort& porta) {
    chamar(avisar, textoPortaIndisponivel(porta.Port));
}

void TLeitoresSerie::abrir(const TParametrizacaoPeriferico& p) {
    if (p.TerminalSemPortaSerial != 0) return;
    // A reader that does not open is told to aoFalharLeitor before the operator's warning box
    // (or alone, when the failure gives no warning).
    auto abrirLeitor = [this](int leitor, const std::string& porta, auto&& abrirPorta) {
        // Tells the two kinds of failure apart. If reader 1's port is missing, avisarFalha runs
        // and sets this, so the check below stays quiet. If Open throws, no warning is made, this
        // stays false and the check below reports the failure once.
        bool informado = false;
        const Avisar avisarFalha = [&](const std::string& texto) {
            informado = true;
            if (aoFalharLeitor) aoFalharLeitor(leitor, porta, false);
            chamar(avisar, texto);
        };
        if (!abrirPorta(avisarFalha) && !informado && aoFalharLeitor)
            aoFalharLeitor(leitor, porta, false);
    };
    // The comparison is exact and the stored kind is not upper-cased, so "s" does not open the
    // reader.
    if (p.TipoLeitor == "S")
        abrirLeitor(1, p.PortaComunicacaoLeitor, [&](const Avisar& a) {
            return AbrirLeitorCodigoBarras(ComPort, ComDataPacket, p, a);
        });
    if (p.TipoLeitor2 == "S" && p.AtivaLeitor2 == 1)
        abrirLeitor(2, p.PortaComunicacaoLeitor2, [&](const Avisar& a) {
            return AbrirLeitorRFID(ComPortRFID, ComDataPacketRFID, p, a);
        });
}

void TLeitoresSerie::fechar() {
    FecharLeitor(ComPort);
    FecharLeitor(ComPortRFID);
}

void TLeitoresSerie::configurarLeitor() {
    ConfigurarPortaLeitor(ComPort, editarPorta);
}

void TLeitoresSerie::configurarLeitorRFID() {
    ConfigurarPortaLeitor(ComPortRFID, editarPorta);
}

}  // namespace zanto
