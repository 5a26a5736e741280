#include <gtest/gtest.h>

#include "data/GlobalLibrary.h"
#include "system/JsonTexto.h"
#include "system/Query.h"
#include "support/Connected.h"
#include "support/NumericLocale.h"
#include "traceability/UMapeamentoDadosParaJSON.h"

namespace zanto {
namespace {

class Mapeamento : public teste::Conectado {
  protected:
    ResultSet consulta(const std::string& sql) {
        return Query(Global_Library->DBXConnection, sql).abrir();
    }

    // Every entry but tpMoney gives one member, in table order.
    static void verificarOrdem(const std::string& objeto, const TMapeamento& mapeamento,
                               const char* nome) {
        std::size_t anterior = 0;
        int membros = 0;
        for (const auto& entrada : mapeamento) {
            if (entrada.item.TipoDoCampoJSON() == tpMoney) continue;
            const auto posicao = objeto.find("\"" + entrada.item.NomeColunaAPI() + "\":");
            ASSERT_NE(posicao, std::string::npos) << nome << ": " << entrada.item.NomeColunaAPI();
            EXPECT_GE(posicao, anterior) << nome << ": " << entrada.item.NomeColunaAPI();
            anterior = posicao;
            ++membros;
        }
        const json::LeituraJson lido = json::LeituraJson::ler(objeto);
        EXPECT_TRUE(lido.ehObjeto()) << nome;
        EXPECT_GT(membros, 0);
    }
};

constexpr const char* kCorrelacionamento =
    "SELECT timestamp '2026-03-04 10:20:30' AS data_abate,"
    "       '12.345.678/0001-90'::varchar(20) AS st_forn_cpf_cnpj,"
    "       NULL::varchar(20) AS st_forn_ie,"
    "       'NF 1, NF 2'::varchar(200) AS forn_nfs,"
    "       '55-3'::varchar(30) AS nr_lote_abate,"
    "       101::numeric(6,0) AS nr_sequencial,"
    "       120.6::numeric(8,1) AS nr_sequencial_final";

TEST_F(Mapeamento, CorrelacionamentoDaLinhaAtualComPadroesDasColunasAusentes) {
    ResultSet dados = consulta(kCorrelacionamento);
    EXPECT_EQ(MontarJSONObjeto(&dados, MapeamentoCorrelacionamentoAbate),
              "{\"v_dt_abate\":\"2026-03-04\",\"v_forn_cpf_cnpj\":\"12.345.678/0001-90\","
              "\"v_forn_ie\":\"\",\"v_forn_nfes\":\"NF\\u00201\\u002C\\u0020NF\\u00202\","
              "\"v_nr_lote_abate\":\"55-3\",\"v_nr_sequencial\":101,"
              "\"v_nr_sequencial_final\":121,\"v_nr_escala_abate\":0}");
    EXPECT_EQ(dados.linhaAtual(), 0u);  // the row is not moved

    // No row: every member with the empty-row value of its kind.
    ResultSet vazio = consulta(std::string(kCorrelacionamento) + " WHERE false");
    EXPECT_EQ(MontarJSONObjeto(&vazio, MapeamentoCorrelacionamentoAbate),
              "{\"v_dt_abate\":null,\"v_forn_cpf_cnpj\":\"\",\"v_forn_ie\":\"\","
              "\"v_forn_nfes\":\"\",\"v_nr_lote_abate\":\"\",\"v_nr_sequencial\":0,"
              "\"v_nr_sequencial_final\":0,\"v_nr_escala_abate\":0}");
    EXPECT_EQ(MontarJSONObjeto(nullptr, MapeamentoCorrelacionamentoAbate), "");
}

TEST_F(Mapeamento, NumericoInteiroOuDecimalPeloTipoDaColuna) {
    struct Caso {
        const char* peso;
        const char* esperado;
    };
    const Caso casos[] = {
        {"250.5::numeric(8,2)", "\"250.50\""},
        {"0::numeric(8,2)", "\"0.00\""},
        {"NULL::numeric(8,2)", "\"0.00\""},
        {"312::numeric(4,0)", "312"},  // a 16-bit integer column: a bare integer
        {"312::integer", "312"},
        {"312::numeric(15,0)", "\"312.00\""},  // wider than 32 bits: a decimal
    };
    for (const auto& caso : casos) {
        ResultSet dados = consulta(std::string("SELECT date '2026-01-02' AS data_abate, "
                                               "7::numeric(6,0) AS sequencia, 1 AS carcaca, ") +
                                   caso.peso + " AS peso");
        EXPECT_EQ(MontarJSONObjeto(&dados, MapeamentoAtualizaPeso),
                  std::string("{\"in_dt_abate\":\"2026-01-02\",\"in_nr_sequencial\":7,"
                              "\"in_nr_banda\":1,\"in_peso\":") +
                      caso.esperado + "}")
            << caso.peso;
    }
    ResultSet semPeso = consulta("SELECT 1 AS sequencia");
    EXPECT_EQ(MontarJSONObjeto(&semPeso, MapeamentoAtualizaPeso),
              "{\"in_dt_abate\":null,\"in_nr_sequencial\":1,\"in_nr_banda\":0,\"in_peso\":0}");
}

TEST_F(Mapeamento, OutrosTiposEMoedaNuncaEscrita) {
    const TMapeamento tabela = {
        {"valor", TDeDadosParaJSON("valor", tpMoney, "m")},
        {"ATIVO", TDeDadosParaJSON("ATIVO", tpBoolean, "b")},
        {"momento", TDeDadosParaJSON("momento", tpDateTime, "dt")},
        {"vazio", TDeDadosParaJSON("vazio", tpDate, "d")},
        {" ", TDeDadosParaJSON(" ", tpBoolean, "b2")},
        {" ", TDeDadosParaJSON(" ", tpDateTime, "dx")},
        {"ausente", TDeDadosParaJSON("ausente", tpMoney, "m2")},
    };
    ResultSet dados = consulta(
        "SELECT 1.5::numeric(8,2) AS valor, true AS ativo, "
        "timestamp '2026-03-04 17:08:09.123' AS momento, '  '::varchar AS vazio");
    EXPECT_EQ(MontarJSONObjeto(&dados, tabela),
              "{\"b\":true,\"dt\":\"2026-03-04T17\\u003A08\\u003A09.123\",\"d\":null,\"b2\":false,"
              "\"dx\":null}");
}

TEST_F(Mapeamento, ArrayDeTodasAsLinhas) {
    ResultSet notas = consulta(
        "SELECT * FROM (VALUES ('3526 0001'::varchar, '1001'::varchar, '1'::varchar),"
        "                      ('3526\"0002', '1002', NULL)) AS n(chave_acesso,"
        "       numero_nota_fiscal_produtor, serie)");
    notas.irPara(1);
    EXPECT_EQ(MontarJSONArray(&notas, MapeamentoNotasFiscais),
              "[{\"chave\":\"3526\\u00200001\",\"numero\":\"1001\",\"serie\":\"1\"},"
              "{\"chave\":\"3526\\\"0002\",\"numero\":\"1002\",\"serie\":\"\"}]");
    EXPECT_TRUE(notas.eof());
    ResultSet vazio = consulta("SELECT 1 AS serie WHERE false");
    EXPECT_EQ(MontarJSONArray(&vazio, MapeamentoNotasFiscais), "[]");
    EXPECT_EQ(MontarJSONArray(nullptr, MapeamentoNotasFiscais), "");
}

TEST_F(Mapeamento, EscalaComNotasFiscaisPorUltimo) {
    ResultSet escala = consulta(
        "SELECT * FROM zanto_pec.v_escala_abate_ecotrace "
        "ORDER BY id_lote_abate LIMIT 1");
    ASSERT_FALSE(escala.vazio());
    ResultSet notas = consulta("SELECT * FROM zanto_pec.v_nota_fiscal_ecotrace");
    const std::string arrayNotas = MontarJSONArray(&notas, MapeamentoNotasFiscais);
    const std::string objeto = MontarJSONObjeto(&escala, MapeamentoEscalaAbate, arrayNotas, true);
    verificarOrdem(objeto, MapeamentoEscalaAbate, "MapeamentoEscalaAbate");
    const std::string sufixo = ",\"notas_fiscais\":" + arrayNotas + "}";
    ASSERT_GE(objeto.size(), sufixo.size());
    EXPECT_EQ(objeto.substr(objeto.size() - sufixo.size()), sufixo);

    const json::LeituraJson lido = json::LeituraJson::ler(objeto);
    // Entries with a single blank as column name always carry their kind's default.
    EXPECT_EQ(lido.membro("faz_num_lar_lau"), "");
    EXPECT_EQ(lido.membro("faz_num_sisbov"), "");
    EXPECT_EQ(lido.membro("dt_alteracao_escala"), "null");
    EXPECT_EQ(lido.membro("nr_escala_abate"), escala.campo("SEQUENCIA").toString());
    EXPECT_EQ(lido.membro("qtde"), std::to_string(escala.campo("QUANTIDADE").toInt64()));

    EXPECT_THROW(MontarJSONObjeto(&escala, MapeamentoEscalaAbate, "{\"a\":1}", true),
                 json::ErroJson);
    EXPECT_THROW(MontarJSONObjeto(&escala, MapeamentoEscalaAbate, "não é JSON", true),
                 json::ErroJson);
}

TEST_F(Mapeamento, CadaTabelaSobreOsDadosDaSuaOperacao) {
    struct Caso {
        const char* nome;
        const TMapeamento& tabela;
        std::string sql;
    };
    const Caso casos[] = {
        {"MapeamentoEscalaAbate", MapeamentoEscalaAbate,
         "SELECT * FROM zanto_pec.v_escala_abate_ecotrace"},
        {"MapeamentoNotasFiscais", MapeamentoNotasFiscais,
         "SELECT * FROM zanto_pec.v_nota_fiscal_ecotrace"},
        {"MapeamentoClassificacaoAbate", MapeamentoClassificacaoAbate,
         "SELECT * FROM zanto_pec.v_classificacao_abate_ecotrace"},
        {"MapeamentoAtualizaPesoResgate", MapeamentoAtualizaPesoResgate,
         "SELECT * FROM zanto_pec.v_pesagem_ecotrace"},
        {"MapeamentoAtualizaPeso", MapeamentoAtualizaPeso,
         "SELECT * FROM zanto_pec.v_pesagem_ecotrace"},
        {"MapeamentoCancelaPeso", MapeamentoCancelaPeso,
         "SELECT * FROM zanto_pec.v_pesagem_ecotrace"},
        {"MapeamentoCorrelacionamentoAbate", MapeamentoCorrelacionamentoAbate, kCorrelacionamento},
        {"MapeamentoSolicitaCodigoBarras", MapeamentoSolicitaCodigoBarras,
         "SELECT * FROM zanto_pec.v_codigo_barras_ecotrace"},
    };
    const std::size_t tamanhos[] = {36, 3, 23, 5, 4, 4, 8, 4};
    std::size_t i = 0;
    for (const auto& caso : casos) {
        EXPECT_EQ(caso.tabela.size(), tamanhos[i++]) << caso.nome;
        for (const auto& entrada : caso.tabela)
            EXPECT_EQ(entrada.chave, entrada.item.NomeColunaDataSet()) << caso.nome;
        ResultSet dados = consulta(caso.sql);
        ASSERT_FALSE(dados.vazio()) << caso.nome << ": the demo data has no row";
        const std::string array = MontarJSONArray(&dados, caso.tabela);
        const json::LeituraJson lido = json::LeituraJson::ler(array);
        ASSERT_EQ(lido.quantidade(), dados.quantidade()) << caso.nome;
        dados.primeiro();
        verificarOrdem(MontarJSONObjeto(&dados, caso.tabela), caso.tabela, caso.nome);
        // Each mapped column that the data set has is read from it, none left at its default.
        for (const auto& entrada : caso.tabela) {
            const int indice = dados.indiceCampo(entrada.item.NomeColunaDataSet());
            if (indice < 0 || entrada.item.TipoDoCampoJSON() != tpString) continue;
            EXPECT_EQ(lido.elemento(0).membro(entrada.item.NomeColunaAPI()),
                      dados.valor(0, std::size_t(indice)).toString())
                << caso.nome << ": " << entrada.item.NomeColunaAPI();
        }
    }
}

// Under a comma locale the weight payload still carries "250.50", and the notes nested in a
// schedule object keep the order of their members.
TEST_F(Mapeamento, PesoComPontoEObjetosAninhadosNaOrdem) {
    ResultSet dados = consulta(
        "SELECT date '2026-01-02' AS data_abate, 7::numeric(6,0) AS sequencia, 1 AS carcaca, "
        "250.5::numeric(8,2) AS peso, '1001-1'::varchar AS id_lote_ecotrace");
    {
        teste::NumerosDoLocale locale({"pt_BR.UTF-8", "pt_BR.utf8"});
        ASSERT_FALSE(locale.nome().empty()) << "scripts/install-deps.sh generates pt_BR.UTF-8";
        EXPECT_EQ(MontarJSONObjeto(&dados, MapeamentoAtualizaPesoResgate),
                  "{\"in_dt_abate\":\"2026-01-02\",\"in_nr_sequencial\":7,\"in_nr_banda\":1,"
                  "\"in_peso\":\"250.50\",\"in_nr_lote_abate\":\"1001-1\"}");
    }
    const std::string notas = R"([{"serie":"1","numero":"1001","chave":"K"}])";
    const std::string objeto = MontarJSONObjeto(&dados, MapeamentoCancelaPeso, notas, true);
    const std::string sufixo = ",\"notas_fiscais\":" + notas + "}";
    ASSERT_GE(objeto.size(), sufixo.size());
    EXPECT_EQ(objeto.substr(objeto.size() - sufixo.size()), sufixo);
}

}  // namespace
}  // namespace zanto
