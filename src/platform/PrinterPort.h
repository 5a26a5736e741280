#pragma once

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

// How the default system printer receives a job: as plain text or as raw printer commands.
enum class TipoTrabalhoImpressao { Texto, Bruto };

// Where a printer port name leads, resolved but not yet opened.
struct DestinoImpressora {
    bool impressoraPadrao = false;  // the default print spooler destination
    std::string nome;               // spooler destination name, or the device or file path
};

// Resolves a printer port name:
// - "TSPRN" (and "PRN" when prnEhPadrao) is the spooler's default destination; fails when no
//   default printer is set up;
// - "PRN", "LPTn" and "COMn" map to devices through the installation's [printers] setting; an
//   unmapped name fails;
// - any other text is the path of a device or file;
// - an empty name fails.
// Reserved names are compared without regard to letter case. Throws ErroPortaImpressora.
DestinoImpressora selecionarDestinoImpressora(std::string_view porta, bool prnEhPadrao = false);

// An open printer port: a spooler job, or a device or file opened for writing and emptied.
// Bytes are passed on unchanged. Closing an unclosed port on destruction cancels a spooler job
// and closes a device quietly.
class SaidaImpressora {
  public:
    virtual ~SaidaImpressora() = default;
    virtual void escrever(std::string_view bytes) = 0;
    // Finishes the job or closes the device; throws ErroPortaImpressora when that fails.
    virtual void fechar() = 0;
};

// Opens a resolved destination: starts one spooler job titled `titulo` of the given kind, or
// creates/empties the device or file. Throws ErroPortaImpressora.
std::unique_ptr<SaidaImpressora> abrirSaidaImpressora(const DestinoImpressora& destino,
                                                      TipoTrabalhoImpressao tipo,
                                                      const std::string& titulo);

}  // namespace zanto
