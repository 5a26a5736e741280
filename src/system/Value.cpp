#include "system/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zanto {

namespace {

// Returns a view into the argument and strips only spaces and tabs, unlike the helper of the same
// name in Text.h.
std::string_view aparar(std::string_view texto) {
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) return {};
    const auto fim = texto.find_last_not_of(" \t");
    return texto.substr(inicio, fim - inicio + 1);
}

[[noreturn]] void falhaConversao(ValueType de, const char* para) {
    throw std::runtime_error(std::string("Could not convert variant of type (") + nomeDoTipo(de) +
                             ") into type (" + para + ")");
}

std::string textoDoReal(double valor) {
    if (std::isnan(valor)) return "NAN";
    if (std::isinf(valor)) return valor > 0 ? "INF" : "-INF";
    char buffer[64];
    // Shortest text that reads back to the same double.
    auto [fim, erro] = std::to_chars(buffer, buffer + sizeof buffer, valor);
    if (erro != std::errc()) return "0";
    return std::string(buffer, fim);
}

}  // namespace

const char* nomeDoTipo(ValueType tipo) {
    switch (tipo) {
        case ValueType::Null: return "Null";
        case ValueType::Boolean: return "Boolean";
        case ValueType::Int8: return "ShortInt";
        case ValueType::Int16: return "SmallInt";
        case ValueType::Int32: return "Integer";
        case ValueType::Int64: return "Int64";
        case ValueType::UInt8: return "Byte";
        case ValueType::Float32: return "Single";
        case ValueType::Float64: return "Double";
        case ValueType::Currency: return "Currency";
        case ValueType::Decimal: return "FMTBcdVariantType";
        case ValueType::Timestamp: return "Date";
        case ValueType::Text: return "String";
    }
    return "Unknown";
}

// The whole text must be consumed: "12.5" is read, "12,5" is not, because std::from_chars takes
// only a point whatever the locale. On false, saida may already hold the leading part (12 here),
// so ignore it.
bool lerNumero(std::string_view texto, double& saida) {
    texto = aparar(texto);
    if (texto.empty()) return false;
    // std::from_chars does not accept a leading plus sign.
    if (texto.front() == '+') texto.remove_prefix(1);
    auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), saida);
    // std::from_chars also reads "inf" and "nan"; the finite test turns them away.
    return erro == std::errc() && fim == texto.data() + texto.size() && std::isfinite(saida);
}

// Neither inteiro nor real checks that tipo suits the representation, so the caller must pass a
// matching type.
Value Value::inteiro(ValueType tipo, std::int64_t valor) {
    Value v;
    v.tipo_ = tipo;
    v.dado_ = valor;
    return v;
}

Value Value::real(ValueType tipo, double valor) {
    Value v;
    v.tipo_ = tipo;
    v.dado_ = valor;
    return v;
}

Value Value::decimal(std::string texto) {
    Value v;
    v.tipo_ = ValueType::Decimal;
    v.dado_ = std::move(texto);
    return v;
}

bool Value::isNumber() const {
    switch (tipo_) {
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::UInt8:
        case ValueType::Float32:
        case ValueType::Float64:
        case ValueType::Currency:
        case ValueType::Decimal: return true;
        default: return false;
    }
}

double Value::toDouble() const {
    if (const auto* i = std::get_if<std::int64_t>(&dado_)) return double(*i);
    if (const auto* d = std::get_if<double>(&dado_)) return *d;
    // True is -1, not 1, so a Boolean true equals the number -1 in operator==.
    if (const auto* b = std::get_if<bool>(&dado_)) return *b ? -1.0 : 0.0;
    if (const auto* t = std::get_if<std::string>(&dado_)) {
        double numero = 0;
        if (lerNumero(*t, numero)) return numero;
        falhaConversao(tipo_, "Double");
    }
    if (const auto* data = std::get_if<DateTime>(&dado_)) {
        // Days since 30/12/1899, the host's date-time number.
        using namespace std::chrono;
        const auto epoca = local_days(year(1899) / December / 30);
        // 01/01/1900 at midnight gives 2.
        return DiasFracionarios(*data - epoca).count();
    }
    falhaConversao(tipo_, "Double");
}

