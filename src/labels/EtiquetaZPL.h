#pragma once

#include <string>

#include "labels/ParametrosEtiqueta.h"

namespace zanto {

class Query;

// Prints a ZPL template layout: one filled label per row of the layout's data query, each sent
// to `porta` on its own. Stamps the layout's usage once the label query is reached, also on
// failure. Returns true; every failure is raised with the system's message texts.
bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& parametros, const std::string& porta,
                         double idLayoutExp);

// Same, taking the parameters (names, types, values) of an already prepared data query; the
// query's own text is not run.
bool ImprimirEtiquetaZPLConsulta(const Query& consulta, const std::string& porta,
                                 double idLayoutExp);

// Sends one label, UTF-8 encoded and followed by CR LF, to a printer port: one open and one
// close per label. A label that is blank after trimming is not sent.
void EnviarTextoImpressora(const std::string& texto, const std::string& porta);

}  // namespace zanto
