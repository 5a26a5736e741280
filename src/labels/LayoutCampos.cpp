#include "labels/LayoutCampos.h"

#include <stdexcept>

namespace zanto {

void ImprimirLayoutCampos(double, const std::string&, const TParametrosEtiquetaList&,
                          const std::string&) {
    throw std::logic_error("ImprimirLayoutCampos: not finished");
}

void MarcarUtilizacaoLayout(double) {
    throw std::logic_error("MarcarUtilizacaoLayout: not finished");
}

}  // namespace zanto
