-- Runs the library's main statements, in their PostgreSQL form, against the demo
-- data as the application role, and checks the results the screen relies on.
--   PGUSER=<login> ZANTO_ROLE_PASSWORD=... psql -v ON_ERROR_STOP=1 -d DB -f db/tests/statements.sql
-- Leaves the database as it found it (everything runs in a rolled-back transaction).

\set ON_ERROR_STOP on
\getenv zanto_role_password ZANTO_ROLE_PASSWORD
SELECT zanto.habilitar_papel('ZANTO_USER', :'zanto_role_password') AS ok \gset
SET ROLE zanto_user;
SELECT zanto.set_nls_parameters() AS ok \gset
SELECT pkg_zanto.set_empresa(1) AS ok \gset

BEGIN;
CREATE TEMP TABLE r (k text PRIMARY KEY, v text);

-- Session company
INSERT INTO r SELECT 'empresa', pkg_zanto.get_empresa()::text;

-- Company parameters
INSERT INTO r
SELECT 'parametros', concat_ws('|', p.ponto_leitura_cracha_rastreab, p.metodo_identifica_animal_abate,
       COALESCE(p.tolerancia_mes, 0), COALESCE(p.nao_altera_classif_ponto_ant, 0), l.ativo, l.novo_layout, lc.ativo, lc.novo_layout)
  FROM zanto_pec.parametros p
  LEFT JOIN zanto_ven.layout_exp l  ON p.id_layout_etq_identifica_abate = l.id_layout_exp
  LEFT JOIN zanto_ven.layout_exp lc ON p.id_layout_etiqueta_couro = lc.id_layout_exp
 WHERE p.codigo_empresa = 1;

-- Lot picker of today
INSERT INTO r
SELECT 'picker', string_agg(concat_ws(':', l.sequencia, l.numero_lote, q.cab, q.m, q.f, q.abat,
                                      COALESCE(db.sigla, d.sigla), left(pkg_lote_abate.currais(l.id_lote_abate), 40),
                                      left(COALESCE(pkg_lote_abate.nome_pecuarista_lote(l.id_lote_abate),
                                                    pkg_lote_abate.nome_pecuarista(oc.id_ordem_compra_gado), ac.nome), 200),
                                      CASE WHEN COALESCE(p.imprimir_etiqueta_couro_p1, 0) = 0 THEN 0
                                           ELSE COALESCE(oc.imprimir_etiqueta_couro, 0) END), ' ' ORDER BY l.sequencia, l.numero_lote)
  FROM zanto_pec.lote_abate l
  JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
  LEFT JOIN zanto_ven.entidade ac ON ac.id_entidade = oc.id_entidade_acessor
  LEFT JOIN zanto_pec.parametros p ON p.codigo_empresa = oc.codigo_empresa
  LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
  LEFT JOIN zanto_pec.destino_abate db
         ON db.id_destino_abate = pkg_historico_anomalia_dia.retorna_proxima_procedencia(0, 0, l.id_lote_abate)
  CROSS JOIN LATERAL (
        SELECT sum(lc.quantidade) cab,
               COALESCE(sum(lc.quantidade) FILTER (WHERE e.sexo = 'M'), 0) m,
               COALESCE(sum(lc.quantidade) FILTER (WHERE e.sexo = 'F'), 0) f,
               (SELECT count(*) FROM zanto_pec.registro_abate ra
                 WHERE ra.id_lote_abate = l.id_lote_abate AND ra.data_abate = CURRENT_DATE
                   AND ra.sequencia_abate IS NOT NULL) abat
          FROM zanto_pec.lote_abate_curral lc
          JOIN zanto_pec.item_recebimento_gado ir ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
          JOIN zanto_pec.especie_gado e ON e.id_especie_gado = ir.id_especie_gado
         WHERE lc.id_lote_abate = l.id_lote_abate) q
 WHERE oc.codigo_empresa = 1 AND l.data = CURRENT_DATE;

