-- Views.

-- List parameters of the current session (see zanto.clausula_in_sessao).
-- Simple view: INSERT, UPDATE and DELETE go through it; new rows take the
-- session's backend id from the column default.
CREATE VIEW zanto.clausula_in AS
SELECT c.chave, c.numero, c.data, c.caracter
  FROM zanto.clausula_in_sessao c
 WHERE c.sessao = pg_backend_pid();

-- Pseudo ear-tag codes per destination: SIGLA 'NR', 'SB' or 'SB-EX' and the
-- text the operator reads or types for it (IDENTIFICACAO_SIGLA).
CREATE VIEW zanto_pec.v_sigla_ident_rastreabilidade AS
SELECT s.id_destino_abate AS id_destino_procedencia,
       d.sigla            AS sigla_destino,
       s.sigla,
       s.identificacao_sigla
  FROM zanto_pec.sigla_ident_rastreabilidade s
  JOIN zanto_pec.destino_abate d ON d.id_destino_abate = s.id_destino_abate
 WHERE s.ativo = 1;

-- Data sets of the traceability platform operations. Column names are those of
-- the platform mappings; filter by the extra key columns at the end.

-- Slaughter schedule, one row per lot.
CREATE VIEW zanto_pec.v_escala_abate_ecotrace AS
WITH lote AS (
    SELECT l.id_lote_abate, l.id_ordem_compra_gado, l.data, l.sequencia, l.id_destino_abate,
           l.id_lote_ecotrace, oc.codigo_empresa,
           COALESCE(sum(lc.quantidade), 0) AS quantidade
      FROM zanto_pec.lote_abate l
      JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
      LEFT JOIN zanto_pec.lote_abate_curral lc ON lc.id_lote_abate = l.id_lote_abate
     GROUP BY l.id_lote_abate, l.id_ordem_compra_gado, l.data, l.sequencia, l.id_destino_abate,
              l.id_lote_ecotrace, oc.codigo_empresa
)
SELECT oc.numero_ordem_producao,
       lote.data                                     AS data_abate,
       emp.cgc                                       AS cnpj_frigorifico,
       pr.descricao                                  AS propriedade_rural,
       pr.numero_car,
       pr.incra,
       pr.nirf,
       pr.endereco                                   AS propriedade_endereco,
       pr.cidade                                     AS propriedade_cidade,
       pr.uf                                         AS propriedade_estado,
       pr.cep                                        AS propriedade_cep,
       lote.id_lote_ecotrace,
       lote.sequencia::varchar(10)                   AS sequencia,
       (sum(lote.quantidade) OVER w - lote.quantidade + 1)::varchar(10) AS sequencia_inicial_lote,
       pkg_lote_abate.currais(lote.id_lote_abate)    AS currais,
       d.sigla,
       lote.quantidade::numeric(8,0)                 AS quantidade,
       pkg_especie_gado.especie_gado(lote.id_ordem_compra_gado, NULL, lote.id_lote_abate) AS especie,
       (SELECT string_agg(DISTINCT g.numero_gta, ',')
          FROM zanto_pec.gta g
         WHERE g.id_lote_abate = lote.id_lote_abate
            OR g.id_recebimento_gado IN (
                   SELECT ir.id_recebimento_gado
                     FROM zanto_pec.lote_abate_curral lc
                     JOIN zanto_pec.item_recebimento_gado ir
                       ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
                    WHERE lc.id_lote_abate = lote.id_lote_abate))::varchar(4000) AS gtas,
       forn.nome                                     AS nome_produtor,
       COALESCE(pr.cnpj_propriedade, forn.cpf_cnpj)  AS cnpj_propriedade,
       COALESCE(pr.inscricao_produtor, forn.rg_inscricao) AS inscricao_produtor,
       forn.numero_rg,
       forn.rg_orgao_emissor,
       forn.data_nascimento                          AS data_nascimento_fornecedor,
       forn.endereco,
       forn.cidade,
       forn.uf,
       forn.cep,
       forn.e_mail,
       oc.numero_monitoramento_tac,
       lote.id_lote_abate,
       lote.id_ordem_compra_gado,
       lote.codigo_empresa
  FROM lote
  JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = lote.id_ordem_compra_gado
  JOIN zanto_fis.empresa emp ON emp.codigo_empresa = lote.codigo_empresa
  LEFT JOIN zanto_pec.propriedade_rural pr ON pr.id_propriedade_rural = oc.id_propriedade_rural
  LEFT JOIN zanto_ven.entidade forn ON forn.id_entidade = oc.id_entidade_proprietario
  LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = lote.id_destino_abate
WINDOW w AS (PARTITION BY lote.data, lote.codigo_empresa ORDER BY lote.sequencia, lote.id_lote_abate
             ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW);

