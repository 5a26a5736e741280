-- Demo data: one plant (company 1) with one station, DEMO-STATION, and a
-- slaughter day that is always the day the data is loaded (CURRENT_DATE), plus
-- a few lots of earlier days.
--   psql -v ON_ERROR_STOP=1 -d DB -f db/demo.sql        (after install.sql)
-- What the data exercises is listed in db/README.md.

\set ON_ERROR_STOP on
SET client_min_messages = warning;
BEGIN;

-- DIA numbers: 16 characters = '0' || '105' || '35' || p3 || short6 || check digit
--              14 characters = '105' || '35' || p2 || short6 || check digit
CREATE FUNCTION pg_temp.dia16(p3 text, short6 text) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
    SELECT n || ((SELECT sum(d::int) FROM regexp_split_to_table(n, '') d) % 10)::text
      FROM (SELECT '010535' || p3 || short6 AS n) x;
$$;
CREATE FUNCTION pg_temp.dia14(p2 text, short6 text) RETURNS varchar LANGUAGE sql IMMUTABLE AS $$
    SELECT n || ((SELECT sum(d::int) FROM regexp_split_to_table(n, '') d) % 10)::text
      FROM (SELECT '10535' || p2 || short6 AS n) x;
$$;

------------------------------------------------------------------------------
-- Companies, configuration, station
------------------------------------------------------------------------------
INSERT INTO zanto_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, cidade, uf) VALUES
    (1, 'FRIGORÍFICO DEMONSTRAÇÃO LTDA', 'FRIGO DEMO', '12.345.678/0001-90', '283.123.456', 'CAMPO GRANDE', 'MS'),
    (2, 'FRIGORÍFICO FILIAL NORTE LTDA', 'FRIGO NORTE', '12.345.678/0002-71', '283.654.321', 'CUIABÁ', 'MT');

INSERT INTO zanto.config_zanto (id_config_zanto, tipo_sequencia_abate, buscar_seq_rastreabilidade, codigo_pais_empresa)
VALUES (1, 'E', 1, 1058);

-- Export layouts, each data query using the print flows' parameters ID_REGISTRO_ABATE,
-- CRACHA, DATA_ABATE and EMPRESA:
--   1 identification label, field list      2 identification label, ZPL (203/300/600 dpi)
--   3 hide label, field list                4 hide label, ZPL (203/300/600 dpi)
-- Field-list queries cast what they print (varchar = text, numeric(5..8,0) = integer,
-- scale >= 1 = float): other kinds are left out of the line.
INSERT INTO zanto_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi) VALUES
(1, 'ETIQUETA IDENTIFICAÇÃO CARCAÇA (CAMPOS)', 1, 0,
$q$SELECT r.sequencia_abate                                         AS sequencia_abate,
       l.numero_lote                                             AS numero_lote,
       r.numero_brinco                                           AS numero_brinco,
       COALESCE(r.cracha, CAST(:CRACHA AS varchar(30)))          AS cracha,
       CAST(to_char(CAST(:DATA_ABATE AS timestamp), 'DD/MM/YYYY') AS varchar(10)) AS data_abate,
       CAST(COALESCE(d.sigla, '') AS varchar(10))                AS sigla,
       CAST(r.idade_meses AS numeric(5,0))                       AS idade_meses,
       r.sexo                                                    AS sexo,
       e.razao_social                                            AS razao_social
  FROM zanto_pec.registro_abate r
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN zanto_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
  LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
 WHERE r.id_registro_abate = :ID_REGISTRO_ABATE
   AND r.codigo_empresa = :EMPRESA$q$, NULL, NULL, NULL),
(2, 'ETIQUETA IDENTIFICAÇÃO CARCAÇA (ZPL)', 1, 1,
$q$SELECT r.id_registro_abate,
       r.sequencia_abate,
       COALESCE(r.cracha, CAST(:CRACHA AS varchar(30))) AS cracha,
       r.numero_brinco,
       to_char(CAST(:DATA_ABATE AS timestamp), 'DD/MM/YYYY') AS data_abate,
       l.numero_lote,
       COALESCE(d.sigla, '') AS sigla,
       (SELECT string_agg(lpad(to_hex(ascii(c) & 255), 2, '0') || lpad(to_hex(ascii(c) >> 8), 2, '0'), '' ORDER BY n)
          FROM regexp_split_to_table(COALESCE(d.descricao, ''), '') WITH ORDINALITY AS t(c, n)) AS destino_hex,
       e.razao_social
  FROM zanto_pec.registro_abate r
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN zanto_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
  LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
 WHERE r.id_registro_abate = :ID_REGISTRO_ABATE
   AND r.codigo_empresa = :EMPRESA$q$,
$z$^XA
^CI28
^PW812^LL480
^FO20,20^XGR:LOGO.GRF,1,1^FS
^FO200,20^A0N,36,36^FD<<RAZAO_SOCIAL>>^FS
^FO30,80^A0N,60,60^FDSEQ <<SEQUENCIA_ABATE>>^FS
^FO30,150^A0N,30,30^FDBrinco: <<NUMERO_BRINCO>>^FS
^FO30,190^A0N,30,30^FDCrachá: <<CRACHA>>^FS
^FO30,230^A0N,30,30^FDLote: <<NUMERO_LOTE>>  Abate: <<DATA_ABATE>>^FS
^FO30,270^A0N,30,30^FDDestino: <<SIGLA>> - <<UNICODE DESTINO_HEX>>^FS
^FO30,320^BY2^BCN,80,Y,N,N^FD<<CRACHA>>^FS
^XZ$z$,
$z$^XA
^CI28
^PW1218^LL720
^FO30,30^XGR:LOGO.GRF,1,1^FS
^FO300,30^A0N,54,54^FD<<RAZAO_SOCIAL>>^FS
^FO45,120^A0N,90,90^FDSEQ <<SEQUENCIA_ABATE>>^FS
^FO45,225^A0N,45,45^FDBrinco: <<NUMERO_BRINCO>>^FS
^FO45,285^A0N,45,45^FDCrachá: <<CRACHA>>^FS
^FO45,345^A0N,45,45^FDLote: <<NUMERO_LOTE>>  Abate: <<DATA_ABATE>>^FS
^FO45,405^A0N,45,45^FDDestino: <<SIGLA>> - <<UNICODE DESTINO_HEX>>^FS
^FO45,480^BY3^BCN,120,Y,N,N^FD<<CRACHA>>^FS
^XZ$z$,
$z$^XA
^CI28
^PW2436^LL1440
^FO60,60^XGR:LOGO.GRF,2,2^FS
^FO600,60^A0N,108,108^FD<<RAZAO_SOCIAL>>^FS
^FO90,240^A0N,180,180^FDSEQ <<SEQUENCIA_ABATE>>^FS
^FO90,450^A0N,90,90^FDBrinco: <<NUMERO_BRINCO>>^FS
^FO90,570^A0N,90,90^FDCrachá: <<CRACHA>>^FS
^FO90,690^A0N,90,90^FDLote: <<NUMERO_LOTE>>  Abate: <<DATA_ABATE>>^FS
^FO90,810^A0N,90,90^FDDestino: <<SIGLA>> - <<UNICODE DESTINO_HEX>>^FS
^FO90,960^BY6^BCN,240,Y,N,N^FD<<CRACHA>>^FS
^XZ$z$),
(3, 'ETIQUETA COURO (CAMPOS)', 1, 0,
$q$SELECT r.sequencia_abate                                         AS sequencia_abate,
       l.numero_lote                                             AS numero_lote,
       COALESCE(r.cracha, CAST(:CRACHA AS varchar(30)))          AS cracha,
       CAST(to_char(CAST(:DATA_ABATE AS timestamp), 'DD/MM/YYYY') AS varchar(10)) AS data_abate,
       CAST(o.numero_ordem_producao AS varchar(20))              AS ordem_producao,
       e.nome_fantasia                                           AS empresa
  FROM zanto_pec.registro_abate r
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN zanto_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
  JOIN zanto_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
 WHERE r.id_registro_abate = :ID_REGISTRO_ABATE
   AND r.codigo_empresa = :EMPRESA$q$, NULL, NULL, NULL),