-- Schedule: lot owning the next sequence of the day
INSERT INTO r
SELECT 'escala', string_agg(id_lote_abate::text, ',')
  FROM (SELECT x.*, sum(x.cab) OVER (ORDER BY x.sequencia ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) maxima
          FROM (SELECT l.id_lote_abate, l.sequencia, sum(lc.quantidade) cab
                  FROM zanto_pec.lote_abate l
                  JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
                  JOIN zanto_pec.lote_abate_curral lc ON lc.id_lote_abate = l.id_lote_abate
                 WHERE oc.codigo_empresa = 1 AND l.data = CURRENT_DATE
                 GROUP BY l.id_lote_abate, l.sequencia) x) y
 WHERE (SELECT COALESCE(max(ra.sequencia_abate), 0) + 1 FROM zanto_pec.registro_abate ra
         WHERE ra.data_abate = CURRENT_DATE AND ra.codigo_empresa = 1)
       BETWEEN y.maxima - y.cab + 1 AND y.maxima;

-- Per-lot sequence of lot 1 (block 1-30, six registered) and of lot 2 (block 31-55)
INSERT INTO r
SELECT 'seq_lote', string_agg(CASE WHEN seq_lida <> 0 THEN seq_lida + 1 ELSE minima END::text, ',' ORDER BY id_lote_abate)
  FROM (SELECT x.id_lote_abate,
               sum(x.qtd) OVER (ORDER BY x.sequencia ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) - x.qtd + 1 minima,
               (SELECT COALESCE(max(ra.sequencia_abate), 0) FROM zanto_pec.registro_abate ra
                 WHERE ra.id_lote_abate = x.id_lote_abate) seq_lida
          FROM (SELECT l.id_lote_abate, l.sequencia, sum(lc.quantidade) qtd
                  FROM zanto_pec.lote_abate l
                  JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
                  JOIN zanto_pec.lote_abate_curral lc ON lc.id_lote_abate = l.id_lote_abate
                 WHERE oc.codigo_empresa = 1 AND oc.data_abate = CURRENT_DATE
                 GROUP BY l.id_lote_abate, l.sequencia) x) y
 WHERE id_lote_abate IN (1, 2);

-- Short number: ambiguous on the same day (777001), latest day wins (888001)
INSERT INTO r
SELECT 'curto_' || s, string_agg(numero_dia || '/' || qtde_data, ',')
  FROM (VALUES ('777001'), ('888001'), ('100110')) v(s)
  CROSS JOIN LATERAL (
        SELECT d.numero_dia, count(*) OVER (PARTITION BY oc.data_abate) qtde_data
          FROM zanto_pec.dia d
          JOIN zanto_pec.gta g ON g.id_gta = d.id_gta
          JOIN zanto_pec.recebimento_gado rg ON rg.id_recebimento_gado = g.id_recebimento_gado
          JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = rg.id_ordem_compra_gado
         WHERE zanto_pec.numero_curto_dia(d.numero_dia) = v.s
           AND NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate ra WHERE ra.id_dia = d.id_dia)
         ORDER BY oc.data_abate DESC
         LIMIT 1) q
 GROUP BY s;

-- DIA of lot 1 by 16-character number and by short number (via pens, CADASTRAR_GTA_LOTE_ABATE = 0)
INSERT INTO r
SELECT 'verifica_dia', string_agg(concat_ws(':', d.id_dia, d.sexo,
           COALESCE(d.idade_meses, trunc(zanto.months_between(localtimestamp(0), d.data_nascimento))), rc.descricao), ',' ORDER BY d.id_dia)
  FROM zanto_pec.dia d
  LEFT JOIN zanto_pec.raca rc ON rc.id_raca = d.id_raca
 WHERE (d.numero_dia = (SELECT numero_dia FROM zanto_pec.dia WHERE id_dia = 10026)
        OR substr(d.numero_dia, 10, 6) = '100110')
   AND d.id_gta IN (SELECT g.id_gta FROM zanto_pec.gta g
                     WHERE g.id_recebimento_gado IN (
                           SELECT ir.id_recebimento_gado
                             FROM zanto_pec.lote_abate_curral lc
                             JOIN zanto_pec.item_recebimento_gado ir ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
                            WHERE lc.id_lote_abate = 1));

-- Duplicate checks
INSERT INTO r VALUES
    ('dup_dia',   (SELECT count(*)::text FROM zanto_pec.registro_abate WHERE id_dia = 10001 AND data_abate = CURRENT_DATE)),
    ('dup_cracha',(SELECT count(*)::text FROM zanto_pec.registro_abate WHERE data_abate = CURRENT_DATE AND cracha = '001001')),
    ('dup_rfid',  (SELECT count(*)::text FROM zanto_pec.registro_abate WHERE id_lote_abate = 1 AND tag_rfid = '982000000000001'));

