-- Plant-scale data for performance work: DIAs, slaughter lots spread over many
-- past days, and registrations of the oldest lots. Loads on top of install.sql
-- and demo.sql (it uses the demo's reference rows: companies 1 and 2,
-- destinations 1-3, age bands 1-5, breeds 1-6, species 1-2, reasons).
-- Every id starts after the highest one present, generated lots lie before the
-- demo's days, and generated DIA numbers use state codes the demo does not.
--   psql -v ON_ERROR_STOP=1 -d DB [-v dias=1000000] [-v registros=500000] [-v lotes=2000] -f db/generate.sql
-- Run as a superuser.

\set ON_ERROR_STOP on
SET client_min_messages = warning;
\if :{?dias}      \else \set dias 1000000 \endif
\if :{?registros} \else \set registros 500000 \endif
\if :{?lotes}     \else \set lotes 2000 \endif
\timing on

SET maintenance_work_mem = '256MB';
SET work_mem = '64MB';
SELECT setseed(0.4242);

BEGIN;
SET LOCAL ROLE zanto_owner;

SELECT COALESCE((SELECT max(id_ordem_compra_gado) FROM zanto_pec.ordem_compra_gado), 0)       AS b_ordem,
       COALESCE((SELECT max(id_lote_abate) FROM zanto_pec.lote_abate), 0)                     AS b_lote,
       COALESCE((SELECT max(id_recebimento_gado) FROM zanto_pec.recebimento_gado), 0)         AS b_receb,
       COALESCE((SELECT max(id_item_ordem_compra_gado) FROM zanto_pec.item_ordem_compra_gado), 0) AS b_item_ordem,
       COALESCE((SELECT max(id_item_recebimento_gado) FROM zanto_pec.item_recebimento_gado), 0) AS b_item_receb,
       COALESCE((SELECT max(id_lote_abate_curral) FROM zanto_pec.lote_abate_curral), 0)       AS b_curral,
       COALESCE((SELECT max(id_gta) FROM zanto_pec.gta), 0)                                   AS b_gta,
       COALESCE((SELECT max(id_dia) FROM zanto_pec.dia), 0)                                   AS b_dia,
       COALESCE((SELECT max(id_registro_abate) FROM zanto_pec.registro_abate), 0)             AS b_reg,
       COALESCE((SELECT max(id_historico_anomalia) FROM zanto_pec.historico_anomalia), 0)     AS b_hist,
       COALESCE((SELECT max(id_registro_curral) FROM zanto_pec.registro_curral), 0)           AS b_rcur,
       COALESCE((SELECT max(id_historico_anomalia_dia) FROM zanto_pec.historico_anomalia_dia), 0) AS b_hdia,
       COALESCE((SELECT max(id_entidade) FROM zanto_ven.entidade), 0)                         AS b_ent,
       COALESCE((SELECT max(id_propriedade_rural) FROM zanto_pec.propriedade_rural), 0)       AS b_prop,
       -- generated days end before the oldest day already present
       LEAST(CURRENT_DATE, (SELECT min(data)::date FROM zanto_pec.lote_abate)) - 2            AS ultimo_dia
\gset

-- Lots: 200-800 head each (scaled to the DIA count), six lots a day, newest day last.
CREATE TEMP TABLE g_lote ON COMMIT DROP AS
WITH w AS (
    SELECT i, 200 + random() * 600 AS peso FROM generate_series(1, :lotes) i
), c AS (
    SELECT i, floor(sum(peso) OVER (ORDER BY i) / sum(peso) OVER () * :dias)::bigint AS fim FROM w
), l AS (
    SELECT i,
           COALESCE(lag(fim) OVER (ORDER BY i), 0) + 1 AS ini,
           fim,
           (DATE :'ultimo_dia' - (:lotes - i) / 6)::timestamp(0) AS data,
           CASE WHEN i % 10 = 0 THEN 2 ELSE 1 END AS empresa,
           CASE WHEN i % 10 < 5 THEN 1 WHEN i % 10 < 8 THEN 2 ELSE 3 END AS destino
      FROM c
)
SELECT l.*, fim - ini + 1 AS cab,
       greatest(1, round((fim - ini + 1) * (0.5 + random() * 0.4)))::int AS machos,
       row_number() OVER (PARTITION BY data ORDER BY i) AS seq_dia
  FROM l
 WHERE fim >= ini;
