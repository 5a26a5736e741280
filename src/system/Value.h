#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "system/DateTime.h"

namespace zanto {

// The type a value carries. The integer and float widths keep what the database column said,
// because some rules (the list-parameter table, the label engine) decide by it.
enum class ValueType {
    Null,
    Boolean,
    Int8,
    Int16,
    Int32,
    Int64,
    UInt8,
    Float32,
    Float64,
    Currency,
    Decimal,  // exact number kept as its decimal text
    Timestamp,
    Text,
};

const char* nomeDoTipo(ValueType tipo);

// A nullable tagged value: null, number, text or date. Null equals only null; numbers and texts
// compare by value (the text "5860" equals the number 5860). Converting a null to a number or
// truth value throws.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool valor) : tipo_(ValueType::Boolean), dado_(valor) {}
    Value(int valor) : tipo_(ValueType::Int32), dado_(std::int64_t{valor}) {}
    Value(std::int64_t valor) : tipo_(ValueType::Int64), dado_(valor) {}
    Value(double valor) : tipo_(ValueType::Float64), dado_(valor) {}
    Value(const char* texto) : tipo_(ValueType::Text), dado_(std::string(texto)) {}
    Value(std::string texto) : tipo_(ValueType::Text), dado_(std::move(texto)) {}
    Value(std::string_view texto) : tipo_(ValueType::Text), dado_(std::string(texto)) {}
    Value(DateTime valor) : tipo_(ValueType::Timestamp), dado_(valor) {}

    static Value inteiro(ValueType tipo, std::int64_t valor);
    static Value real(ValueType tipo, double valor);
    static Value decimal(std::string texto);

    ValueType tipo() const { return tipo_; }
    bool isNull() const { return tipo_ == ValueType::Null; }
    bool isNumber() const;
    bool isText() const { return tipo_ == ValueType::Text; }
    bool isDateTime() const { return tipo_ == ValueType::Timestamp; }

    // Conversions where the value is used. Null throws; text that is no number throws.
    double toDouble() const;
    std::int64_t toInt64() const;
    int toInt() const;
    bool toBool() const;
    DateTime toDateTime() const;
    // Null gives an empty text; numbers in their shortest exact form with a point.
    std::string toString() const;

    friend bool operator==(const Value& a, const Value& b);

private:
    ValueType tipo_ = ValueType::Null;
    std::variant<std::monostate, bool, std::int64_t, double, std::string, DateTime> dado_;
};

// Reads a whole text as a number ("5860", " 12.5", "-3"); false when it is none.
bool lerNumero(std::string_view texto, double& saida);

}  // namespace zanto
