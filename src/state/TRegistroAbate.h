#pragma once

#include <string>
#include <vector>

#include "system/Value.h"

// The registration record of the animal in front of the operator and its nested records. Scalar
// fields are nullable tagged values (null: not informed) unless declared otherwise.
namespace zanto {

struct TSexo {
    Value value;  // "M" or "F"
};

struct TIdade {
    Value idFaixa, codigoFaixa, meses, faixaInicial, faixaFinal;
};

struct TRaca {
    Value idRaca, descricao;
};

struct TEspecieGado {
    Value idEspecieGado, descricao;
};

// Values declared in the animal's DIA document.
struct TDia {
    Value idDIA;
    TSexo sexo;
    TIdade idade;
    TRaca Raca;
};

// Head counts declared by the lot's GTAs.
struct TGta {
    int qtdMacho = 0;
    int qtdFemea = 0;
    Value faixa1_m, faixa1_f, faixa2_m, faixa2_f, faixa3_m, faixa3_f, faixa4_m, faixa4_f, faixa5_m,
        faixa5_f;
    double qtdDIAGTA = 0;
};

// One disqualification reason; it counts only when valid at the destination and found.
struct TAnomaliaItem {
    std::string siglaMotivo;
    bool validar = false;
    bool desclassificado = false;
    std::string resultadoClassificacao;
};

using TListaPreAbate = std::vector<TAnomaliaItem>;

struct TAnomalia {
    std::string formaClassificacao;
    TListaPreAbate preAbate;
    TAnomaliaItem DIA, sexo, idade, raca, cronologia;
    bool validarPreAbate = false;
    bool desclassificadoPreAbate = false;
    bool desclassificadoCanaleta = false;
    TAnomaliaItem sexoRecebimento;

    // The fixed reason codes of the automatic items, assigned when the parameters are loaded.
    void definirMotivosAutomaticos() {
        DIA.siglaMotivo = "B#D.I.A.";
        sexo.siglaMotivo = "S#D.I.A.";
        idade.siglaMotivo = "I#D.I.A.";
        raca.siglaMotivo = "R#D.I.A.";
        sexoRecebimento.siglaMotivo = "S#RECEB";
    }
};

// The lot's destination and its chronology rules.
struct TDestino {
    Value siglaDestinoAbate, exigenciaCronologia, mesMinimoCronologia, mesMaximoCronologia,
        motivoDesclassCronologia, siglaDestinoRebaixada;
};

struct TTipificacao {
    Value idTipificacao, descricao;
};

struct TQualidade {
    Value idQualidade, descricao;
};

struct TRegistroAbate {
    Value idRegistroAbate;
    Value idOrdemCompraGado;
    Value idLoteAbate;
    TDestino destino;
    Value numeroLoteAbate;
    Value quantidadeCbLote;
    Value quantidadeCbAbatidaLote;
    Value sequenciaLote;
    Value sequenciaAbate;
    Value numeroCracha;
    Value numeroBrinco;
    Value resultadoClassificacao;
    TSexo sexo;
    TIdade idade;
    TRaca raca;
    TEspecieGado especie;
    TDia DIA;
    TGta Gta;
    TAnomalia anomalias;
    Value idLinhaAbate;
    Value id_recebimento_gado;
    Value qtdeMachoRecebimento;
    Value qtdeFemeaRecebimento;
    Value tagRFID;
    TTipificacao Tipificacao;
    TQualidade Qualidade;
    int ImprimirEtiquetaCouro = 0;
};

}  // namespace zanto
