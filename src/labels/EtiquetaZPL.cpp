#include "labels/EtiquetaZPL.h"

#include <stdexcept>

namespace zanto {

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList&, const std::string&, double) {
    throw std::logic_error("ImprimirEtiquetaZPL: not finished");
}

bool ImprimirEtiquetaZPLConsulta(const Query&, const std::string&, double) {
    throw std::logic_error("ImprimirEtiquetaZPLConsulta: not finished");
}

void EnviarTextoImpressora(const std::string&, const std::string&) {
    throw std::logic_error("EnviarTextoImpressora: not finished");
}

}  // namespace zanto
