// What the slaughter sequence is numbered over, which is also what the confirmation locks.
#include <gtest/gtest.h>

#include "registration/EscopoSequencia.h"

namespace zanto {
namespace {

TEST(SequenceScope, PerModeOneScopeAndOneLockKey) {
    struct Caso {
        const char* nome;
        Value tipo;   // TIPO_SEQUENCIA_ABATE
        Value busca;  // BUSCAR_SEQ_RASTREABILIDADE
        bool porLote;
        Value empresa;
        std::string chave;
    } casos[] = {
        {"per company, search on: the lot", Value("E"), Value(1), true, Value(), "lote:7"},
        {"per company, search off: date of the company", Value("E"), Value(0), false, Value(3),
         "data:15/12/2026:3"},
        {"per company, search unset: date of the company", Value("E"), Value(), false, Value(3),
         "data:15/12/2026:3"},
        {"other type, search on: date of every company", Value("C"), Value(1), false, Value(0),
         "data:15/12/2026:0"},
        {"nothing configured: date of every company", Value(), Value(), false, Value(0),
         "data:15/12/2026:0"},
    };
    const DateTime dia = *lerIso("2026-12-15 00:00:00");
    for (const auto& caso : casos) {
        TParametros p;
        p.defaultCompany = Value(3);
        p.tipo_sequencia_abate = caso.tipo;
        p.buscaSequenciaRastreabilidade = caso.busca;
        const EscopoSequencia escopo = escopoSequencia(p, Value(7), dia);
        EXPECT_EQ(escopo.porLote, caso.porLote) << caso.nome;
        if (caso.porLote) {
            EXPECT_EQ(escopo.idLote, Value(7)) << caso.nome;
        } else {
            EXPECT_EQ(escopo.empresa, caso.empresa) << caso.nome;
            EXPECT_EQ(escopo.data, dia) << caso.nome;
        }
        EXPECT_EQ(escopo.chaveTrava(), caso.chave) << caso.nome;
    }
}

}  // namespace
}  // namespace zanto
