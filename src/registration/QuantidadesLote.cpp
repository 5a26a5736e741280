// Head counts of the lot's GTAs and receptions, and whether one more animal of a sex exceeds
// them.
#include "registration/QuantidadesLote.h"
#include "data/GlobalLibrary.h"
#include "registration/RegistrationUtil.h"
#include "system/Query.h"

namespace zanto {

void QuantidadesLote::CarregarQuantidadesGta() {
    // The lot's GTAs are those whose reception has items in the lot's pens. A GTA with a null
    // band of a sex adds nothing to that sex's total. Each GTA counts its DIAs once per item of
    // its reception placed in the lot's pens.
    Query q(conexaoPrincipal(), R"(
        WITH gtas AS (
            SELECT g.*
              FROM zanto_pec.gta g
             WHERE g.id_gta IN (SELECT g2.id_gta
                                  FROM zanto_pec.gta g2
                                  JOIN zanto_pec.item_recebimento_gado ir
                                    ON ir.id_recebimento_gado = g2.id_recebimento_gado
                                  JOIN zanto_pec.lote_abate_curral lc
                                    ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
                                 WHERE lc.id_lote_abate = :ID_LOTE_ABATE))
        SELECT sum(g.faixa1_m) AS faixa1_m, sum(g.faixa1_f) AS faixa1_f,
               sum(g.faixa2_m) AS faixa2_m, sum(g.faixa2_f) AS faixa2_f,
               sum(g.faixa3_m) AS faixa3_m, sum(g.faixa3_f) AS faixa3_f,
               sum(g.faixa4_m) AS faixa4_m, sum(g.faixa4_f) AS faixa4_f,
               sum(g.faixa5_m) AS faixa5_m, sum(g.faixa5_f) AS faixa5_f,
               sum(g.faixa1_m + g.faixa2_m + g.faixa3_m + g.faixa4_m + g.faixa5_m) AS qtd_macho,
               sum(g.faixa1_f + g.faixa2_f + g.faixa3_f + g.faixa4_f + g.faixa5_f) AS qtd_femea,
               sum((SELECT count(*)
                      FROM zanto_pec.dia d
                      JOIN zanto_pec.item_recebimento_gado ir
                        ON ir.id_recebimento_gado = g.id_recebimento_gado
                     WHERE d.id_gta = g.id_gta
                       AND EXISTS (SELECT 1 FROM zanto_pec.lote_abate_curral lc
                                    WHERE lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
                                      AND lc.id_lote_abate = :ID_LOTE_ABATE))) AS quantidade_dia
          FROM gtas g)");
    q.bind("ID_LOTE_ABATE", tela_.RegistroAbate.idLoteAbate);
    ResultSet r = q.abrir();
    TGta& gta = tela_.RegistroAbate.Gta;
    const auto inteiro = [&](const char* coluna) {
        const Value& v = r.campo(coluna);
        return v.isNull() ? 0 : v.toInt();
    };
    gta.qtdMacho = inteiro("QTD_MACHO");
    gta.qtdFemea = inteiro("QTD_FEMEA");
    gta.faixa1_m = r.campo("FAIXA1_M");
    gta.faixa1_f = r.campo("FAIXA1_F");
    gta.faixa2_m = r.campo("FAIXA2_M");
    gta.faixa2_f = r.campo("FAIXA2_F");
    gta.faixa3_m = r.campo("FAIXA3_M");
    gta.faixa3_f = r.campo("FAIXA3_F");
    gta.faixa4_m = r.campo("FAIXA4_M");
    gta.faixa4_f = r.campo("FAIXA4_F");
    gta.faixa5_m = r.campo("FAIXA5_M");
    gta.faixa5_f = r.campo("FAIXA5_F");
    const Value& dias = r.campo("QUANTIDADE_DIA");
    gta.qtdDIAGTA = dias.isNull() ? 0.0 : dias.toDouble();
}

QuantidadesLote::AnimaisAbatidos QuantidadesLote::ContarAnimaisAbatidos() {
    // Read afresh each time: other stations register animals of the same lot.
    Query q(conexaoPrincipal(), R"(
        SELECT count(*) FILTER (WHERE r.sexo = 'M') AS qtd_macho,
               count(*) FILTER (WHERE r.sexo = 'F') AS qtd_femea
          FROM zanto_pec.registro_abate r
         WHERE r.id_lote_abate = :ID_LOTE_ABATE)");
    q.bind("ID_LOTE_ABATE", tela_.RegistroAbate.idLoteAbate);
    ResultSet r = q.abrir();
    return {r.campo("QTD_MACHO").toInt(), r.campo("QTD_FEMEA").toInt()};
}

bool QuantidadesLote::ExcedeQuantidadeGta(const Value& sexo) {
    const bool macho = sexo == Value("M");
    if (!macho && !(sexo == Value("F"))) return false;
    const AnimaisAbatidos abatidos = ContarAnimaisAbatidos();
    const TGta& gta = tela_.RegistroAbate.Gta;
    return macho ? gta.qtdMacho < abatidos.machos + 1 : gta.qtdFemea < abatidos.femeas + 1;
}

std::optional<bool> QuantidadesLote::ExcedeQuantidadeRecebimento(const Value& sexo) {
    const bool macho = sexo == Value("M");
    if (!macho && !(sexo == Value("F"))) return std::nullopt;
    const AnimaisAbatidos abatidos = ContarAnimaisAbatidos();
    // A lot without received heads of the sex has none to cover the animal.
    const double recebidos = registro::numero(macho ? tela_.RegistroAbate.qtdeMachoRecebimento
                                                    : tela_.RegistroAbate.qtdeFemeaRecebimento)
                                 .value_or(0);
    return recebidos < (macho ? abatidos.machos : abatidos.femeas) + 1;
}

}  // namespace zanto
