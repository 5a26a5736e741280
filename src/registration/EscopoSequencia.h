#pragma once

#include <string>

#include "system/DateTime.h"
#include "system/Value.h"
#include "state/ScreenRecords.h"

namespace zanto {

// What the slaughter sequence is numbered over. The sequence computation and the lock that
// keeps two stations from taking the same number both read it from here: if they chose
// differently, the lock would stop protecting the number without any error.
struct EscopoSequencia {
    // Per-lot mode: every lot of the day's schedule owns a block of numbers.
    bool porLote = false;
    Value idLote;
    // Otherwise: the slaughter date, of one company, or of every company (0).
    DateTime data;
    Value empresa;

    // Key of the transaction-scoped lock taken before the number is computed.
    std::string chaveTrava() const;
};

// Per-lot when the sequence type is "E" (per company) and the search for the traceability
// sequence is switched on; otherwise the date, of the session company for type "E", of every
// company for any other type.
EscopoSequencia escopoSequencia(const TParametros& parametros, const Value& idLote,
                                DateTime dataAbate);

}  // namespace zanto