-- Pen record of lot 1 animal #9
INSERT INTO r
SELECT 'curral', concat_ws(':', rc.sexo, i.codigo_idade, rc.id_idade, rc.id_raca)
  FROM zanto_pec.registro_curral rc
  JOIN zanto_pec.dia d ON d.id_dia = rc.id_dia
  JOIN zanto_pec.idade i ON i.id_idade = rc.id_idade
 WHERE rc.id_lote_abate = 1 AND substr(d.numero_dia, 10, 6) = '100109';

-- Genders allowed for band 1 (NOVILHA, GARROTE, TOURO, INDEFINIDO) and the list of females
DELETE FROM zanto.clausula_in WHERE chave = 10;
INSERT INTO zanto.clausula_in (chave, numero)
SELECT DISTINCT 10, id_genero FROM (
    SELECT g.id_genero FROM zanto_pec.genero g
      JOIN zanto_pec.genero_idade gi ON gi.id_genero = g.id_genero
      JOIN zanto_pec.especie_gado e ON e.id_genero = g.id_genero
     WHERE gi.id_idade = 1
    UNION
    SELECT g.id_genero FROM zanto_pec.genero g
      JOIN zanto_pec.especie_gado e ON e.id_genero = g.id_genero
     WHERE NOT EXISTS (SELECT 1 FROM zanto_pec.genero_idade gi WHERE gi.id_genero = g.id_genero)) u;
INSERT INTO r
SELECT 'generos_f_lote1', string_agg(e.descricao, ',' ORDER BY e.descricao)
  FROM zanto_pec.especie_gado e
 WHERE e.ativo = 1 AND e.sexo = 'F'
   AND e.id_genero IN (SELECT numero FROM zanto.clausula_in WHERE chave = 10)
   AND e.id_especie_gado IN (SELECT io.id_especie_gado FROM zanto_pec.item_ordem_compra_gado io
                              JOIN zanto_pec.lote_abate l ON l.id_ordem_compra_gado = io.id_ordem_compra_gado
                             WHERE l.id_lote_abate = 1);

-- Reception stamps of lot 3
INSERT INTO r
SELECT 'carimbos', string_agg(carimbo_recepcao || '=' || id, ',' ORDER BY carimbo_recepcao)
  FROM (SELECT e.carimbo_recepcao, min(r.id_recebimento_gado) id
          FROM zanto_fro.equipamento e
          JOIN zanto_pec.recebimento_gado r ON e.codigo_equipamento = r.equipamento_codigo
          JOIN zanto_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado
          JOIN zanto_pec.lote_abate_curral lc ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
         WHERE lc.id_lote_abate = 3
         GROUP BY e.carimbo_recepcao, lc.id_lote_abate) x;

-- Pseudo tags of CN (no SB-EX row)
INSERT INTO r
SELECT 'siglas_cn', string_agg(sigla || '=' || identificacao_sigla, ',' ORDER BY sigla)
  FROM zanto_pec.v_sigla_ident_rastreabilidade WHERE id_destino_procedencia = 2;

-- Pre-slaughter reasons of lot 1 DIA #25 at UE
INSERT INTO r
SELECT 'pre_abate', string_agg(motivo || '/' || resultado_classificacao, ',' ORDER BY motivo)
  FROM (SELECT h.motivo_desclassificacao motivo, h.resultado_classificacao
          FROM zanto_pec.historico_anomalia_dia h
          JOIN zanto_pec.dia d ON d.id_dia = h.id_dia AND d.desclassificado = 1
          JOIN zanto_pec.destino_abate_motivo dm ON dm.motivo_desclassificacao = h.motivo_desclassificacao
          JOIN zanto_pec.destino_abate da ON da.id_destino_abate = dm.id_destino_abate
         WHERE h.id_dia = 10025 AND da.sigla = 'UE' AND dm.desclassifica = 1) x;

