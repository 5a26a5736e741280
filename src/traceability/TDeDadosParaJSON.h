#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zanto {

class ResultSet;

// Kind of JSON value a mapped column becomes.
enum TJSONTipoCampo : std::uint8_t {
    tpString,
    tpNumeric,
    tpInteger,
    tpBoolean,
    tpDate,
    tpDateTime,
    tpMoney,
};

// One mapping item: a data set column (matched ignoring case), the JSON key written for it and
// the kind of value produced.
class TDeDadosParaJSON {
  public:
    TDeDadosParaJSON(std::string ANomeColunaDataSet, TJSONTipoCampo ATipoDoCampoJSon,
                     std::string ANomeColunaAPI)
        : FNomeColunaDataSet(std::move(ANomeColunaDataSet)),
          FNomeColunaAPI(std::move(ANomeColunaAPI)),
          FTipoDoCampoJSON(ATipoDoCampoJSon) {}

    const std::string& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const std::string& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void setNomeColunaDataSet(std::string valor) { FNomeColunaDataSet = std::move(valor); }
    void setNomeColunaAPI(std::string valor) { FNomeColunaAPI = std::move(valor); }
    void setTipoDoCampoJSON(TJSONTipoCampo valor) { FTipoDoCampoJSON = valor; }

  private:
    std::string FNomeColunaDataSet;
    std::string FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// An entry of a mapping table: the key text (the item's column name) and the item.
struct TEntradaMapeamento {
    std::string chave;
    TDeDadosParaJSON item;
};

// A mapping table; the order of the entries is the order of the members written.
using TMapeamento = std::vector<TEntradaMapeamento>;

// The JSON object of the data set's current row (the row is not moved). With AIncluirNotas the
// notes text, which must be a JSON array, is added last under "notas_fiscais". No data set gives
// empty text.
std::string MontarJSONObjeto(const ResultSet* ADataSet, const TMapeamento& AMapeamento,
                             const std::string& ANotasFiscais = {}, bool AIncluirNotas = false);

// The JSON array of every row from the first ("[]" for no rows); the data set is left at its end.
// No data set gives empty text.
std::string MontarJSONArray(ResultSet* ADataSet, const TMapeamento& AMapeamento);

}  // namespace zanto
