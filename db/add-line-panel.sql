-- Adds the line panel's objects (the stations' event record and the panel's reader role) to a
-- host database installed before they existed. install.sql already includes them. On a database
-- that has them already it adds what the panel gained since (its badge index, in place of the
-- older one); building that index holds confirmations back while it runs (15 seconds at 5 million
-- registrations on a development machine), so run it outside slaughter hours.
--   psql -v ON_ERROR_STOP=1 -d DB -f db/add-line-panel.sql      (as a superuser)
\set ON_ERROR_STOP on
SET client_min_messages = warning;
SELECT EXISTS (SELECT 1 FROM pg_namespace WHERE nspname = 'zanto_painel') AS painel_instalado \gset
\if :painel_instalado
BEGIN;
SET LOCAL ROLE zanto_owner;
CREATE INDEX IF NOT EXISTS registro_abate_cracha_data_ix ON zanto_pec.registro_abate
    (cracha, data_abate DESC, sequencia_abate DESC, id_registro_abate DESC);
DROP INDEX IF EXISTS zanto_pec.registro_abate_cracha_ix;
COMMIT;
\else
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zanto_painel_leitor') THEN
        CREATE ROLE zanto_painel_leitor NOLOGIN;
    END IF;
END;
$$;
BEGIN;
CREATE SCHEMA zanto_painel AUTHORIZATION zanto_owner;
SET LOCAL ROLE zanto_owner;
SET LOCAL search_path = pg_catalog;
\ir schema/07_station_events.sql
COMMIT;
\endif