-- Producer invoices of a purchase order (nested in each schedule row).
CREATE VIEW zanto_pec.v_nota_fiscal_ecotrace AS
SELECT nf.chave_acesso,
       nf.numero_nota_fiscal_produtor,
       nf.serie,
       nf.id_ordem_compra_gado
  FROM zanto_pec.nota_fiscal_produtor nf;

-- Carcass weighings: weight update, rescue weight update and weight cancellation.
CREATE VIEW zanto_pec.v_pesagem_ecotrace AS
SELECT r.data_abate,
       r.sequencia_abate      AS sequencia,
       p.carcaca,
       p.peso,
       l.id_lote_ecotrace,
       p.id_carcaca_pesagem,
       r.id_registro_abate,
       r.id_lote_abate,
       r.codigo_empresa
  FROM zanto_pec.carcaca_pesagem p
  JOIN zanto_pec.registro_abate r ON r.id_registro_abate = p.id_registro_abate
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate;

-- Barcode requests, one row per weighed side.
CREATE VIEW zanto_pec.v_codigo_barras_ecotrace AS
SELECT r.data_abate                                     AS dt_abate,
       r.sequencia_abate                                AS nr_sequencial,
       (l.id_ordem_compra_gado || '-' || l.sequencia)::varchar(30) AS nr_lote_abate,
       p.carcaca                                        AS nr_lado,
       p.id_carcaca_pesagem,
       r.id_registro_abate,
       r.id_lote_abate,
       r.codigo_empresa
  FROM zanto_pec.carcaca_pesagem p
  JOIN zanto_pec.registro_abate r ON r.id_registro_abate = p.id_registro_abate
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate;

-- Carcass classification, one row per weighed side.
CREATE VIEW zanto_pec.v_classificacao_abate_ecotrace AS
SELECT p.id_acabamento,
       p.id_conformacao,
       p.id_contusao,
       r.data_abate,
       l.id_destino_abate::numeric(8,0)                  AS id_destino_abate,
       d.id_destino_mercado,
       e.sigla_ecotrace                                  AS st_genero_animal,
       COALESCE(pr.cnpj_propriedade, forn.cpf_cnpj)      AS st_forn_cpf_cnpj,
       l.sequencia                                       AS id_escala_abate,
       r.codigo_empresa::varchar(10)                     AS id_empresa_abate,
       COALESCE(pr.inscricao_produtor, forn.rg_inscricao) AS st_forn_ie,
       p.id_status_integracao,
       p.carcaca                                         AS nr_banda,
       p.id_maturidade,
       (l.id_ordem_compra_gado || '-' || l.sequencia)::varchar(30) AS nr_lote_abate,
       r.id_raca::numeric(8,0)                           AS id_raca,
       r.sequencia_abate                                 AS nr_sequencial,
       (min(r.sequencia_abate) OVER (PARTITION BY r.id_lote_abate)
         + (SELECT COALESCE(sum(lc.quantidade), 0) FROM zanto_pec.lote_abate_curral lc
             WHERE lc.id_lote_abate = r.id_lote_abate) - 1)::numeric(8,0) AS nr_sequencial_final,
       dia.numero_dia                                    AS st_sisbov,
       r.tag_rfid                                        AS st_chip,
       p.peso,
       (CASE WHEN r.id_dia IS NOT NULL THEN 'S' ELSE 'N' END)::varchar(1) AS in_dif,
       p.codigo_barra_ind                                AS cod_barra_ind,
       p.id_carcaca_pesagem,
       r.id_registro_abate,
       r.id_lote_abate,
       r.codigo_empresa
  FROM zanto_pec.carcaca_pesagem p
  JOIN zanto_pec.registro_abate r ON r.id_registro_abate = p.id_registro_abate
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
  LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
  LEFT JOIN zanto_pec.especie_gado e ON e.id_especie_gado = r.id_especie
  LEFT JOIN zanto_pec.propriedade_rural pr ON pr.id_propriedade_rural = oc.id_propriedade_rural
  LEFT JOIN zanto_ven.entidade forn ON forn.id_entidade = oc.id_entidade_proprietario
  LEFT JOIN zanto_pec.dia dia ON dia.id_dia = r.id_dia;

-- The platform integration log for reading: one row per exchange, newest first
-- when ordered by id, with the resource's name, the situation, the message and
-- the sent and returned texts with their escapes decoded.
CREATE VIEW zanto_mat.v_integracao_log_ecotrace AS
SELECT l.id_integracao_log,
       l.data_hora,
       r.nome_recurso,
       l.identificador,
       l.situacao,
       l.mensagem_retorno,
       pkg_integracao_log.texto_legivel(l.json_envio)   AS texto_enviado,
       pkg_integracao_log.texto_legivel(l.json_retorno) AS texto_retornado,
       l.usuario
  FROM zanto_mat.integracao_log l
  LEFT JOIN zanto_mat.integracao_recurso r ON r.id_integracao_recurso = l.id_integracao_recurso;
