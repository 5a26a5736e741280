-- The peripheral settings of one more station, as DEMO-STATION's but with its barcode reader
-- on the given device.   psql -v estacao=NAME -v porta=DEVICE -f station.sql
\set ON_ERROR_STOP on
BEGIN;
CREATE TEMP TABLE estacao_nova ON COMMIT DROP AS
SELECT * FROM zanto_pcp.parametro_balanca WHERE estacao = 'DEMO-STATION';
UPDATE estacao_nova SET estacao = :'estacao', porta_leitor = :'porta', terminal_sem_porta_serial = 0,
       tipo_leitor = 'S', string_inicio_leitor = NULL, string_fim_leitor = chr(13), ativa_leitor_2 = 0;
INSERT INTO zanto_pcp.parametro_balanca SELECT * FROM estacao_nova;
COMMIT;
