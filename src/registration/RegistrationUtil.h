#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "system/Connection.h"
#include "system/Text.h"
#include "system/Value.h"

// Small value helpers shared by the registration rules.
namespace zanto::registro {

using zanto::aparar;

// Null or an empty text: the host database stores an empty text as null.
inline bool vazio(const Value& valor) {
    return valor.isNull() || valor.toString().empty();
}

// The value as written to the database: an empty text becomes null.
inline Value paraGravar(const Value& valor) {
    return vazio(valor) ? Value() : valor;
}

// Zero for a null key: the statements take 0 as "any".
inline Value zeroSeNulo(const Value& valor) {
    return valor.isNull() ? Value(0) : valor;
}

// The value as a number, or nothing when it is null or no number.
inline std::optional<double> numero(const Value& valor) {
    if (valor.isNull()) return std::nullopt;
    if (valor.isNumber()) return valor.toDouble();
    double lido = 0;
    if (lerNumero(valor.toString(), lido)) return lido;
    return std::nullopt;
}

// Rolls back the connection's open transaction, if any. A connection gone with its transaction
// is not an error here: the caller's own error is what counts.
inline void desfazerSeAberta(Connection& conexao) {
    try {
        if (conexao.emTransacao()) conexao.desfazer();
    } catch (const std::exception&) {
    }
}

}  // namespace zanto::registro
