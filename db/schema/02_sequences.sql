-- Sequences. The three the library names are read with nextval(); the others
-- feed column defaults of rows written by database code.
CREATE SEQUENCE zanto_pec.sq_registro_abate      AS bigint START 1 CACHE 1;
CREATE SEQUENCE zanto_pec.sq_historico_anomalia  AS bigint START 1 CACHE 1;
CREATE SEQUENCE zanto_pcp.sq_arquivos_grf_impressao AS bigint START 1 CACHE 1;

CREATE SEQUENCE zanto_mat.sq_integracao_log          AS bigint START 1;
CREATE SEQUENCE zanto_pec.sq_carcaca_pesagem_ecotrace AS bigint START 1;

ALTER TABLE zanto_mat.integracao_log
    ALTER COLUMN id_integracao_log SET DEFAULT nextval('zanto_mat.sq_integracao_log');
ALTER TABLE zanto_pec.carcaca_pesagem_ecotrace
    ALTER COLUMN id_carcaca_pesagem_ecotrace SET DEFAULT nextval('zanto_pec.sq_carcaca_pesagem_ecotrace');
ALTER SEQUENCE zanto_mat.sq_integracao_log OWNED BY zanto_mat.integracao_log.id_integracao_log;
ALTER SEQUENCE zanto_pec.sq_carcaca_pesagem_ecotrace
    OWNED BY zanto_pec.carcaca_pesagem_ecotrace.id_carcaca_pesagem_ecotrace;