(4, 'ETIQUETA COURO (ZPL)', 1, 1,
$q$SELECT r.sequencia_abate,
       l.numero_lote,
       COALESCE(r.cracha, CAST(:CRACHA AS varchar(30))) AS cracha,
       to_char(CAST(:DATA_ABATE AS timestamp), 'DD/MM/YYYY') AS data_abate,
       o.numero_ordem_producao AS ordem_producao,
       (SELECT string_agg(lpad(to_hex(ascii(c) & 255), 2, '0') || lpad(to_hex(ascii(c) >> 8), 2, '0'), '' ORDER BY n)
          FROM regexp_split_to_table(e.nome_fantasia, '') WITH ORDINALITY AS t(c, n)) AS empresa_hex
  FROM zanto_pec.registro_abate r
  JOIN zanto_pec.lote_abate l ON l.id_lote_abate = r.id_lote_abate
  JOIN zanto_pec.ordem_compra_gado o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado
  JOIN zanto_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
 WHERE r.id_registro_abate = :ID_REGISTRO_ABATE
   AND r.codigo_empresa = :EMPRESA$q$,
$z$^XA
^CI28
^PW812^LL240
^FO30,20^A0N,30,30^FDCOURO - <<UNICODE EMPRESA_HEX>>^FS
^FO30,60^A0N,50,50^FDSEQ <<SEQUENCIA_ABATE>>  LOTE <<NUMERO_LOTE>>^FS
^FO30,120^A0N,30,30^FD<<ORDEM_PRODUCAO>>  <<DATA_ABATE>>^FS
^FO30,160^BY2^BCN,60,N,N,N^FD<<CRACHA>>^FS
^XZ$z$,
$z$^XA
^CI28
^PW1218^LL360
^FO45,30^A0N,45,45^FDCOURO - <<UNICODE EMPRESA_HEX>>^FS
^FO45,90^A0N,75,75^FDSEQ <<SEQUENCIA_ABATE>>  LOTE <<NUMERO_LOTE>>^FS
^FO45,180^A0N,45,45^FD<<ORDEM_PRODUCAO>>  <<DATA_ABATE>>^FS
^FO45,240^BY3^BCN,90,N,N,N^FD<<CRACHA>>^FS
^XZ$z$,
$z$^XA
^CI28
^PW2436^LL720
^FO90,60^A0N,90,90^FDCOURO - <<UNICODE EMPRESA_HEX>>^FS
^FO90,180^A0N,150,150^FDSEQ <<SEQUENCIA_ABATE>>  LOTE <<NUMERO_LOTE>>^FS
^FO90,360^A0N,90,90^FD<<ORDEM_PRODUCAO>>  <<DATA_ABATE>>^FS
^FO90,480^BY6^BCN,180,N,N,N^FD<<CRACHA>>^FS
^XZ$z$);

INSERT INTO zanto_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, descricao) VALUES
    (11, 1, 1, 'EMPRESA'), (12, 1, 2, 'SEQUENCIA E LOTE'), (13, 1, 3, 'BRINCO E CRACHA'), (14, 1, 4, 'DATA E DESTINO'),
    (31, 3, 1, 'COURO'), (32, 3, 2, 'SEQUENCIA E LOTE'), (33, 3, 3, 'ORDEM E DATA');
INSERT INTO zanto_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, conteudo, tamanho, formato, nome) VALUES
    (101, 11, 1, 'V', 'RAZAO_SOCIAL',    40, NULL,      'Empresa'),
    (102, 12, 1, 'F', 'SEQ: ',            5, NULL,      'Rótulo sequência'),
    (103, 12, 2, 'V', 'SEQUENCIA_ABATE',  8, '000000',  'Sequência de abate'),
    (104, 12, 3, 'F', 'LOTE: ',           6, NULL,      'Rótulo lote'),
    (105, 12, 4, 'V', 'NUMERO_LOTE',      8, '99999990', 'Lote'),
    (106, 13, 1, 'F', 'BRINCO: ',         8, NULL,      'Rótulo brinco'),
    (107, 13, 2, 'V', 'NUMERO_BRINCO',   17, NULL,      'Brinco'),
    (108, 13, 3, 'F', 'CRACHÁ: ',         8, NULL,      'Rótulo crachá'),
    (109, 13, 4, 'V', 'CRACHA',          10, NULL,      'Crachá'),
    (110, 14, 1, 'V', 'DATA_ABATE',      11, NULL,      'Data de abate'),
    (111, 14, 2, 'V', 'SIGLA',            6, NULL,      'Destino'),
    (112, 14, 3, 'V', 'SEXO',             2, NULL,      'Sexo'),
    (113, 14, 4, 'F', 'MESES: ',          7, NULL,      'Rótulo idade'),
    (114, 14, 5, 'V', 'IDADE_MESES',      4, '990',     'Idade em meses'),
    (301, 31, 1, 'F', 'COURO - ',         8, NULL,      'Rótulo'),
    (302, 31, 2, 'V', 'EMPRESA',         30, NULL,      'Empresa'),
    (303, 32, 1, 'F', 'SEQ ',             4, NULL,      'Rótulo sequência'),
    (304, 32, 2, 'V', 'SEQUENCIA_ABATE',  7, '999990',  'Sequência de abate'),
    (305, 32, 3, 'F', 'LOTE ',            5, NULL,      'Rótulo lote'),
    (306, 32, 4, 'V', 'NUMERO_LOTE',      8, '99999990', 'Lote'),
    (307, 33, 1, 'V', 'ORDEM_PRODUCAO',  12, NULL,      'Ordem de produção'),
    (308, 33, 2, 'V', 'DATA_ABATE',      10, NULL,      'Data de abate');

