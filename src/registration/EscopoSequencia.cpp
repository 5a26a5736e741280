/*
 * Chooses whether slaughter numbers run per lot or per date and company, and derives the lock key
 * from that same choice, so that equal scopes always give equal keys.
 */
#include "registration/EscopoSequencia.h"

namespace zanto {

EscopoSequencia escopoSequencia(const TParametros& p, const Value& idLote, DateTime dataAbate) {
    const bool porEmpresa = p.tipo_sequencia_abate == Value("E");
    const Value& busca = p.buscaSequenciaRastreabilidade;
    EscopoSequencia escopo;
    // A null, non-numeric or zero search setting falls back to numbering by date.
    escopo.porLote = porEmpresa && busca.isNumber() && busca.toDouble() != 0;
    escopo.data = dataAbate;
    if (escopo.porLote)
        escopo.idLote = idLote;
    else
        escopo.empresa = porEmpresa ? p.defaultCompany : Value(0);
    return escopo;
}

// The prefixes keep lot keys and date keys from ever coinciding.
std::string EscopoSequencia::chaveTrava() const {
    if (porLote) return "lote:" + idLote.toString();
    return "data:" + formatarData(data, "dd/mm/yyyy") + ":" + empresa.toString();
}

}  // namespace zanto