ALTER TABLE g_lote ADD COLUMN seq_ini bigint, ADD COLUMN gta_ini bigint, ADD COLUMN ngta int;
UPDATE g_lote g
   SET seq_ini = x.seq_ini, gta_ini = x.gta_ini, ngta = x.ngta
  FROM (SELECT i,
               sum(cab) OVER (PARTITION BY data, empresa ORDER BY seq_dia) - cab + 1 AS seq_ini,
               sum(ceil(cab / 40.0)) OVER (ORDER BY i) - ceil(cab / 40.0) AS gta_ini,
               ceil(cab / 40.0)::int AS ngta
          FROM g_lote) x
 WHERE x.i = g.i;
CREATE UNIQUE INDEX ON g_lote (i);
ANALYZE g_lote;

-- Producers and their properties
INSERT INTO zanto_ven.entidade (id_entidade, nome, cpf_cnpj, rg_inscricao, cidade, uf)
SELECT :b_ent + k, 'PRODUTOR GERADO ' || k, lpad(k::text, 11, '0'), 'IE' || k, 'CIDADE ' || (k % 50), 'MS'
  FROM generate_series(1, 2000) k;
INSERT INTO zanto_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, inscricao_produtor, numero_car, cidade, uf)
SELECT :b_prop + k, :b_ent + k, 'FAZENDA GERADA ' || k, 'IE' || k, 'MS-' || lpad(k::text, 7, '0'), 'CIDADE ' || (k % 50), 'MS'
  FROM generate_series(1, 2000) k;

-- Purchase orders, items, receptions, lots, pens
INSERT INTO zanto_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_ordem, data_abate, id_entidade_proprietario,
                                         id_entidade_acessor, id_propriedade_rural, imprimir_etiqueta_couro,
                                         numero_ordem_producao, quantidade_cabecas)
SELECT :b_ordem + i, empresa, data - interval '10 days', data, :b_ent + 1 + (i * 7) % 2000, NULL,
       :b_prop + 1 + (i * 7) % 2000, (i % 4 = 0)::int, 'OP-G' || i, cab
  FROM g_lote;
INSERT INTO zanto_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade)
SELECT :b_item_ordem + 2 * i - 1, :b_ordem + i, 1, machos FROM g_lote
UNION ALL
SELECT :b_item_ordem + 2 * i, :b_ordem + i, 2, cab - machos FROM g_lote;
INSERT INTO zanto_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, codigo_empresa, data_recebimento,
                                        equipamento_codigo, id_entidade_produtor, id_propriedade_rural)
SELECT :b_receb + i, :b_ordem + i, empresa, data - interval '18 hours', 1 + i % 6,
       :b_ent + 1 + (i * 7) % 2000, :b_prop + 1 + (i * 7) % 2000
  FROM g_lote;
INSERT INTO zanto_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_item_ordem_compra_gado, id_especie_gado, quantidade)
SELECT :b_item_receb + 2 * i - 1, :b_receb + i, :b_item_ordem + 2 * i - 1, 1, machos FROM g_lote
UNION ALL
SELECT :b_item_receb + 2 * i, :b_receb + i, :b_item_ordem + 2 * i, 2, cab - machos FROM g_lote;
INSERT INTO zanto_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, data, sequencia, id_destino_abate, rastreado)
SELECT :b_lote + i, :b_ordem + i, 100000 + i, data, seq_dia, destino, 1 FROM g_lote;
INSERT INTO zanto_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, numero_curral, quantidade)
SELECT :b_curral + 2 * i - 1, :b_lote + i, :b_item_receb + 2 * i - 1, lpad(((2 * i) % 60 + 1)::text, 2, '0'), machos FROM g_lote
UNION ALL
SELECT :b_curral + 2 * i, :b_lote + i, :b_item_receb + 2 * i, lpad(((2 * i + 1) % 60 + 1)::text, 2, '0'), cab - machos
  FROM g_lote WHERE cab > machos;