-- Printer graphics: both packages are used by the identification label's ZPL layout, the
-- logo also by its field-list layout.
INSERT INTO zanto_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (1, 'LOGOTIPOS ETIQUETA CARCAÇA'), (2, 'SELOS SIF');
INSERT INTO zanto_pcp.arquivos_grf (id_arquivos_grf, id_pacote_grf, nome_arquivo, arquivo) VALUES
    (1, 1, 'LOGO.GRF', '~DGR:LOGO.GRF,00032,004,' || repeat('FF00FF00', 4)),
    (2, 2, 'SIF.GRF',  '~DGR:SIF.GRF,00016,002,'  || repeat('F0F0', 4)),
    (3, 2, 'SIF-CN.GRF', '~DGR:SIF-CN.GRF,00016,002,' || repeat('0F0F', 4));
INSERT INTO zanto_ven.layout_exp_grf (id_layout_exp, id_pacote_grf) VALUES (1, 1), (2, 1), (2, 2);

-- Station: barcode reader on COM1 (no start string, CR ends a packet), no RFID reader
INSERT INTO zanto_pcp.parametro_balanca (
    estacao, codigo_empresa,
    armazena_buffer, balanca, porta, sleep, caracter_estab, caracter_zerada, mascara_string_peso,
    utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, tamanho_string, numero_decimais,
    inicio_string, fim_string, posicoes_peso, posicoes_estab, quantidade_verificacao_peso,
    variacao_verificacao_peso, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo,
    porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor,
    bits_dados_leitor, bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, enviar_feedback_leitor_serial,
    ativa_leitor_2, porta_leitor_2, tipo_leitor_2, string_inicio_leitor_2, string_fim_leitor_2,
    bits_segundos_leitor_2, bits_dados_leitor_2, bits_parada_leitor_2, paridade_leitor_2,
    controle_fluxo_leitor_2, env_feedback_leitor_serial_2,
    porta_leitor_ph, tipo_leitor_ph, bits_segundos_leitor_ph, bits_dados_leitor_ph, bits_parada_leitor_ph,
    paridade_leitor_ph, controle_fluxo_leitor_ph, utiliza_leitor_ph, string_inicio_leitor_ph,
    string_fim_leitor_ph, tamanho_medicao_ph, posicao_inicio_medicao_ph, numero_decimais_medicao_ph,
    usa_spool_impressao_etiqueta, terminal_sem_porta_serial, terminal_dif, resolucao_impressora_zebra)
VALUES (
    'DEMO-STATION', 1,
    0, 'TOLEDO 9098', 'COM3', 200, 'E', 'Z', '#####0.0',
    1, 1, 16, 1,
    2, 13, 4, 2, 3,
    0.5, 9600, 8, 1.0, 'NENHUM', 'NENHUM',
    'COM1', 'S', NULL, chr(13), 9600,
    8, 1.0, 'NENHUM', 'NENHUM', 0,
    0, 'COM2', 'N', NULL, chr(13),
    9600, 8, 1.0, 'NENHUM',
    'NENHUM', 0,
    NULL, 'N', 9600, 8, 1.0,
    'NENHUM', 'NENHUM', 0, NULL,
    NULL, 4, 1, 2,
    0, 0, 0, '1');

------------------------------------------------------------------------------
-- Classification tables
------------------------------------------------------------------------------
INSERT INTO zanto_pec.idade (id_idade, codigo_idade, descricao, meses_inicio, meses_fim) VALUES
    (1, '1', 'ATÉ 12 MESES',      0,  12),
    (2, '2', '13 A 24 MESES',    13,  24),
    (3, '3', '25 A 36 MESES',    25,  36),
    (4, '4', '37 A 48 MESES',    37,  48),
    (5, '5', 'ACIMA DE 48 MESES', 49, 999);

INSERT INTO zanto_pec.linha_abate (id_linha_abate, descricao, padrao) VALUES
    (1, 'LINHA 1 - ZEBUÍNOS', 1), (2, 'LINHA 2 - TAURINOS E CRUZADOS', 0);

INSERT INTO zanto_pec.raca (id_raca, codigo_raca, descricao, id_linha_abate) VALUES
    (1, 1, 'NELORE', 1), (2, 2, 'ANGUS', 2), (3, 3, 'BRANGUS', 2),
    (4, 4, 'GUZERÁ', 1), (5, 5, 'MESTIÇO', NULL), (6, 6, 'HEREFORD', 2);

INSERT INTO zanto_pec.tipificacao_carcaca (id_tipificacao_carcaca, descricao, ativo) VALUES
    (1, 'B - BOI', 1), (2, 'V - VACA', 1), (3, 'N - NOVILHA', 1), (4, 'T - TOURO', 1), (5, 'J - JOVEM (INATIVA)', 0);

INSERT INTO zanto_pec.qualidade_carcaca (id_qualidade_carcaca, descricao) VALUES
    (1, 'PRIME'), (2, 'CHOICE'), (3, 'STANDARD'), (4, 'COMERCIAL');

INSERT INTO zanto_pec.genero (id_genero, descricao) VALUES
    (1, 'BOI'), (2, 'VACA'), (3, 'NOVILHA'), (4, 'TOURO'), (5, 'GARROTE'), (6, 'SEM SEXO DEFINIDO');

