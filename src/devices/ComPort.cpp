/*
 * Passes the bytes of a serial port through a packet splitter to the splitter's handler and
 * reports changes of the open state. Open, Close and a lost device all go through informarEstado,
 * which stays silent when the state equals the last one told. Handlers may destroy the port, so
 * code that goes on after calling one first checks that vivo_ still exists.
 */
#include "devices/ComPort.h"

#include <stdexcept>

#include "devices/ComDataPacket.h"
#include "system/InstallationSettings.h"

namespace zanto {

TComPort::TComPort(std::string nome) : nome_(std::move(nome)) {
    serial_.aoReceber = [this](std::string_view bytes) { receber(bytes); };
    serial_.aoPerder = [this](const std::string& erro) {
        const std::weak_ptr<bool> vivo = vivo_;
        informarEstado(false);
        if (vivo.expired() || !aoPerderPorta) return;
        const auto receptor = aoPerderPorta;
        receptor(erro);
    };
}

TComPort::~TComPort() {
    *vivo_ = false;
    // Both callbacks are cleared before fechar, so nothing it does can call into an object under
    // destruction.
    serial_.aoReceber = nullptr;
    serial_.aoPerder = nullptr;
    serial_.fechar();
}

bool TComPort::Connected() const {
    return serial_.aberta();
}

std::string TComPort::dispositivo() const {
    return configuracaoInstalacao().dispositivoSerial(Port);
}

void TComPort::Open() {
    if (pacote_) pacote_->limpar();
    if (!serial_.abrir(dispositivo(), Parametros))
        throw std::runtime_error("Não foi possível abrir a porta " + Port + ": " + serial_.erro());
    informarEstado(true);
}

void TComPort::Close() {
    serial_.fechar();
    if (pacote_) pacote_->limpar();
    informarEstado(false);
}

void TComPort::ClearBuffer() {
    serial_.limparBuffers();
}

void TComPort::informarEstado(bool conectada) {
    if (conectada == conectada_) return;
    conectada_ = conectada;
    if (!aoMudarEstado) return;
    const auto receptor = aoMudarEstado;  // the handler may destroy this port
    receptor(conectada);
}

void TComPort::receber(std::string_view bytes) {
    if (!pacote_) return;
    TComDataPacket* const pacote = pacote_;
    const std::weak_ptr<bool> vivo = vivo_;
    for (const std::string& bruto : pacote->receber(bytes)) {
        // A handler may close, re-target or destroy this port: stop delivering then.
        if (vivo.expired() || !serial_.aberta() || pacote_ != pacote) return;
        if (!pacote->aoReceberPacote) continue;
        const auto receptor = pacote->aoReceberPacote;
        // Raw bytes count as Latin-1, so the byte E9 reaches the handler as "é", two bytes in
        // UTF-8.
        receptor(latin1ParaUtf8(bruto));
    }
}

}  // namespace zanto