-- GTAs, one per 40 head (band counts filled from the DIAs below)
INSERT INTO zanto_pec.gta (id_gta, numero_gta, serie, uf, data_emissao, id_recebimento_gado, id_lote_abate)
SELECT :b_gta + gta_ini + j, lpad((:b_gta + gta_ini + j)::text, 9, '0'), 'G', 'MS', data - interval '3 days', :b_receb + i, :b_lote + i
  FROM g_lote, generate_series(1, ngta) j;

-- Animals: one DIA each; 16-character numbers, every fifth a 14-character one
CREATE TEMP TABLE g_animal ON COMMIT DROP AS
SELECT n, l.i, n - l.ini AS pos,
       :b_dia + n AS id_dia,
       :b_gta + l.gta_ini + (n - l.ini) / 40 + 1 AS id_gta,
       CASE WHEN n - l.ini < l.machos THEN 'M' ELSE 'F' END AS sexo,
       (8 + (hashint8(n) & 1023) % 52)::int AS idade_meses,
       (ARRAY[1, 1, 1, 1, 2, 3, 4, 5, 5, 6])[1 + (hashint8(n * 3) & 1023) % 10] AS id_raca,
       (ARRAY['50', '51', '52', '41', '31'])[1 + n % 5] AS uf
  FROM g_lote l, generate_series(l.ini, l.fim) n;
ALTER TABLE g_animal ADD COLUMN numero_dia varchar(20), ADD COLUMN id_idade int;
UPDATE g_animal
   SET numero_dia = CASE WHEN n % 5 = 0
                         THEN '105' || uf || lpad((:b_dia + n)::text, 8, '0') || ((:b_dia + n) % 7)
                         ELSE '0105' || uf || lpad((:b_dia + n)::text, 9, '0') || ((:b_dia + n) % 7) END,
       id_idade = CASE WHEN idade_meses <= 12 THEN 1 WHEN idade_meses <= 24 THEN 2 WHEN idade_meses <= 36 THEN 3
                       WHEN idade_meses <= 48 THEN 4 ELSE 5 END;

INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, id_raca, desclassificado)
SELECT id_dia, numero_dia, id_gta, sexo, idade_meses, id_raca, (n % 200 = 0)::int FROM g_animal;

UPDATE zanto_pec.gta g
   SET faixa1_m = a.f1m, faixa1_f = a.f1f, faixa2_m = a.f2m, faixa2_f = a.f2f, faixa3_m = a.f3m,
       faixa3_f = a.f3f, faixa4_m = a.f4m, faixa4_f = a.f4f, faixa5_m = a.f5m, faixa5_f = a.f5f
  FROM (SELECT id_gta,
               count(*) FILTER (WHERE id_idade = 1 AND sexo = 'M') f1m, count(*) FILTER (WHERE id_idade = 1 AND sexo = 'F') f1f,
               count(*) FILTER (WHERE id_idade = 2 AND sexo = 'M') f2m, count(*) FILTER (WHERE id_idade = 2 AND sexo = 'F') f2f,
               count(*) FILTER (WHERE id_idade = 3 AND sexo = 'M') f3m, count(*) FILTER (WHERE id_idade = 3 AND sexo = 'F') f3f,
               count(*) FILTER (WHERE id_idade = 4 AND sexo = 'M') f4m, count(*) FILTER (WHERE id_idade = 4 AND sexo = 'F') f4f,
               count(*) FILTER (WHERE id_idade = 5 AND sexo = 'M') f5m, count(*) FILTER (WHERE id_idade = 5 AND sexo = 'F') f5f
          FROM g_animal GROUP BY id_gta) a
 WHERE g.id_gta = a.id_gta;