INSERT INTO zanto_pec.especie_gado (id_especie_gado, descricao, sexo, id_genero, sigla_ecotrace, ativo) VALUES
    (1, 'BOI',           'M', 1, 'BOI', 1),
    (2, 'VACA',          'F', 2, 'VACA', 1),
    (3, 'NOVILHA',       'F', 3, 'NOVILHA', 1),
    (4, 'TOURO',         'M', 4, 'TOURO', 1),
    (5, 'GARROTE',       'M', 5, 'GARROTE', 1),
    (6, 'BOI CASTRADO',  'M', 1, 'BOI', 1),
    (7, 'INDEFINIDO',    NULL, 6, NULL, 1),
    (8, 'BÚFALO',        'M', 1, 'BUFALO', 0);

-- Genders limited to age bands; TOURO and SEM SEXO DEFINIDO have no rows (any band)
INSERT INTO zanto_pec.genero_idade (id_genero, id_idade) VALUES
    (3, 1), (3, 2),                 -- NOVILHA up to 24 months
    (5, 1), (5, 2),                 -- GARROTE up to 24 months
    (2, 3), (2, 4), (2, 5),         -- VACA from 25 months
    (1, 2), (1, 3), (1, 4), (1, 5); -- BOI from 13 months

-- Weighing classification: none for BOI CASTRADO (confirmation refuses that gender)
INSERT INTO zanto_pec.classificacao_pesagem (id_classificacao_pesagem, codigo_empresa, id_especie_gado, descricao, peso_inicial, peso_final) VALUES
    (1, 1, 1, 'BOI', 180, 450), (2, 1, 2, 'VACA', 150, 380), (3, 1, 3, 'NOVILHA', 140, 320),
    (4, 1, 4, 'TOURO', 200, 500), (5, 1, 5, 'GARROTE', 120, 300), (6, 1, 7, 'INDEFINIDO', 0, 999),
    (7, 2, 1, 'BOI', 180, 450), (8, 2, 2, 'VACA', 150, 380);

------------------------------------------------------------------------------
-- Disqualification reasons and destinations
------------------------------------------------------------------------------
INSERT INTO zanto_pec.motivo_desclassificacao (sigla, descricao, visib_calha, ativo) VALUES
    -- fixed codes of the automatic items
    ('B#D.I.A.', 'BRINCO SEM D.I.A. NO LOTE',                 0, 1),
    ('S#D.I.A.', 'SEXO DIVERGENTE DO D.I.A. / GTA',           0, 1),
    ('I#D.I.A.', 'IDADE DIVERGENTE DO D.I.A.',                0, 1),
    ('R#D.I.A.', 'RAÇA DIVERGENTE DO D.I.A.',                 0, 1),
    ('S#RECEB',  'SEXO EXCEDE O RECEBIMENTO DO LOTE',         0, 1),
    ('CRONOL',   'CRONOLOGIA DENTÁRIA ACIMA DO PERMITIDO',    0, 1),
    ('SB',       'ANIMAL SEM BRINCO',                         0, 1),
    -- manual reasons offered on the line (9 of them)
    ('CONTUSAO', 'CONTUSÃO GENERALIZADA NA CARCAÇA',          1, 1),
    ('ABSCESSO', 'ABSCESSO VACINAL',                          1, 1),
    ('TUBERC',   'SUSPEITA DE TUBERCULOSE',                   1, 1),
    ('CISTICERC','CISTICERCOSE',                              1, NULL),
    ('FRATURA',  'FRATURA',                                   1, 1),
    ('HEMATOMA', 'HEMATOMA LOCALIZADO',                       1, 1),
    ('LESAO-VAC','LESÃO VACINAL NO DIANTEIRO',                1, 1),
    ('CAQUEXIA', 'CAQUEXIA',                                  1, 1),
    ('OUTROS',   'OUTROS MOTIVOS DE INSPEÇÃO',                1, 1),
    ('ANTIGO',   'MOTIVO DESATIVADO',                         1, 0),
    -- pre-slaughter reasons
    ('GTA-IRREG','GTA COM IRREGULARIDADE',                    0, 1),
    ('DIA-VENC', 'D.I.A. COM PRAZO VENCIDO',                  0, 1),
    ('PROP-BLOQ','PROPRIEDADE BLOQUEADA NO SISBOV',           0, 1);

INSERT INTO zanto_pec.destino_abate (id_destino_abate, sigla, descricao, exigencia_cronologia, mes_minino_cronologia,
                                     mes_maximo_cronologia, motivo_desclass_cronologia, id_destino_rebaixado, id_destino_mercado) VALUES
    (3, 'MI', 'MERCADO INTERNO',  0, NULL, NULL, NULL,     NULL, 3),
    (2, 'CN', 'CHINA',            1, 0,    30,   'CRONOL', 3,    2),
    (1, 'UE', 'UNIÃO EUROPEIA',   1, 0,    30,   'CRONOL', 2,    1);

INSERT INTO zanto_pec.destino_abate_motivo (id_destino_abate, motivo_desclassificacao, desclassifica)
SELECT 1, m, d FROM (VALUES
    ('B#D.I.A.', 1), ('S#D.I.A.', 1), ('I#D.I.A.', 1), ('R#D.I.A.', 1), ('S#RECEB', 1), ('CRONOL', 1), ('SB', 1),
    ('CONTUSAO', 1), ('ABSCESSO', 1), ('TUBERC', 1), ('CISTICERC', 1), ('FRATURA', 1), ('HEMATOMA', 0),
    ('LESAO-VAC', 0), ('CAQUEXIA', 1), ('OUTROS', 0),
    ('GTA-IRREG', 1), ('DIA-VENC', 1), ('PROP-BLOQ', 1)) v(m, d)
UNION ALL
-- China: no link for B#D.I.A., so sex is checked against the GTA counts
SELECT 2, m, d FROM (VALUES
    ('S#D.I.A.', 1), ('I#D.I.A.', 1), ('S#RECEB', 1), ('CRONOL', 1), ('SB', 1),
    ('CONTUSAO', 1), ('TUBERC', 1), ('CISTICERC', 1), ('HEMATOMA', 0), ('GTA-IRREG', 0), ('DIA-VENC', 1)) v(m, d)
UNION ALL
SELECT 3, m, d FROM (VALUES ('TUBERC', 1), ('CISTICERC', 1)) v(m, d);