-- GTA quotas of lot 2 (GTA 4003 has null male bands)
INSERT INTO r
SELECT 'gta_lote2', concat_ws(':', sum(g.faixa1_m + g.faixa2_m + g.faixa3_m + g.faixa4_m + g.faixa5_m),
                               sum(g.faixa1_f + g.faixa2_f + g.faixa3_f + g.faixa4_f + g.faixa5_f))
  FROM zanto_pec.gta g
 WHERE g.id_gta IN (SELECT g2.id_gta FROM zanto_pec.gta g2
                      JOIN zanto_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = g2.id_recebimento_gado
                      JOIN zanto_pec.lote_abate_curral lc ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
                     WHERE lc.id_lote_abate = 2);

-- Confirmation: registration, history rows (one per reason and checkpoint), deletion cascade
INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, manual, codigo_empresa, numero_brinco, cracha,
       id_lote_abate, sequencia_abate, id_dia, sexo, id_idade, idade_meses, id_raca, resultado_classificacao,
       id_linha_abate, id_especie, id_recebimento_gado, tag_rfid, id_tipificacao, id_qualidade)
VALUES (nextval('zanto_pec.sq_registro_abate'), CURRENT_DATE, 0, 1, (SELECT numero_dia FROM zanto_pec.dia WHERE id_dia = 10007),
        '009999', 1, 7, 10007, 'M', 2, 20, 1, 'NE', 1, 1, 2001, NULL, 1, 1);
INSERT INTO zanto_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, resultado_classificacao, motivo_desclassificacao, ponto_controle)
SELECT nextval('zanto_pec.sq_historico_anomalia'), currval('zanto_pec.sq_registro_abate'), 'NE', 'S#D.I.A.', 'CAL'
 WHERE NOT EXISTS (SELECT 1 FROM zanto_pec.historico_anomalia
                    WHERE id_registro_abate = currval('zanto_pec.sq_registro_abate')
                      AND motivo_desclassificacao = 'S#D.I.A.' AND ponto_controle = 'CAL');
INSERT INTO r SELECT 'historico', count(*)::text FROM zanto_pec.historico_anomalia WHERE id_registro_abate = currval('zanto_pec.sq_registro_abate');
DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = currval('zanto_pec.sq_registro_abate');
INSERT INTO r SELECT 'historico_apos_delete', count(*)::text FROM zanto_pec.historico_anomalia WHERE id_registro_abate = currval('zanto_pec.sq_registro_abate');

-- Labels: ZPL resolution of the station, layout usage stamp, GRF upload log
INSERT INTO r
SELECT 'resolucao', b.resolucao_impressora_zebra FROM zanto_pcp.parametro_balanca b
 WHERE b.codigo_empresa = pkg_zanto.get_empresa() AND b.estacao = 'DEMO-STATION';
SELECT pkg_layout_exp.setar_data_utilizacao(2) AS ok \gset
INSERT INTO r SELECT 'layout_usado', (data_utilizacao IS NOT NULL)::text FROM zanto_ven.layout_exp WHERE id_layout_exp = 2;
INSERT INTO zanto_pcp.arquivos_grf_impressao (id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,
       data_impressao, usuario_impressao, estacao_trabalho, porta_impressao)
VALUES (nextval('zanto_pcp.sq_arquivos_grf_impressao'), 1, 'LOGOTIPOS', 'LOGO.GRF', localtimestamp(0), btrim(current_user), 'DEMO-STATION', 'TSPRN');

-- Correlation query of registration 101 and its log row
INSERT INTO r
SELECT 'correlacao', concat_ws('|', data_abate::date = CURRENT_DATE, st_forn_cpf_cnpj, st_forn_ie, forn_nfs, nr_lote_abate,
                               nr_sequencial, nr_sequencial_final, id_escala_abate)
  FROM (SELECT r.data_abate, COALESCE(pr.cnpj_propriedade, f.cpf_cnpj) st_forn_cpf_cnpj,
               COALESCE(pr.inscricao_produtor, f.rg_inscricao) st_forn_ie,
               pkg_nota_fiscal_produtor.concatena_nota_produtor(oc.id_ordem_compra_gado) forn_nfs,
               lote.id_ordem_compra_gado || '-' || lote.sequencia nr_lote_abate,
               r.sequencia_abate nr_sequencial,
               min(r.sequencia_abate) OVER (PARTITION BY r.id_lote_abate) + lote.quantidade_cabecas - 1 nr_sequencial_final,
               lote.sequencia id_escala_abate, r.id_registro_abate
          FROM zanto_pec.especie_gado e, zanto_ven.entidade f, zanto_pec.propriedade_rural pr,
               zanto_pec.ordem_compra_gado oc, zanto_pec.registro_abate r,
               (SELECT ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, ll.sequencia, sum(lc.quantidade) quantidade_cabecas
                  FROM zanto_pec.lote_abate_curral lc JOIN zanto_pec.lote_abate ll ON lc.id_lote_abate = ll.id_lote_abate
                 WHERE ll.id_lote_abate = 1
                 GROUP BY ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote, ll.sequencia) lote
         WHERE e.id_especie_gado = r.id_especie AND lote.id_lote_abate = r.id_lote_abate
           AND lote.id_ordem_compra_gado = oc.id_ordem_compra_gado AND pr.id_propriedade_rural = oc.id_propriedade_rural
           AND oc.id_entidade_proprietario = f.id_entidade AND r.id_lote_abate = 1) x
 WHERE id_registro_abate = 101;