-- Pre-slaughter history of the disqualified DIAs; pen records of every tenth animal
INSERT INTO zanto_pec.historico_anomalia_dia (id_historico_anomalia_dia, id_dia, motivo_desclassificacao, resultado_classificacao, ponto_controle)
SELECT :b_hdia + row_number() OVER (ORDER BY n), id_dia,
       (ARRAY['DIA-VENC', 'PROP-BLOQ'])[1 + n % 2], 'NE', 'CUR'
  FROM g_animal WHERE n % 200 = 0;
INSERT INTO zanto_pec.registro_curral (id_registro_curral, id_lote_abate, id_dia, sexo, id_idade, id_raca, data_registro, codigo_empresa)
SELECT :b_rcur + row_number() OVER (ORDER BY a.n), :b_lote + a.i, a.id_dia, a.sexo, a.id_idade, a.id_raca,
       l.data - interval '6 hours', l.empresa
  FROM g_animal a JOIN g_lote l ON l.i = a.i
 WHERE a.n % 10 = 3;

-- Registrations of the first animals (oldest lots first), sequences in each day's lot blocks
INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, cracha, numero_brinco, id_dia, id_lote_abate,
                                      sequencia_abate, sexo, id_idade, idade_meses, id_raca, resultado_classificacao, manual,
                                      id_linha_abate, id_especie, id_recebimento_gado, tag_rfid, id_tipificacao, id_qualidade,
                                      data_registro)
SELECT :b_reg + a.n, l.data, l.empresa, lpad((l.seq_ini + a.pos)::text, 4, '0'), a.numero_dia, a.id_dia, :b_lote + a.i,
       l.seq_ini + a.pos, a.sexo, a.id_idade, a.idade_meses, a.id_raca,
       CASE WHEN a.n % 20 = 0 THEN 'NE' ELSE 'EX' END, (a.n % 50 = 0)::int,
       CASE WHEN a.id_raca IN (2, 3, 6) THEN 2 ELSE 1 END,
       CASE WHEN a.sexo = 'M' THEN 1 ELSE 2 END, :b_receb + a.i,
       CASE WHEN a.n % 3 = 0 THEN '9820000' || lpad(a.n::text, 8, '0') END,
       CASE WHEN a.sexo = 'M' THEN 1 ELSE 2 END, 1 + a.n % 4,
       l.data + interval '6 hours' + (l.seq_ini + a.pos) * interval '40 seconds'
  FROM g_animal a JOIN g_lote l ON l.i = a.i
 WHERE a.n <= :registros;

INSERT INTO zanto_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, resultado_classificacao, motivo_desclassificacao, ponto_controle)
SELECT :b_hist + row_number() OVER (ORDER BY n), :b_reg + n, 'NE',
       (ARRAY['S#D.I.A.', 'I#D.I.A.', 'R#D.I.A.', 'CONTUSAO', 'CRONOL'])[1 + (n / 20) % 5], 'CAL'
  FROM g_animal WHERE n <= :registros AND n % 20 = 0;

-- Sequences continue after the generated rows
SELECT setval('zanto_pec.sq_registro_abate', (SELECT max(id_registro_abate) FROM zanto_pec.registro_abate)::bigint) AS s1,
       setval('zanto_pec.sq_historico_anomalia', (SELECT max(id_historico_anomalia) FROM zanto_pec.historico_anomalia)::bigint) AS s2
\gset
COMMIT;

ANALYZE;
SELECT (SELECT count(*) FROM zanto_pec.dia) AS dias,
       (SELECT count(*) FROM zanto_pec.registro_abate) AS registros,
       (SELECT count(*) FROM zanto_pec.lote_abate) AS lotes,
       (SELECT count(*) FROM zanto_pec.gta) AS gtas;
