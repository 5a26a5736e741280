-- The stations' own record of what happens at them, for the line panel. Not a host table: it
-- lives in the project's schema zanto_painel, is append-only, and the host knows nothing of it.
--
-- Stations (zanto_user) may only INSERT; the panel's role (zanto_painel_leitor) may only read.
-- Kinds (tipo):
--   CONFIRMADO   a confirmation committed: id_registro_abate, id_lote_abate, sequencia_abate,
--                duracao_ms (F12 to "CONFIRMADO!")
--   RECUSADO     a confirmation refused: texto = the message line's text, campo = the field asked for
--   FALHA        a confirmation failed (technical text, nothing written)
--   PLATAFORMA   the platform report failed (technical text; the confirmation was undone)
--   ETIQUETA     a label failed (campo = the label, texto = the error)
--   LEITOR_PERDIDO / LEITOR_VOLTOU   a reader went away / opened again (campo = reader, texto = port)
--   BANCO_RECONECTADO                the station connected again after losing its database
--   ESTADO       a status line indicator changed state (campo = indicator, texto = its text,
--                estado = OK/ALERTA/FALHA/DESLIGADO)
CREATE TABLE zanto_painel.evento_estacao (
    id_evento          bigint        GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    momento            timestamptz   NOT NULL DEFAULT clock_timestamp(),
    estacao            varchar(64)   NOT NULL,
    codigo_empresa     numeric(5,0),
    tipo               varchar(20)   NOT NULL,
    campo              varchar(40),
    estado             varchar(10),
    texto              varchar(500),
    id_registro_abate  numeric(12,0),
    id_lote_abate      numeric(12,0),
    sequencia_abate    numeric(8,0),
    duracao_ms         integer
);

-- The panel's reads: the latest events (by id, for the live feed), a day's or an hour's events
-- by time, and a registration's events for its trace.
CREATE INDEX evento_estacao_momento_ix ON zanto_painel.evento_estacao (momento);
CREATE INDEX evento_estacao_registro_ix ON zanto_painel.evento_estacao (id_registro_abate)
    WHERE id_registro_abate IS NOT NULL;
CREATE INDEX evento_estacao_estacao_tipo_ix ON zanto_painel.evento_estacao (estacao, tipo, id_evento);

-- Append-only: nobody but the owner changes or removes a row.
REVOKE ALL ON SCHEMA zanto_painel FROM PUBLIC;
REVOKE ALL ON zanto_painel.evento_estacao FROM PUBLIC;
GRANT USAGE ON SCHEMA zanto_painel TO zanto_user, zanto_painel_leitor;
GRANT INSERT ON zanto_painel.evento_estacao TO zanto_user;
GRANT SELECT ON zanto_painel.evento_estacao TO zanto_painel_leitor;

-- The panel reads the host's tables too, and nothing else: no write, no function, no sequence.
DO $$
DECLARE
    s text;
BEGIN
    FOREACH s IN ARRAY ARRAY['zanto', 'zanto_pec', 'zanto_ven', 'zanto_pcp', 'zanto_mat', 'zanto_fis',
                             'zanto_fro']
    LOOP
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO zanto_painel_leitor', s);
        EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO zanto_painel_leitor', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT ON TABLES TO zanto_painel_leitor', s);
    END LOOP;
END;
$$;
REVOKE ALL ON zanto.senha_papel FROM zanto_painel_leitor;
REVOKE ALL ON zanto.clausula_in_sessao FROM zanto_painel_leitor;

-- The panel's trace searches on the host's tables: a badge or an RFID tag on any day, and the
-- platform log rows of a registration (by the identifier the log is written with). A badge is
-- worn again every day: its index gives a badge's registrations newest first, in the search's
-- order, so the search reads only the newest 201 of them.
CREATE INDEX registro_abate_cracha_data_ix ON zanto_pec.registro_abate
    (cracha, data_abate DESC, sequencia_abate DESC, id_registro_abate DESC);
CREATE INDEX registro_abate_rfid_ix ON zanto_pec.registro_abate (tag_rfid)
    WHERE tag_rfid IS NOT NULL;
CREATE INDEX integracao_log_identificador_ix ON zanto_mat.integracao_log (identificador);
