#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/Value.h"

namespace zanto {

// One named parameter value of a label's data query.
struct TParametrosEtiqueta {
    std::string nome;                       // compared without regard to letter case
    Value valor;                            // value bound to the parameter
    ValueType tipoDados = ValueType::Null;  // type the parameter is bound with; Null: untyped
};

// Ordered list of parameter records; owns every record.
class TParametrosEtiquetaList {
  public:
    // Appends one record and returns its index.
    int Add(std::unique_ptr<TParametrosEtiqueta> Value);
    int Add(std::string nome, zanto::Value valor, ValueType tipoDados);

    // Record at a position; throws std::out_of_range when there is none.
    TParametrosEtiqueta* Get(int Index) const;
    TParametrosEtiqueta* Items(int Index) const { return Get(Index); }
    int Count() const { return int(itens_.size()); }

    // The first record whose name equals ParamName when both are upper-cased; null when none.
    TParametrosEtiqueta* GetParam(std::string_view ParamName) const;
    TParametrosEtiqueta* Params(std::string_view ParamName) const { return GetParam(ParamName); }

  private:
    std::vector<std::unique_ptr<TParametrosEtiqueta>> itens_;
};

// The value converted to the type it is bound with: numbers, texts and dates change their
// representation; Null (no type) keeps the value as it is.
Value valorParaTipo(const Value& valor, ValueType tipoDados);

}  // namespace zanto
