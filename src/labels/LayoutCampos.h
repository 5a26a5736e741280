#pragma once

#include <string>

#include "labels/ParametrosEtiqueta.h"

namespace zanto {

// Prints a field-list export layout: every row of the data query `sql` (bound with
// `parametros`; a parameter of the text missing from the list is bound null) becomes one line
// per layout record, written in the host's 8-bit code page with CR LF to the printer port
// `porta`. Stamps the layout's usage at the end, also when writing failed after the port
// opened. Every failure is raised.
void ImprimirLayoutCampos(double idLayoutExp, const std::string& sql,
                          const TParametrosEtiquetaList& parametros, const std::string& porta);

// Records that an export layout was used for printing.
void MarcarUtilizacaoLayout(double idLayoutExp);

}  // namespace zanto