std::int64_t Value::toInt64() const {
    // Integers return directly, since a double cannot hold every integer above 2^53.
    if (const auto* i = std::get_if<std::int64_t>(&dado_)) return *i;
    const double numero = toDouble();
    // The limit lies just under 2^63 (about 9.22e18), so llround cannot overflow. Writing the test
    // negated also refuses NaN, for which both comparisons are false.
    if (!(numero >= -9.2e18 && numero <= 9.2e18)) falhaConversao(tipo_, "Int64");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::llround(numero);
}

int Value::toInt() const {
    const std::int64_t numero = toInt64();
    if (numero < std::numeric_limits<int>::min() || numero > std::numeric_limits<int>::max())
        falhaConversao(tipo_, "Integer");
    return int(numero);
}

bool Value::toBool() const {
    if (const auto* b = std::get_if<bool>(&dado_)) return *b;
    if (const auto* t = std::get_if<std::string>(&dado_)) {
        const std::string_view texto = aparar(*t);
        if (texto == "True" || texto == "true" || texto == "TRUE") return true;
        if (texto == "False" || texto == "false" || texto == "FALSE") return false;
    }
    if (tipo_ == ValueType::Null || tipo_ == ValueType::Timestamp) falhaConversao(tipo_, "Boolean");
    return toDouble() != 0.0;
}

DateTime Value::toDateTime() const {
    if (const auto* data = std::get_if<DateTime>(&dado_)) return *data;
    if (const auto* t = std::get_if<std::string>(&dado_)) {
        // The short date form is tried before ISO. Numbers are not taken as day counts and throw.
        if (auto lida = lerDataCurta(aparar(*t))) return *lida;
        if (auto lida = lerIso(aparar(*t))) return *lida;
    }
    falhaConversao(tipo_, "Date");
}

std::string Value::toString() const {
    if (tipo_ == ValueType::Null) return {};
    // This covers Decimal as well, so its digits come out exactly as stored.
    if (const auto* t = std::get_if<std::string>(&dado_)) return *t;
    if (const auto* i = std::get_if<std::int64_t>(&dado_)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&dado_)) return textoDoReal(*d);
    if (const auto* b = std::get_if<bool>(&dado_)) return *b ? "True" : "False";
    if (const auto* data = std::get_if<DateTime>(&dado_)) {
        using namespace std::chrono;
        // A time of exactly midnight counts as a date alone and is left out of the text.
        const bool soData = *data == DateTime(floor<days>(*data));
        return formatarData(*data, soData ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss");
    }
    return {};
}

// The order of the cases matters: nulls go first so that no conversion below meets one, and the
// numeric cases precede the final comparison by text, where 5 and "5.0" would differ.
bool operator==(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.tipo_ == ValueType::Text && b.tipo_ == ValueType::Text)
        return std::get<std::string>(a.dado_) == std::get<std::string>(b.dado_);
    if (a.isDateTime() && b.isDateTime()) return a.toDateTime() == b.toDateTime();
    const bool aNumerico = a.isNumber() || a.tipo_ == ValueType::Boolean;
    const bool bNumerico = b.isNumber() || b.tipo_ == ValueType::Boolean;
    if (aNumerico && bNumerico) return a.toDouble() == b.toDouble();
    // A number against a text compares by value when the text reads as a number.
    if (aNumerico != bNumerico && (a.isText() || b.isText())) {
        const Value& texto = a.isText() ? a : b;
        const Value& numero = a.isText() ? b : a;
        double lido = 0;
        if (lerNumero(std::get<std::string>(texto.dado_), lido)) return lido == numero.toDouble();
        // A text that is no number is simply unequal, without throwing.
        return false;
    }
    // Reached, for example, by a date against a text: midnight on 05/03/2024 equals "05/03/2024".
    return a.toString() == b.toString();
}

}  // namespace zanto
