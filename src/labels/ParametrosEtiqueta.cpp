#include "labels/ParametrosEtiqueta.h"

#include <QString>
#include <stdexcept>

namespace zanto {

namespace {

// Upper case with the locale's rules, so that accented names compare as the host compares them.
QString maiusculasLocale(std::string_view texto) {
    return QString::fromUtf8(texto.data(), qsizetype(texto.size())).toUpper();
}

}  // namespace

int TParametrosEtiquetaList::Add(std::unique_ptr<TParametrosEtiqueta> Value) {
    if (!Value) throw std::invalid_argument("TParametrosEtiquetaList::Add: no record");
    itens_.push_back(std::move(Value));
    return int(itens_.size()) - 1;
}

int TParametrosEtiquetaList::Add(std::string nome, zanto::Value valor, ValueType tipoDados) {
    auto registro = std::make_unique<TParametrosEtiqueta>();
    registro->nome = std::move(nome);
    registro->valor = std::move(valor);
    registro->tipoDados = tipoDados;
    return Add(std::move(registro));
}

TParametrosEtiqueta* TParametrosEtiquetaList::Get(int Index) const {
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
    return itens_[std::size_t(Index)].get();
}

TParametrosEtiqueta* TParametrosEtiquetaList::GetParam(std::string_view ParamName) const {
    const QString procurado = maiusculasLocale(ParamName);
    for (const auto& item : itens_)
        if (maiusculasLocale(item->nome) == procurado) return item.get();
    return nullptr;
}

Value valorParaTipo(const Value& valor, ValueType tipoDados) {
    if (valor.isNull() || tipoDados == ValueType::Null || valor.tipo() == tipoDados) return valor;
    switch (tipoDados) {
        case ValueType::Boolean:
            return Value(valor.toBool());
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::UInt8:
            return Value::inteiro(tipoDados, valor.toInt64());
        case ValueType::Float32:
        case ValueType::Float64:
        case ValueType::Currency:
            return Value::real(tipoDados, valor.toDouble());
        case ValueType::Decimal:
            return Value::decimal(valor.toString());
        case ValueType::Timestamp:
            return Value(valor.toDateTime());
        case ValueType::Text:
            return Value(valor.toString());
        case ValueType::Null:
            break;
    }
    return valor;
}

}  // namespace zanto