-- Pseudo ear tags: UE all three, CN only NR and SB, MI none (defaults apply)
INSERT INTO zanto_pec.sigla_ident_rastreabilidade (id_sigla_ident_rastreabilidade, id_destino_abate, sigla, identificacao_sigla) VALUES
    (1, 1, 'NR', 'NR'), (2, 1, 'SB', 'SB'), (3, 1, 'SB-EX', 'SB-EX'),
    (4, 2, 'NR', 'NR'), (5, 2, 'SB', 'SB');

------------------------------------------------------------------------------
-- Company parameters
------------------------------------------------------------------------------
INSERT INTO zanto_pec.parametros (
    codigo_empresa, ponto_leitura_cracha_rastreab, metodo_identifica_animal_abate, id_layout_etq_identifica_abate,
    modo_desclassificacao_rastreab, motivo_desclassifica_canaleta, utiliza_seq_escala_abate, permite_alterar_seq_abate,
    limpa_brinco_primeiro_ponto, obriga_raca_primeiro_ponto, informa_genero_primeiro_ponto, tolerancia_mes,
    utiliza_tolerancia_descl_idade, exibir_quadro_ponto1, informar_veiculo_ponto1, ponto_desclass_cronologia,
    nao_altera_classif_ponto_ant, porta_impressao_ponto1_couro, id_layout_etiqueta_couro, imprimir_etiqueta_couro_p1,
    cadastrar_gta_lote_abate, abate_genero_nao_negociado)
VALUES
    (1, 1, 'C', 2, 2, 'DESCLASSIFICADO NA CALHA', 0, 0, 0, 1, 1, 2, 1, 1, 1, 'CAL', 1, 'LPT1', 3, 1, 0, 0),
    (2, 2, 'E', 1, 1, 'DESCLASSIFICADO NA CALHA', 1, 0, 1, 0, 0, 0, 0, 0, 0, 'CUR', 0, 'TSPRN', 4, 0, 1, 1);

------------------------------------------------------------------------------
-- Producers, properties, vehicles
------------------------------------------------------------------------------
INSERT INTO zanto_ven.entidade (id_entidade, nome, cpf_cnpj, rg_inscricao, numero_rg, rg_orgao_emissor, data_nascimento, endereco, cidade, uf, cep, e_mail) VALUES
    (1, 'JOÃO CARLOS PEREIRA',        '123.456.789-09', '28.345.678-1', '1234567', 'SSP/MS', DATE '1968-04-12', 'RODOVIA BR-163 KM 410', 'CAMPO GRANDE', 'MS', '79000-000', 'joao@fazendaboavista.com.br'),
    (2, 'MARIA APARECIDA SOUZA',      '987.654.321-00', '28.765.432-1', '7654321', 'SSP/MS', DATE '1975-09-30', 'ESTRADA DO TAQUARI S/N',  'COXIM',        'MS', '79400-000', NULL),
    (3, 'AGROPECUÁRIA SANTA FÉ LTDA', '23.456.789/0001-55', '28.111.222-3', NULL, NULL, NULL, 'AV. AFONSO PENA 1000',   'CAMPO GRANDE', 'MS', '79002-000', 'contato@santafe.agr.br'),
    (4, 'ANTÔNIO RIBEIRO NETO',       '321.654.987-11', '28.999.888-7', '3216549', 'SSP/MS', DATE '1959-01-05', 'FAZENDA RECANTO',         'AQUIDAUANA',   'MS', '79200-000', NULL),
    (5, 'PECUÁRIA TRÊS RIOS S/A',     '34.567.890/0001-44', '28.333.444-5', NULL, NULL, NULL, 'RUA 14 DE JULHO 500',    'DOURADOS',     'MS', '79800-000', 'gado@tresrios.com.br'),
    (101, 'CORRETORA BOI GORDO',      '45.678.901/0001-33', NULL, NULL, NULL, NULL, 'RUA DOM AQUINO 200', 'CAMPO GRANDE', 'MS', '79002-100', NULL),
    (102, 'PAULO COMPRADOR',          '456.789.123-22', NULL, NULL, NULL, NULL, NULL, 'CAMPO GRANDE', 'MS', NULL, NULL);

INSERT INTO zanto_pec.propriedade_rural (id_propriedade_rural, id_entidade, descricao, cnpj_propriedade, inscricao_produtor, numero_car, incra, nirf, endereco, cidade, uf, cep) VALUES
    (1, 1, 'FAZENDA BOA VISTA',   NULL, '28.345.678-1', 'MS-5002704-0A1B2C3D4E5F', '950.041.123.456-7', '1.234.567-8', 'BR-163 KM 410', 'CAMPO GRANDE', 'MS', '79000-000'),
    (2, 2, 'SÍTIO SÃO JOSÉ',      NULL, NULL,           'MS-5003306-1B2C3D4E5F6A', NULL, NULL, 'ESTRADA DO TAQUARI', 'COXIM', 'MS', '79400-000'),
    (3, 3, 'FAZENDA SANTA FÉ',    '23.456.789/0002-36', '28.111.222-3', 'MS-5002704-2C3D4E5F6A7B', '950.041.222.333-1', '2.345.678-9', 'MS-040 KM 55', 'CAMPO GRANDE', 'MS', '79000-000'),
    (4, 4, 'FAZENDA RECANTO',     NULL, '28.999.888-7', 'MS-5001102-3D4E5F6A7B8C', NULL, NULL, 'MS-450 KM 12', 'AQUIDAUANA', 'MS', '79200-000'),
    (5, 5, 'FAZENDA TRÊS RIOS',   '34.567.890/0003-06', '28.333.444-5', 'MS-5003702-4E5F6A7B8C9D', '950.041.555.666-2', '3.456.789-0', 'MS-162 KM 30', 'DOURADOS', 'MS', '79800-000');

INSERT INTO zanto_fro.equipamento (codigo_equipamento, descricao, placa, carimbo_recepcao) VALUES
    (1, 'CAMINHÃO BOIADEIRO 01', 'HTR1A23', 'REC-0101'),
    (2, 'CAMINHÃO BOIADEIRO 02', 'HTR2B34', 'REC-0102'),
    (3, 'CARRETA BOIADEIRA 03',  'NRK3C45', 'REC-0103'),
    (4, 'CARRETA BOIADEIRA 04',  'NRK4D56', 'REC-0104'),
    (5, 'CAMINHÃO BOIADEIRO 05', 'OOX5E67', 'REC-0105'),
    (6, 'CARRETA BOIADEIRA 06',  'OOX6F78', 'REC-0106');

