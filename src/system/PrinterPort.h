#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zanto {

// A failure of a printer port; what() is the system's reason (no port message of its own: the
// label engines put their own texts around it).
class ErroPortaImpressora : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a spooler queue receives a job: as plain text or as raw printer commands.
enum class TipoTrabalhoImpressao { Texto, Bruto };

// Where a printer port name leads, resolved but not yet opened.
struct DestinoImpressora {
    bool spooler = false;  // a print spooler queue; otherwise a device or file
    std::string nome;      // the queue's name, or the device or file path
    // The queue runs its text filter, which reads UTF-8; false for a raw queue, which passes
    // every byte to its printer unchanged, as a device does.
    bool textoUtf8 = false;
};

// How long a device may go without taking a byte before a write fails: a printer that is
// offline, or a FIFO whose reader stopped reading, must not freeze the screen.
inline constexpr std::chrono::milliseconds kPrazoDispositivoImpressora{5000};

// Resolves a printer port name:
// - "TSPRN" (and "PRN" when prnEhPadrao) is the spooler's default queue; fails when no default
//   printer is set up;
// - a name starting with "/" is the path of a device or file;
// - a trailing colon is dropped, as Windows writes device names ("LPT1:" is "LPT1");
// - a name of the installation's [printers] setting maps to its device;
// - "PRN", "LPTn" and "COMn" that are not mapped fail;
// - a Windows share "\\server\queue" is the spooler's queue of that name, and any other single
//   word a spooler queue of that name; a queue the spooler does not have fails.
// Names are compared without regard to letter case. Throws ErroPortaImpressora.
DestinoImpressora selecionarDestinoImpressora(std::string_view porta, bool prnEhPadrao = false);

// An open printer port: a spooler job, or a device or file opened for writing and emptied.
// Bytes are passed on unchanged. Closing an unclosed port on destruction cancels a spooler job
// and closes a device quietly.
class SaidaImpressora {
  public:
    virtual ~SaidaImpressora() = default;
    // Throws ErroPortaImpressora when the bytes cannot be delivered, also when a device takes
    // none of them for kPrazoDispositivoImpressora.
    virtual void escrever(std::string_view bytes) = 0;
    // Finishes the job or closes the device; throws ErroPortaImpressora when that fails.
    virtual void fechar() = 0;
};

// Opens a resolved destination: starts one spooler job titled `titulo` of the given kind (a text
// job on a raw queue goes as raw bytes), or creates/empties the device or file without waiting
// for it (a FIFO nobody reads fails at once). Throws ErroPortaImpressora.
std::unique_ptr<SaidaImpressora> abrirSaidaImpressora(const DestinoImpressora& destino,
                                                      TipoTrabalhoImpressao tipo,
                                                      const std::string& titulo);

}  // namespace zanto
