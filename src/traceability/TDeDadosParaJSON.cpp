/*
 * Turns data set rows into JSON text, driven by a mapping table that gives the column, key and
 * kind of value of each member. MontarJSONObjeto serves the current row and MontarJSONArray walks
 * all rows; both go through objetoDaLinha, which hands one entry at a time to acrescentarMembro.
 * The data set's cursor matters to callers: the first function reads where it stands, the second
 * rewinds it and leaves it at the end.
 */
#include "traceability/TDeDadosParaJSON.h"

#include <chrono>
#include <cstdio>

#include "system/JsonTexto.h"
#include "system/Query.h"
#include "system/Text.h"

namespace zanto {

namespace {

// Decides how tpNumeric is written: these column types go out as JSON integers, all others as
// reals.
bool inteiroAte32Bits(ValueType tipo) {
    return tipo == ValueType::Int8 || tipo == ValueType::Int16 || tipo == ValueType::Int32 ||
           tipo == ValueType::UInt8;
}

// "yyyy-mm-dd", or "yyyy-mm-ddThh:nn:ss.zzz" with the time.
std::string formatarDataJson(DateTime valor, bool comHora) {
    using namespace std::chrono;
    // Floor instead of truncation toward zero: an instant 1 ms before the epoch falls on the
    // previous day with the time 23:59:59.999, not on the epoch's day with a negative time.
    const auto dia = floor<days>(valor);
    const year_month_day data{dia};
    char buffer[40];
    if (!comHora) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", int(data.year()),
                      unsigned(data.month()), unsigned(data.day()));
    } else {
        // Cut to milliseconds, not rounded, so 59.9996 s prints as 59.999 and never as 60.
        const hh_mm_ss hora{floor<milliseconds>(valor - dia)};
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", int(data.year()),
                      unsigned(data.month()), unsigned(data.day()), int(hora.hours().count()),
                      int(hora.minutes().count()), int(hora.seconds().count()),
                      int(hora.subseconds().count()));
    }
    return buffer;
}

// Adds the member of one entry: the column's value in the current row (null when the data set
// has no current row), or the kind's default when the data set has no such column.
void acrescentarMembro(json::ObjetoJson& objeto, const ResultSet& dados,
                       const TDeDadosParaJSON& item) {
    const std::string& chave = item.NomeColunaAPI();
    const TJSONTipoCampo tipo = item.TipoDoCampoJSON();
    // Leaves before the column lookup, so a tpMoney item writes no key at all, not even a null.
    if (tipo == tpMoney) return;
    const int indice = dados.indiceCampo(item.NomeColunaDataSet());
    if (indice < 0) {
        switch (tipo) {
            case tpString:
                objeto.texto(chave, "");
                break;
            case tpNumeric:
            case tpInteger:
                objeto.inteiro(chave, 0);
                break;
            case tpBoolean:
                objeto.booleano(chave, false);
                break;
            default:
                objeto.nulo(chave);
                break;
        }
        return;
    }
    static const Value kNulo;
    // At the end there is no row to read, so the shared null stands in and the null branches below
    // choose what is written.
    const Value& valor = dados.eof() ? kNulo : dados.valor(std::size_t(indice));
    switch (tipo) {
        case tpString:
            objeto.texto(chave, valor.toString());
            break;
        case tpNumeric:
            // The declared column type decides, not the value, so a member keeps the same number
            // form in every row.
            if (inteiroAte32Bits(dados.colunas()[std::size_t(indice)].tipo))
                objeto.inteiro(chave, valor.isNull() ? 0 : valor.toInt64());
            else
                objeto.real(chave, valor.isNull() ? 0.0 : valor.toDouble());
            break;
        case tpInteger:
            objeto.inteiro(chave, valor.isNull() ? 0 : valor.toInt64());
            break;
        case tpBoolean:
            objeto.booleano(chave, !valor.isNull() && valor.toBool());
            break;
        case tpDate:
        case tpDateTime:
            // Tests the text first, so that null or blank values become JSON null and never reach
            // toDateTime.
            if (aparar(valor.toString()).empty())
                objeto.nulo(chave);
            else
                objeto.texto(chave, formatarDataJson(valor.toDateTime(), tipo == tpDateTime));
            break;
        case tpMoney:
            break;
    }
}

json::ObjetoJson objetoDaLinha(const ResultSet& dados, const TMapeamento& mapeamento) {
    json::ObjetoJson objeto;
    for (const auto& entrada : mapeamento) acrescentarMembro(objeto, dados, entrada.item);
    return objeto;
}

}  // namespace

std::string MontarJSONObjeto(const ResultSet* ADataSet, const TMapeamento& AMapeamento,
                             const std::string& ANotasFiscais, bool AIncluirNotas) {
    if (!ADataSet) return {};
    json::ObjetoJson objeto = objetoDaLinha(*ADataSet, AMapeamento);
    if (AIncluirNotas) {
        const json::LeituraJson notas = json::LeituraJson::ler(ANotasFiscais);
        // The notes are spliced in as raw text, so anything but an array has to be stopped before
        // that.
        if (!notas.ehArray()) throw json::ErroJson("As notas fiscais não são um array JSON");
        objeto.bruto("notas_fiscais", notas.texto());
    }
    return objeto.json();
}

std::string MontarJSONArray(ResultSet* ADataSet, const TMapeamento& AMapeamento) {
    if (!ADataSet) return {};
    std::vector<std::string> objetos;
    // The rewind lets the same data set be used again for each schedule row in
    // EscalaAbateEcotraceMETODO.
    for (ADataSet->primeiro(); !ADataSet->eof(); ADataSet->proximo())
        objetos.push_back(objetoDaLinha(*ADataSet, AMapeamento).json());
    return json::arrayJson(objetos);
}

}  // namespace zanto