------------------------------------------------------------------------------
-- Purchase orders, receptions, lots and pens
--   today:   lot 1 (UE, 30 head, hide label), 2 (UE, 25), 3 (CN, 40, hide label), 4 (MI, 20), 5 (UE -> CN, 35)
--   earlier: lot 6 (yesterday, UE, 25, all registered), lot 7 (3 days ago, MI, 30, all registered)
------------------------------------------------------------------------------
INSERT INTO zanto_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_ordem, data_abate, id_entidade_proprietario,
                                         id_entidade_acessor, id_propriedade_rural, imprimir_etiqueta_couro,
                                         numero_ordem_producao, numero_monitoramento_tac, quantidade_cabecas) VALUES
    (1001, 1, CURRENT_DATE - 10, CURRENT_DATE,     1,    101, 1, 1, 'OP-1001', 'TAC-MS-0001', 30),
    (1002, 1, CURRENT_DATE - 9,  CURRENT_DATE,     NULL, 101, 2, 0, 'OP-1002', NULL,          25),
    (1003, 1, CURRENT_DATE - 8,  CURRENT_DATE,     3,    102, 3, 1, 'OP-1003', 'TAC-MS-0003', 40),
    (1004, 1, CURRENT_DATE - 7,  CURRENT_DATE,     4,    NULL, 4, 0, 'OP-1004', NULL,         20),
    (1005, 1, CURRENT_DATE - 7,  CURRENT_DATE,     5,    101, 5, 0, 'OP-1005', 'TAC-MS-0005', 35),
    (1006, 1, CURRENT_DATE - 12, CURRENT_DATE - 1, 1,    101, 1, 0, 'OP-1006', 'TAC-MS-0006', 25),
    (1007, 1, CURRENT_DATE - 14, CURRENT_DATE - 3, 4,    NULL, 4, 0, 'OP-1007', NULL,         30);

INSERT INTO zanto_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade, valor_unitario) VALUES
    (1101, 1001, 1, 20, 4800.00), (1102, 1001, 3, 10, 3900.00),
    (1103, 1002, 1, 15, 4750.00), (1104, 1002, 2, 10, 3600.00),
    (1105, 1003, 1, 20, 4900.00), (1106, 1003, 4, 10, 5200.00), (1107, 1003, 2, 10, 3550.00),
    (1108, 1004, 2, 20, 3400.00),
    (1109, 1005, 1, 35, 4850.00),
    (1110, 1006, 1, 25, 4700.00),
    (1111, 1007, 2, 30, 3300.00);

INSERT INTO zanto_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado, numero_nota_fiscal_produtor, serie, chave_acesso, data_emissao) VALUES
    (1, 1001, '000101', '1', '50240112345678000190550010000001011000001010', CURRENT_DATE - 2),
    (2, 1001, '000102', '1', '50240112345678000190550010000001021000001020', CURRENT_DATE - 2),
    (3, 1002, '004410', '2', '50240198765432100190550020000044101000044100', CURRENT_DATE - 2),
    (4, 1003, '120', NULL, NULL, CURRENT_DATE - 2),
    (5, 1005, '777', '1', '50240134567890000144550010000007771000007770', CURRENT_DATE - 2),
    (6, 1006, '000099', '1', '50240112345678000190550010000000991000000990', CURRENT_DATE - 3);

INSERT INTO zanto_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, codigo_empresa, data_recebimento, equipamento_codigo, id_entidade_produtor, id_propriedade_rural) VALUES
    (2001, 1001, 1, CURRENT_DATE - 1 + time '06:10', 1, 1, 1),
    (2002, 1002, 1, CURRENT_DATE - 1 + time '07:20', 2, 2, 2),
    (2003, 1003, 1, CURRENT_DATE - 1 + time '08:05', 3, 3, 3),
    (2004, 1003, 1, CURRENT_DATE - 1 + time '09:40', 4, 3, 3),
    (2005, 1004, 1, CURRENT_DATE - 1 + time '10:15', 5, 4, 4),
    (2006, 1005, 1, CURRENT_DATE - 1 + time '11:30', 6, 5, 5),
    (2007, 1006, 1, CURRENT_DATE - 2 + time '06:00', 1, 1, 1),
    (2008, 1007, 1, CURRENT_DATE - 4 + time '06:00', 5, 4, 4);

INSERT INTO zanto_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, id_item_ordem_compra_gado, id_especie_gado, quantidade) VALUES
    (3001, 2001, 1101, 1, 20), (3002, 2001, 1102, 3, 10),
    (3003, 2002, 1103, 1, 15), (3004, 2002, 1104, 2, 10),
    (3005, 2003, 1105, 1, 20), (3006, 2004, 1106, 4, 10), (3007, 2004, 1107, 2, 10),
    (3008, 2005, 1108, 2, 20),
    (3009, 2006, 1109, 1, 35),
    (3010, 2007, 1110, 1, 25),
    (3011, 2008, 1111, 2, 30);

INSERT INTO zanto_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, data, sequencia, id_destino_abate, rastreado, id_lote_ecotrace) VALUES
    (1, 1001, 2401, CURRENT_DATE,     1, 1, 1, NULL),
    (2, 1002, 2402, CURRENT_DATE,     2, 1, 1, NULL),
    (3, 1003, 2403, CURRENT_DATE,     3, 2, 1, NULL),
    (4, 1004, 2404, CURRENT_DATE,     4, 3, 0, NULL),
    (5, 1005, 2405, CURRENT_DATE,     5, 1, 1, NULL),
    (6, 1006, 2398, CURRENT_DATE - 1, 1, 1, 1, NULL),
    (7, 1007, 2390, CURRENT_DATE - 3, 1, 3, 0, NULL);

INSERT INTO zanto_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_recebimento_gado, numero_curral, quantidade) VALUES
    (1, 1, 3001, '01', 20), (2, 1, 3002, '02', 10),
    (3, 2, 3003, '03', 15), (4, 2, 3004, '04', 10),
    (5, 3, 3005, '05', 20), (6, 3, 3006, '06', 10), (7, 3, 3007, '07', 10),
    (8, 4, 3008, '08', 20),
    (9, 5, 3009, '09', 20), (10, 5, 3009, '10', 15),
    (11, 6, 3010, '01', 25),
    (12, 7, 3011, '08', 30);

