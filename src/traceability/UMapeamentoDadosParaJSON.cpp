/*
 * Defines how database columns become the members of each JSON payload sent to the platform. Each
 * entry ties a source column to a value kind and a member name, and the tables differ in the
 * columns they read and in the prefix of their member names. They hold only data; the conversion
 * itself is done by the code that reads them. Including the header also matters for linkage: its
 * extern declarations make these const objects visible to other translation units, where a
 * namespace-scope const would otherwise stay local.
 */
#include "traceability/UMapeamentoDadosParaJSON.h"

namespace zanto {

namespace {

// An entry keyed by its column name. A single blank names no column: the member always carries
// the default of its kind.
TEntradaMapeamento e(const char* coluna, TJSONTipoCampo tipo, const char* chaveApi) {
    // The column is given twice, as the key of the entry and to the converter, so both stay the
    // same.
    return {coluna, TDeDadosParaJSON(coluna, tipo, chaveApi)};
}

// A constant expression, so it is ready before the tables below are built during dynamic
// initialisation.
constexpr const char* kSemColuna = " ";

}  // namespace

// The blank key occurs five times here, so a key alone does not identify an entry; the member name
// does. SEQUENCIA is sent as a string under nr_escala_abate, while the weight tables below send a
// column of that name as the integer in_nr_sequencial. The kind therefore belongs to the entry and
// not to the column.
const TMapeamento MapeamentoEscalaAbate = {
    e("NUMERO_ORDEM_PRODUCAO", tpString, "nr_op"),
    e("DATA_ABATE", tpDate, "dt_abate"),
    e("CNPJ_FRIGORIFICO", tpString, "cnpj_emp_destino"),
    e("PROPRIEDADE_RURAL", tpString, "faz_nome"),
    e("NUMERO_CAR", tpString, "faz_num_car"),
    e("INCRA", tpString, "faz_num_incra"),
    e(kSemColuna, tpString, "faz_num_lar_lau"),
    e(kSemColuna, tpString, "faz_num_licenca_ambiental"),
    e(kSemColuna, tpString, "faz_num_licenca_operacao"),
    e("NIRF", tpString, "faz_num_nirf"),
    e(kSemColuna, tpString, "faz_num_sisbov"),
    e("PROPRIEDADE_ENDERECO", tpString, "faz_endereco"),
    e("PROPRIEDADE_CIDADE", tpString, "faz_cidade"),
    e("PROPRIEDADE_ESTADO", tpString, "faz_estado"),
    e("PROPRIEDADE_CEP", tpString, "faz_cep"),
    e("ID_LOTE_ECOTRACE", tpString, "nr_lote_abate"),
    e("SEQUENCIA", tpString, "nr_escala_abate"),
    e("SEQUENCIA_INICIAL_LOTE", tpString, "nr_seq_abate"),
    e("CURRAIS", tpString, "nr_currais"),
    e("SIGLA", tpString, "mercado"),
    e("QUANTIDADE", tpInteger, "qtde"),
    e("ESPECIE", tpString, "tipo_animal"),
    e("GTAS", tpString, "gtas"),
    e("NOME_PRODUTOR", tpString, "prod_nome_razaosocial"),
    e("CNPJ_PROPRIEDADE", tpString, "prod_cpf_cnpj"),
    e("INSCRICAO_PRODUTOR", tpString, "prod_num_ie"),
    e("NUMERO_RG", tpString, "prod_rg"),
    e("RG_ORGAO_EMISSOR", tpString, "prod_rg_orgaoemissor"),
    e("DATA_NASCIMENTO_FORNECEDOR", tpDate, "prod_dt_nascimento"),
    e("ENDERECO", tpString, "prod_endereco"),
    e("CIDADE", tpString, "prod_cidade"),
    e("UF", tpString, "prod_estado"),
    e("CEP", tpString, "prod_cep"),
    e("E_MAIL", tpString, "prod_email"),
    e(kSemColuna, tpDate, "dt_alteracao_escala"),
    e("NUMERO_MONITORAMENTO_TAC", tpString, "id_monitoramento"),
};

// All three members are strings, the note number included, and none of them has a prefix.
const TMapeamento MapeamentoNotasFiscais = {
    e("CHAVE_ACESSO", tpString, "chave"),
    e("NUMERO_NOTA_FISCAL_PRODUTOR", tpString, "numero"),
    e("SERIE", tpString, "serie"),
};

// The kind does not follow from the column's prefix: id_empresa_abate is a string and
// id_destino_mercado is numeric, while the other id_ columns are integers. Member names cannot be
// derived by adding "in_" either, since id_contusao becomes in_flag_contusao and id_escala_abate
// becomes in_nr_escala_abate.
const TMapeamento MapeamentoClassificacaoAbate = {
    e("id_acabamento", tpInteger, "in_id_acabamento"),
    e("id_conformacao", tpInteger, "in_id_conformacao"),
    e("id_contusao", tpInteger, "in_flag_contusao"),
    e("data_abate", tpDate, "in_dt_abate"),
    e("id_destino_abate", tpInteger, "in_id_destino_abate"),
    e("id_destino_mercado", tpNumeric, "in_id_destino_mercado"),
    e("st_genero_animal", tpString, "in_st_genero_animal"),
    e("st_forn_cpf_cnpj", tpString, "in_st_forn_cpf_cnpj"),
    e("id_escala_abate", tpInteger, "in_nr_escala_abate"),
    e("id_empresa_abate", tpString, "in_id_empresa_abate"),
    e("st_forn_ie", tpString, "in_st_forn_ie"),
    e("id_status_integracao", tpInteger, "in_id_status_integracao"),
    e("nr_banda", tpInteger, "in_nr_banda"),
    e("id_maturidade", tpInteger, "in_id_maturidade"),
    e("nr_lote_abate", tpString, "in_nr_lote_abate"),
    e("id_raca", tpInteger, "in_id_raca"),
    e("nr_sequencial", tpInteger, "in_nr_sequencial"),
    e("nr_sequencial_final", tpInteger, "in_nr_sequencial_final"),
    e("st_sisbov", tpString, "in_st_sisbov"),
    e("st_chip", tpString, "in_st_chip"),
    e("peso", tpNumeric, "in_peso"),
    e("in_dif", tpString, "in_dif"),
    e("cod_barra_ind", tpString, "in_cod_barra_ind"),
};

// Same as MapeamentoAtualizaPeso plus the lot, so a change to the shared members has to be made in
// both tables.
const TMapeamento MapeamentoAtualizaPesoResgate = {
    e("DATA_ABATE", tpDate, "in_dt_abate"),
    e("SEQUENCIA", tpInteger, "in_nr_sequencial"),
    e("CARCACA", tpInteger, "in_nr_banda"),
    e("PESO", tpNumeric, "in_peso"),
    e("ID_LOTE_ECOTRACE", tpString, "in_nr_lote_abate"),
};

const TMapeamento MapeamentoAtualizaPeso = {
    e("DATA_ABATE", tpDate, "in_dt_abate"),
    e("SEQUENCIA", tpInteger, "in_nr_sequencial"),
    e("CARCACA", tpInteger, "in_nr_banda"),
    e("PESO", tpNumeric, "in_peso"),
};

// Identifies the weighing by date, sequence, carcass side number and lot; it carries no weight.
const TMapeamento MapeamentoCancelaPeso = {
    e("DATA_ABATE", tpDate, "in_dt_abate"),
    e("SEQUENCIA", tpInteger, "in_nr_sequencial"),
    e("CARCACA", tpInteger, "in_nr_banda"),
    e("ID_LOTE_ECOTRACE", tpString, "in_nr_lote_abate"),
};

// Apart from forn_nfs, these columns also appear in MapeamentoClassificacaoAbate with the same
// kinds, but the members here start with "v_" instead of "in_". For example, nr_sequencial becomes
// v_nr_sequencial here and in_nr_sequencial there.
const TMapeamento MapeamentoCorrelacionamentoAbate = {
    e("data_abate", tpDate, "v_dt_abate"),
    e("st_forn_cpf_cnpj", tpString, "v_forn_cpf_cnpj"),
    e("st_forn_ie", tpString, "v_forn_ie"),
    e("forn_nfs", tpString, "v_forn_nfes"),
    e("nr_lote_abate", tpString, "v_nr_lote_abate"),
    e("nr_sequencial", tpInteger, "v_nr_sequencial"),
    e("nr_sequencial_final", tpInteger, "v_nr_sequencial_final"),
    e("id_escala_abate", tpInteger, "v_nr_escala_abate"),
};

// The date column is dt_abate here, not data_abate, and the side is sent as in_nr_lado rather than
// in_nr_banda, so entries cannot be copied unchanged from the other tables.
const TMapeamento MapeamentoSolicitaCodigoBarras = {
    e("dt_abate", tpDate, "in_dt_abate"),
    e("nr_sequencial", tpInteger, "in_nr_sequencial"),
    e("nr_lote_abate", tpString, "in_nr_lote_abate"),
    e("nr_lado", tpInteger, "in_nr_lado"),
};

}  // namespace zanto
