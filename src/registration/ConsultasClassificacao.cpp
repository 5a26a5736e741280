// What the classification looks up in the plant's tables: the slaughter line of the breed, the
// lot's pseudo ear tags and the yes/no lookups the confirmation relies on.
#include "registration/ConsultasClassificacao.h"
#include "data/GlobalLibrary.h"
#include "registration/RegistrationUtil.h"
#include "system/Query.h"

namespace zanto {

using registro::zeroSeNulo;

// Picks one line in a single query: the default rows join the union only when the breed resolves
// to no existing line, so a breed pointing at a missing line is treated like one without any.
// Among several defaults the lowest id wins, for example 3 out of 3 and 7.
void ConsultasClassificacao::BuscarLinhaAbate() {
    // The breed's own line, else the default lines.
    Query q(conexaoPrincipal(), R"(
        SELECT x.id_linha_abate
          FROM (SELECT l.id_linha_abate, 1 AS ordem
                  FROM zanto_pec.raca r
                  JOIN zanto_pec.linha_abate l ON l.id_linha_abate = r.id_linha_abate
                 WHERE r.id_raca = :ID_RACA
                UNION ALL
                SELECT l.id_linha_abate, 2 AS ordem
                  FROM zanto_pec.linha_abate l
                 WHERE l.padrao = 1
                   AND NOT EXISTS (SELECT 1
                                     FROM zanto_pec.raca r
                                     JOIN zanto_pec.linha_abate lr
                                       ON lr.id_linha_abate = r.id_linha_abate
                                    WHERE r.id_raca = :ID_RACA)) x
         ORDER BY x.ordem, x.id_linha_abate
         LIMIT 1)");
    q.bind("ID_RACA", zeroSeNulo(tela_.RegistroAbate.raca.idRaca));
    ResultSet linha = q.abrir();
    // With neither a breed line nor a default, the record keeps the line id it already had.
    if (!linha.vazio()) tela_.RegistroAbate.idLinhaAbate = linha.campo("ID_LINHA_ABATE");
}

// Finds the tags through the lot's slaughter destination, so lots with the same destination get
// the same ones. The result goes straight into the shared screen state.
void ConsultasClassificacao::CarregarSiglasRastreabilidade(const Value& idLoteAbate) {
    Query q(conexaoPrincipal(), R"(
        SELECT v.sigla, v.identificacao_sigla
          FROM zanto_pec.lote_abate l
          JOIN zanto_pec.v_sigla_ident_rastreabilidade v
            ON v.id_destino_procedencia = l.id_destino_abate
         WHERE l.id_lote_abate = :ID_LOTE_ABATE)");
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    ResultSet siglas = q.abrir();
    TSiglaRastreabilidade& s = tela_.SiglaRastreabilidade;
    // No rows at all empties every tag, so nothing from an earlier lot remains.
    if (siglas.vazio()) {
        s = TSiglaRastreabilidade{};
        return;
    }
    // A code without a row keeps what it had.
    for (; !siglas.eof(); siglas.proximo()) {
        // Codes other than the three tested below are ignored. If a code comes twice, the row read
        // last wins, and the query sets no order.
        const std::string sigla = siglas.campo("SIGLA").toString();
        const std::string identificacao = siglas.campo("IDENTIFICACAO_SIGLA").toString();
        if (sigla == "NR")
            s.NR = identificacao;
        else if (sigla == "SB")
            s.SB = identificacao;
        else if (sigla == "SB-EX")
            s.SB_EX = identificacao;
    }
}

// Only the presence of a row counts; the selected 1 is never read.
bool ConsultasClassificacao::ExisteCodigoIdade(const std::string& codigo) {
    Query q(conexaoPrincipal(),
            "SELECT 1 AS existe FROM zanto_pec.idade i WHERE i.codigo_idade = :ID_DADE");
    q.bind("ID_DADE", Value(codigo));
    return !q.abrir().vazio();
}

// Both company and species must match in the same row. A parameter that reaches the database as
// NULL equals nothing in SQL, so the answer is then false.
bool ConsultasClassificacao::ExisteClassificacaoPesagem(const Value& codigoEmpresa,
                                                        const Value& idEspecieGado) {
    Query q(conexaoPrincipal(),
            "SELECT 1 AS existe FROM zanto_pec.classificacao_pesagem c "
            "WHERE c.codigo_empresa = :CODIGO_EMPRESA AND c.id_especie_gado = :ID_ESPECIE_GADO "
            "LIMIT 1");
    q.bind("CODIGO_EMPRESA", codigoEmpresa).bind("ID_ESPECIE_GADO", idEspecieGado);
    return !q.abrir().vazio();
}

// The sexes are compared as text and must be identical, so "M" and "m" do not match.
bool ConsultasClassificacao::SexoConfereGenero(const Value& idEspecieGado, const Value& sexo) {
    Query q(
        conexaoPrincipal(),
        "SELECT e.sexo FROM zanto_pec.especie_gado e WHERE e.id_especie_gado = :ID_ESPECIE_GADO");
    q.bind("ID_ESPECIE_GADO", idEspecieGado);
    ResultSet especie = q.abrir();
    // An unknown species does not contradict the sex; a species without sex matches none.
    return especie.vazio() || especie.campo("SEXO").toString() == sexo.toString();
}

}  // namespace zanto
