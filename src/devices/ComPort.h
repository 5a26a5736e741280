#pragma once

#include <functional>
#include <memory>
#include <string>

#include "system/SerialPort.h"

namespace zanto {

class TComDataPacket;

// A reader's serial port: its name and line settings, open state and the packet splitter its
// bytes go through. The name given at construction ("ComPort", "ComPortRFID") names its section
// in PORT.INI. Port names are the station's ("COM3") or device paths ("/dev/ttyUSB0"); the
// installation settings map the former to devices.
class TComPort {
  public:
    explicit TComPort(std::string nome);
    ~TComPort();
    TComPort(const TComPort&) = delete;
    TComPort& operator=(const TComPort&) = delete;

    const std::string& Name() const { return nome_; }

    // Settings before any is applied: COM1, 9600 baud, 8 data bits, 1 stop bit, no parity, no
    // flow control (DTR and RTS held off).
    std::string Port = "COM1";
    ParametrosSerial Parametros;

    bool Connected() const;
    // Opens the device of Port with the settings; throws std::runtime_error when it cannot.
    void Open();
    void Close();
    void ClearBuffer();
    // Device path that Port stands for.
    std::string dispositivo() const;

    // Received bytes go through this splitter; its packets reach its aoReceberPacote as text
    // (one character per byte). Null detaches.
    void setDataPacket(TComDataPacket* pacote) { pacote_ = pacote; }
    TComDataPacket* DataPacket() const { return pacote_; }

    // Open state changes (the lamp).
    std::function<void(bool)> aoMudarEstado;
    // The device vanished while open (a reader unplugged); the port is already closed.
    std::function<void(const std::string& erro)> aoPerderPorta;

  private:
    void receber(std::string_view bytes);
    void informarEstado(bool conectada);

    std::string nome_;
    SerialPort serial_;
    TComDataPacket* pacote_ = nullptr;
    bool conectada_ = false;
    // Lets a handler destroy this port while packets of one read are being delivered.
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace zanto
