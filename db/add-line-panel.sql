-- Adds the line panel's objects (the stations' event record and the panel's reader role) to a
-- host database installed before they existed. install.sql already includes them.
--   psql -v ON_ERROR_STOP=1 -d DB -f db/add-line-panel.sql      (as a superuser, once)
\set ON_ERROR_STOP on
SET client_min_messages = warning;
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
