#pragma once

#include <string>

#include "system/Value.h"

// The checkpoint screen's own state records.
namespace zanto {

// Company and station parameters, loaded every time the screen is shown. A null field equals no
// value, so a missing parameter behaves as "off" everywhere.
struct TParametros {
    Value defaultCompany;
    Value pontoLeituraCracha;
    Value metodoIdentificaAnimalAbate;
    Value idLayoutEtqIdentificaAbate;
    std::string portaImpressora = "TSPRN";
    Value modoDesclassificacaoRastreab;
    Value motivoDesclassificacaoCanaleta;
    Value utilizaSeqLoteAutomatica;
    Value buscaSequenciaRastreabilidade;
    Value permiteAlterarSeq;
    Value limpa_brinco_primeiro_ponto;
    Value tipo_leitor;
    Value estacao;
    Value tipo_sequencia_abate;
    Value obriga_raca_primeiro_ponto;
    Value informa_genero_primeiro_ponto;
    Value tolerancia_mes;
    Value utiliza_tolerancia_descl_idade;
    Value layout_etiqueta_ativo;
    Value exibi_quadro_sequencia_gerada;
    Value informar_veiculo_ponto1;
    Value ponto_desclass_cronologia;
    Value novo_layout;
    Value NaoAlteraClassifPontoAnt;
    std::string portaImpressoraCouro = "TSPRN";
    Value layout_etiqueta_couro;
    Value imprimir_etiqueta_couro_p1;
    Value layout_etiqueta_couro_ativo;
    Value novo_layout_etiqueta_couro;
};

// Operating state of the screen: the code of the field being attended and what was read.
struct TOperacao {
    int atalhoAcionado = 0;  // 0 initial, 1 next animal, 112..123 F1..F12, -1 none
    bool selecionouLoteAbate = false;
    int brincoManual = 0;
    bool leuBrinco = false;
    bool leuCracha = false;
    bool erroLeituraRFID = false;
};

// The lot destination's three pseudo ear-tag codes.
struct TSiglaRastreabilidade {
    std::string NR = "NR";
    std::string SB = "SB";
    std::string SB_EX = "SB-EX";

    bool ehPseudoBrinco(const std::string& brinco) const {
        return brinco == NR || brinco == SB || brinco == SB_EX;
    }
};

// Function-key codes of the field areas (virtual-key codes F1..F12).
namespace atalho {
inline constexpr int Inicial = 0;
inline constexpr int ProximoAnimal = 1;
inline constexpr int Nenhum = -1;
inline constexpr int F1 = 112, F2 = 113, F3 = 114, F4 = 115, F5 = 116, F6 = 117, F7 = 118,
                     F8 = 119, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
}  // namespace atalho

}  // namespace zanto
