-- The traceability platform of the multi-station tests: the API named ECOTRACE and its slaughter
-- correlation resource at the given stand-in, so that every confirmation reports to it inside
-- its transaction.   psql -v url=BASE_URL -v usuario=LOGIN -v senha=PASSWORD -f platform.sql
\set ON_ERROR_STOP on
BEGIN;
DELETE FROM zanto_mat.integracao_api WHERE nome = 'ECOTRACE';
INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url)
VALUES (1, 'ECOTRACE', :'usuario', :'senha', :'url');
INSERT INTO zanto_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure)
VALUES (1, 1, 'EnviaCorrelacionamentoAbate', :'url' || '/api/EnviaCorrelacionamentoAbate');
COMMIT;