------------------------------------------------------------------------------
-- GTAs (head counts per age band and sex) and DIAs
------------------------------------------------------------------------------
INSERT INTO zanto_pec.gta (id_gta, numero_gta, serie, uf, data_emissao, id_recebimento_gado, id_lote_abate, desclassificado,
                           faixa1_m, faixa1_f, faixa2_m, faixa2_f, faixa3_m, faixa3_f, faixa4_m, faixa4_f, faixa5_m, faixa5_f) VALUES
    (4001, '123401', 'A', 'MS', CURRENT_DATE - 2, 2001, 1, 0,    0, 0,  8, 10, 11, 0,  1, 0,  0, 0),
    (4002, '123402', 'A', 'MS', CURRENT_DATE - 2, 2002, 2, 0,    0, 0,  0,  0, 15, 0,  0, 0,  0, 0),
    (4003, '123403', 'A', 'MS', CURRENT_DATE - 2, 2002, 2, 0, NULL, 0, NULL, 0, NULL, 0, NULL, 6, NULL, 4),
    (4004, '223404', 'B', 'MS', CURRENT_DATE - 2, 2003, 3, 0,    0, 0,  0,  0, 12, 0,  8, 0,  0, 0),
    (4005, '223405', 'B', 'MS', CURRENT_DATE - 2, 2004, 3, 0,    0, 0,  0,  0,  0, 0, 10, 10, 0, 0),
    (4006, '323406', 'C', 'MS', CURRENT_DATE - 2, 2005, 4, 0,    0, 0,  0,  0,  0, 0,  0, 0,  0, 20),
    (4007, '423407', 'D', 'MS', CURRENT_DATE - 2, 2006, 5, 1,    0, 0, 15,  0, 20, 0,  0, 0,  0, 0),
    (4008, '123398', 'A', 'MS', CURRENT_DATE - 3, 2007, 6, 0,    0, 0,  0,  0, 26, 0,  0, 0,  0, 0),
    (4009, '323390', 'C', 'MS', CURRENT_DATE - 5, 2008, 7, 0,    0, 0,  0,  0,  0, 0,  0, 15, 0, 15);

-- Lot 1: 16-character numbers, short numbers 100101..100128, plus 888001 and 777001
--   #1-8 males 20 months, #9-19 males 30 months, #20 male 40 months (band 4),
--   #21-30 females 18 months; #26 has only a birth date; #29 short 888001, #30 short 777001
INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, data_nascimento, id_raca, desclassificado)
SELECT 10000 + i,
       pg_temp.dia16('000', CASE i WHEN 29 THEN '888001' WHEN 30 THEN '777001' ELSE '1001' || lpad(i::text, 2, '0') END),
       4001,
       CASE WHEN i <= 20 THEN 'M' ELSE 'F' END,
       CASE WHEN i = 26 THEN NULL WHEN i <= 8 THEN 20 WHEN i <= 19 THEN 30 WHEN i = 20 THEN 40 ELSE 18 END,
       CASE WHEN i = 26 THEN (CURRENT_DATE - interval '17 months')::timestamp(0) END,
       CASE WHEN i IN (5, 15) THEN 2 WHEN i = 22 THEN 5 ELSE 1 END,
       CASE WHEN i = 25 THEN 1 ELSE 0 END
  FROM generate_series(1, 30) i;

-- Lot 2: 14-character numbers; 15 males (GTA 4002) and 10 females (GTA 4003)
INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, data_nascimento, id_raca)
SELECT 20000 + i,
       pg_temp.dia14('00', '2001' || lpad(i::text, 2, '0')),
       CASE WHEN i <= 15 THEN 4002 ELSE 4003 END,
       CASE WHEN i <= 15 THEN 'M' ELSE 'F' END,
       CASE WHEN i <= 15 THEN 28 WHEN i <= 21 THEN 42 ELSE 60 END,
       NULL,
       CASE WHEN i % 5 = 0 THEN 3 ELSE 1 END
  FROM generate_series(1, 25) i;

-- Lot 3: DIAs only for the 20 steers of GTA 4004; the bulls and cows are not traced
INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, id_raca)
SELECT 30000 + i,
       pg_temp.dia16('000', '3001' || lpad(i::text, 2, '0')),
       4004, 'M', CASE WHEN i <= 12 THEN 32 ELSE 44 END, CASE WHEN i % 4 = 0 THEN 2 ELSE 1 END
  FROM generate_series(1, 20) i;

-- Lot 5: 35 steers; #35 shares short number 777001 with lot 1 #30 (same slaughter day)
INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, id_raca)
SELECT 50000 + i,
       CASE WHEN i = 35 THEN pg_temp.dia16('001', '777001') ELSE pg_temp.dia16('000', '5001' || lpad(i::text, 2, '0')) END,
       4007, 'M', CASE WHEN i <= 15 THEN 22 ELSE 34 END, 1
  FROM generate_series(1, 35) i;

-- Lot 6 (yesterday): 25 registered steers and one left over whose short number
-- 888001 repeats lot 1 #29 on an earlier day
INSERT INTO zanto_pec.dia (id_dia, numero_dia, id_gta, sexo, idade_meses, id_raca)
SELECT 60000 + i,
       CASE WHEN i = 26 THEN pg_temp.dia16('002', '888001') ELSE pg_temp.dia16('000', '6001' || lpad(i::text, 2, '0')) END,
       4008, 'M', 30, 1
  FROM generate_series(1, 26) i;

-- Pre-slaughter anomalies: lot 1 DIA #25 expired; lot 5's GTA irregular (downgrades lot 5 from UE to CN)
INSERT INTO zanto_pec.historico_anomalia_dia (id_historico_anomalia_dia, id_dia, motivo_desclassificacao, resultado_classificacao, ponto_controle) VALUES
    (1, 10025, 'DIA-VENC', 'NE', 'CUR'),
    (2, 10025, 'PROP-BLOQ', 'NE', 'CUR');
INSERT INTO zanto_pec.historico_anomalia_gta (id_historico_anomalia_gta, id_gta, motivo_desclassificacao, resultado_classificacao, ponto_controle) VALUES
    (1, 4007, 'GTA-IRREG', 'NE', 'CUR');

