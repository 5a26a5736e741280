#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

enum class ParidadeSerial { Nenhuma, Impar, Par, Marca, Espaco };
enum class BitsParadaSerial { Um, UmEMeio, Dois };
enum class FluxoSerial { Nenhum, Hardware, Software };

// Line settings of a serial device.
struct ParametrosSerial {
    int taxa = 9600;
    int bitsDados = 8;
    BitsParadaSerial bitsParada = BitsParadaSerial::Um;
    ParidadeSerial paridade = ParidadeSerial::Nenhuma;
    FluxoSerial fluxo = FluxoSerial::Nenhum;

    friend bool operator==(const ParametrosSerial&, const ParametrosSerial&) = default;
};

// One serial device, opened exclusively. Received bytes arrive through aoReceber on the thread's
// event loop. When the device vanishes or stops answering reads (a reader unplugged), the port
// closes itself once and aoPerder is called once; no further events follow.
class SerialPort {
  public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing with the given settings, DTR and RTS held off
    // unless hardware flow control drives RTS. False with erro() when the device is missing,
    // busy (held by this or another program) or refuses the settings.
    bool abrir(const std::string& dispositivo, const ParametrosSerial& parametros);
    void fechar();
    bool aberta() const;
    // Discards what is waiting in the input and output queues.
    void limparBuffers();
    bool escrever(std::string_view bytes);
    const std::string& erro() const;

    std::function<void(std::string_view)> aoReceber;
    std::function<void(const std::string&)> aoPerder;

    // Whether the device can be opened exclusively right now; it is closed again at once.
    static bool disponivel(const std::string& dispositivo);
    // Serial devices the system knows of, as paths, for choosing one by hand.
    static std::vector<std::string> dispositivosDoSistema();

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace zanto