SELECT pkg_integracao_log.inserir_log_ecotrace(1, to_char(localtimestamp, 'DD/MM/YYYY  HH24:MI:SS'), 'Lote 1001-1 - Sequêncial 1',
                                               1, 'Falha na Execução', '{}', '', 'Socket Error - Servidor não Localizado') AS ok \gset
INSERT INTO r SELECT 'log', (count(*) = 1 AND bool_and(data_hora > localtimestamp - interval '1 minute'))::text FROM zanto_mat.integracao_log;
-- The platform is either not configured or configured with all nine resources.
INSERT INTO r SELECT 'ecotrace', (count(*) = 0 OR min(recursos) = 9)::text
  FROM (SELECT (SELECT count(*) FROM zanto_mat.integracao_recurso rr
                 WHERE rr.id_integracao_api = a.id_integracao_api) AS recursos
          FROM zanto_mat.integracao_api a WHERE a.nome = 'ECOTRACE') x;

-- Expected values
DO $$
DECLARE
    e record;
    got text;
    n int := 0;
BEGIN
    FOR e IN SELECT * FROM (VALUES
        ('empresa', '1'),
        ('parametros', '1|C|2|1|1|1|1|0'),
        ('picker', '1:2401:30:20:10:6:UE:01, 02:JOÃO CARLOS PEREIRA:1 2:2402:25:15:10:0:UE:03, 04:MARIA APARECIDA SOUZA:0 '
                || '3:2403:40:30:10:0:CN:05, 06, 07:AGROPECUÁRIA SANTA FÉ LTDA:1 4:2404:20:0:20:0:MI:08:ANTÔNIO RIBEIRO NETO:0 '
                || '5:2405:35:35:0:0:CN:09, 10:PECUÁRIA TRÊS RIOS S/A:0'),
        ('escala', '1'),
        ('seq_lote', '7,31'),
        ('curto_777001', '0105350007770016/2'),
        ('curto_888001', '0105350008880019/1'),
        ('curto_100110', '0105350001001107/1'),
        ('verifica_dia', '10010:M:30:NELORE,10026:F:17:NELORE'),
        ('dup_dia', '1'), ('dup_cracha', '1'), ('dup_rfid', '1'),
        ('curral', 'M:4:4:2'),
        ('generos_f_lote1', 'NOVILHA'),
        ('carimbos', 'REC-0103=2003,REC-0104=2004'),
        ('siglas_cn', 'NR=NR,SB=SB'),
        ('pre_abate', 'DIA-VENC/NE,PROP-BLOQ/NE'),
        ('gta_lote2', '15:10'),
        ('historico', '1'), ('historico_apos_delete', '0'),
        ('resolucao', '1'), ('layout_usado', 'true'),
        ('correlacao', 't|123.456.789-09|28.345.678-1|000101-1, 000102-1|1001-1|1|30|1'),
        ('log', 'true'), ('ecotrace', 'true')) v(k, expected)
    LOOP
        SELECT r.v INTO got FROM r WHERE r.k = e.k;
        IF got IS DISTINCT FROM e.expected THEN
            RAISE WARNING 'MISMATCH %: got %, expected %', e.k, got, e.expected;
            n := n + 1;
        END IF;
    END LOOP;
    IF n > 0 THEN
        RAISE EXCEPTION '% statement check(s) failed', n;
    END IF;
END;
$$;
ROLLBACK;
\echo 'statements: all checks passed'