-- Pen checkpoint records of lot 1: #7 agrees with its DIA, #8 was seen as a female,
-- #9 in band 4 and as ANGUS
INSERT INTO zanto_pec.registro_curral (id_registro_curral, id_lote_abate, id_dia, sexo, id_idade, id_raca, data_registro, codigo_empresa) VALUES
    (1, 1, 10007, 'M', 2, 1, CURRENT_DATE - 1 + time '15:00', 1),
    (2, 1, 10008, 'F', 2, 1, CURRENT_DATE - 1 + time '15:02', 1),
    (3, 1, 10009, 'M', 4, 2, CURRENT_DATE - 1 + time '15:04', 1),
    (4, 5, 50001, 'M', 2, 1, CURRENT_DATE - 1 + time '16:00', 1);

------------------------------------------------------------------------------
-- Registrations already made
--   today: lot 1 animals #1-6 (sequences 1-6 of lot 1's block 1-30)
--   yesterday: all 25 animals of lot 6; three days ago: all 30 of lot 7 (no ear tags)
------------------------------------------------------------------------------
INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, cracha, numero_brinco, id_dia, id_lote_abate,
                                      sequencia_abate, sexo, id_idade, idade_meses, id_raca, resultado_classificacao, manual,
                                      id_linha_abate, id_especie, id_recebimento_gado, tag_rfid, id_tipificacao, id_qualidade,
                                      data_registro)
SELECT 100 + i, CURRENT_DATE, 1, lpad((1000 + i)::text, 6, '0'), d.numero_dia, d.id_dia, 1,
       i, 'M', 2, 20, d.id_raca, CASE WHEN i = 5 THEN 'NE' ELSE 'EX' END, 0,
       CASE WHEN d.id_raca = 2 THEN 2 ELSE 1 END, 1, 2001,
       CASE WHEN i <= 2 THEN '98200000000' || lpad(i::text, 4, '0') END, 1, 2,
       CURRENT_DATE + time '06:00' + i * interval '2 minutes'
  FROM generate_series(1, 6) i
  JOIN zanto_pec.dia d ON d.id_dia = 10000 + i;

INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, cracha, numero_brinco, id_dia, id_lote_abate,
                                      sequencia_abate, sexo, id_idade, idade_meses, id_raca, resultado_classificacao, manual,
                                      id_linha_abate, id_especie, id_recebimento_gado, id_tipificacao, id_qualidade, data_registro)
SELECT 200 + i, CURRENT_DATE - 1, 1, lpad((2000 + i)::text, 6, '0'), d.numero_dia, d.id_dia, 6,
       i, 'M', 3, 30, 1, 'EX', 0, 1, 1, 2007, 1, 3,
       CURRENT_DATE - 1 + time '06:00' + i * interval '2 minutes'
  FROM generate_series(1, 25) i
  JOIN zanto_pec.dia d ON d.id_dia = 60000 + i;

INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, codigo_empresa, cracha, numero_brinco, id_dia, id_lote_abate,
                                      sequencia_abate, sexo, id_idade, idade_meses, id_raca, resultado_classificacao, manual,
                                      id_linha_abate, id_especie, id_recebimento_gado, data_registro)
SELECT 300 + i, CURRENT_DATE - 3, 1, lpad((3000 + i)::text, 6, '0'), 'NR', NULL, 7,
       i, 'F', CASE WHEN i <= 15 THEN 4 ELSE 5 END, NULL, 5, 'NR', 1, 1, 2, 2008,
       CURRENT_DATE - 3 + time '06:00' + i * interval '2 minutes'
  FROM generate_series(1, 30) i;

INSERT INTO zanto_pec.historico_anomalia (id_historico_anomalia, id_registro_abate, resultado_classificacao, motivo_desclassificacao, ponto_controle) VALUES
    (1, 105, 'NE', 'R#D.I.A.', 'CAL'),
    (2, 105, 'NE', 'CONTUSAO', 'CAL'),
    (3, 210, 'EX', 'HEMATOMA', 'CAL');

-- Weighings of yesterday's lot (platform data sets)
INSERT INTO zanto_pec.carcaca_pesagem (id_carcaca_pesagem, id_registro_abate, carcaca, peso, id_acabamento, id_conformacao, id_contusao, id_maturidade, id_status_integracao)
SELECT (200 + i) * 10 + s, 200 + i, s, 135 + (i % 7) * 4.25 + s * 0.5, 2, 3, 0, 2, 0
  FROM generate_series(1, 25) i, generate_series(1, 2) s;

------------------------------------------------------------------------------
-- Traceability platform: the API named ECOTRACE and its nine resources, served
-- by the platform stand-in that scripts/run.sh starts on 127.0.0.1:8780. The
-- password is not part of the demo data: run.sh sets a random one here and
-- hands the same to the stand-in. Without a password (or with the stand-in
-- down) confirmations fail and are rolled back, as with the real platform.
------------------------------------------------------------------------------
INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url) VALUES
    (1, 'ECOTRACE', 'ponto1@frigorifico-demo.example', NULL, 'http://127.0.0.1:8780');

-- Endpoints: complete addresses, except the sequence query's path under the URL.
INSERT INTO zanto_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure) VALUES
    (1, 1, 'EnviaCorrelacionamentoAbate', 'http://127.0.0.1:8780/api/EnviaCorrelacionamentoAbate'),
    (2, 1, 'EnviaClassificacaoAbate',     'http://127.0.0.1:8780/api/EnviaClassificacaoAbate'),
    (3, 1, 'SolicitaCodigoBarras',        'http://127.0.0.1:8780/api/SolicitaCodigoBarras'),
    (4, 1, 'EscalaAbate',                 'http://127.0.0.1:8780/api/EscalaAbate'),
    (5, 1, 'CancelaPeso',                 'http://127.0.0.1:8780/api/CancelaPeso'),
    (6, 1, 'CancelaPesoMorto',            'http://127.0.0.1:8780/api/CancelaPesoMorto'),
    (7, 1, 'AtualizaPesoResgate',         'http://127.0.0.1:8780/api/AtualizaPesoResgate'),
    (8, 1, 'AtualizaPeso',                'http://127.0.0.1:8780/api/AtualizaPeso'),
    (9, 1, 'ConsultaSequencial',          '/api/ConsultaSequencial');

-- Sequences continue after the demo rows
DO $$
BEGIN
    PERFORM setval('zanto_pec.sq_registro_abate', (SELECT max(id_registro_abate) FROM zanto_pec.registro_abate)::bigint);
    PERFORM setval('zanto_pec.sq_historico_anomalia', (SELECT max(id_historico_anomalia) FROM zanto_pec.historico_anomalia)::bigint);
END;
$$;

COMMIT;
ANALYZE;
