-- One slaughter lot for the multi-station tests, alone on today's schedule: the demo's lots of
-- today move a month back with their registrations. Company 1 takes the lot from the schedule
-- (no picker) and asks at confirmation for the ear tag, the badge, sex, age and breed only.
--   psql -v animais=N -v cabecas=H -f lot.sql
-- N animals (DIAs 0105990000000010, ...20, ... : '010599' + 9 digits of i + '0'), males of
-- 20 months, breed 1; the lot counts H heads. Animals 1 to 5 are disqualified DIAs with two pre-slaughter
-- reasons each.
\set ON_ERROR_STOP on
SET client_min_messages = warning;
BEGIN;
UPDATE zanto_pec.registro_abate SET data_abate = data_abate - interval '30 days' WHERE data_abate = CURRENT_DATE;
UPDATE zanto_pec.lote_abate SET data = data - interval '30 days' WHERE data = CURRENT_DATE;
UPDATE zanto_pec.ordem_compra_gado SET data_abate = data_abate - interval '30 days' WHERE data_abate = CURRENT_DATE;

INSERT INTO zanto_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_ordem, data_abate,
       id_entidade_proprietario, id_entidade_acessor, id_propriedade_rural, imprimir_etiqueta_couro,
       numero_ordem_producao, quantidade_cabecas)
VALUES (9001, 1, CURRENT_DATE - 5, CURRENT_DATE, 1, 101, 1, 0, 'OP-9001', :cabecas);
INSERT INTO zanto_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade, valor_unitario)
VALUES (9101, 9001, 1, :cabecas, 4800.00);
INSERT INTO zanto_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, codigo_empresa, data_recebimento, equipamento_codigo, id_entidade_produtor, id_propriedade_rural)
VALUES (9201, 9001, 1, CURRENT_DATE - 1, 1, 1, 1);
INSERT INTO zanto_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_item_ordem_compra_gado, id_especie_gado, quantidade)
VALUES (9301, 9201, 9101, 1, :cabecas);
INSERT INTO zanto_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, data, sequencia, id_destino_abate, rastreado)
VALUES (9001, 9001, 9001, CURRENT_DATE, 1, 1, 1);
INSERT INTO zanto_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, numero_curral, quantidade)
VALUES (9001, 9001, 9301, '01', :cabecas);
INSERT INTO zanto_pec.gta (id_gta, numero_gta, serie, uf, data_emissao, id_recebimento_gado, id_lote_abate, desclassificado,
       faixa1_m, faixa1_f, faixa2_m, faixa2_f, faixa3_m, faixa3_f, faixa4_m, faixa4_f, faixa5_m, faixa5_f)
VALUES (9401, '990001', 'Z', 'MS', CURRENT_DATE - 2, 9201, 9001, 0, 0, 0, :animais, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, id_raca, desclassificado)
SELECT 900000 + i, '010599' || lpad(i::text, 9, '0') || '0', 9401, 'M', 20, 1, (i <= 5)::int
  FROM generate_series(1, :animais) i;
INSERT INTO zanto_pec.historico_anomalia_dia (id_historico_anomalia_dia, id_dia, motivo_desclassificacao, resultado_classificacao, ponto_controle)
SELECT 90000 + 2 * i + k, 900000 + i, (ARRAY['DIA-VENC', 'PROP-BLOQ'])[k + 1], 'NE', 'CUR'
  FROM generate_series(1, least(5, :animais)) i, generate_series(0, 1) k;

UPDATE zanto_pec.parametros
   SET utiliza_seq_escala_abate = 1, informa_genero_primeiro_ponto = 0, informar_veiculo_ponto1 = 0
 WHERE codigo_empresa = 1;
COMMIT;
