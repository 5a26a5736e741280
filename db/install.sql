-- Host database of the traceability checkpoint, for PostgreSQL 15.
--
-- Load into an EMPTY database, as a superuser:
--   ZANTO_ROLE_PASSWORD=... psql -v ON_ERROR_STOP=1 -d DB -f db/install.sql
-- Roles are cluster-wide and created only when absent, so several databases of
-- one cluster can be installed side by side.

\set ON_ERROR_STOP on
\getenv zanto_role_password ZANTO_ROLE_PASSWORD
\if :{?zanto_role_password}
\else
    \echo 'install.sql: environment variable ZANTO_ROLE_PASSWORD is not set'
    SELECT 1 / 0 AS zanto_role_password_missing;
\endif

SET client_min_messages = warning;

-- Cluster-wide roles
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zanto_owner') THEN
        CREATE ROLE zanto_owner NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zanto_user') THEN
        CREATE ROLE zanto_user NOLOGIN;
    END IF;
    -- the line panel's reader (create-panel-login.sql makes its login roles)
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'zanto_painel_leitor') THEN
        CREATE ROLE zanto_painel_leitor NOLOGIN;
    END IF;
END;
$$;

-- Only roles given CONNECT (create-login.sql) may connect to this database.
SELECT format('REVOKE CONNECT ON DATABASE %I FROM PUBLIC', current_database()) \gexec

CREATE SCHEMA zanto       AUTHORIZATION zanto_owner;
CREATE SCHEMA zanto_pec   AUTHORIZATION zanto_owner;
CREATE SCHEMA zanto_ven   AUTHORIZATION zanto_owner;
CREATE SCHEMA zanto_pcp   AUTHORIZATION zanto_owner;
CREATE SCHEMA zanto_mat   AUTHORIZATION zanto_owner;
CREATE SCHEMA zanto_fis   AUTHORIZATION zanto_owner;
CREATE SCHEMA zanto_fro   AUTHORIZATION zanto_owner;
-- the project's own: the stations' event record for the line panel
CREATE SCHEMA zanto_painel AUTHORIZATION zanto_owner;
-- one schema per Oracle package
CREATE SCHEMA pkg_zanto                   AUTHORIZATION zanto_owner;
CREATE SCHEMA pkg_lote_abate              AUTHORIZATION zanto_owner;
CREATE SCHEMA pkg_especie_gado            AUTHORIZATION zanto_owner;
CREATE SCHEMA pkg_historico_anomalia_dia  AUTHORIZATION zanto_owner;
CREATE SCHEMA pkg_layout_exp              AUTHORIZATION zanto_owner;
CREATE SCHEMA pkg_integracao_log          AUTHORIZATION zanto_owner;
CREATE SCHEMA pkg_nota_fiscal_produtor    AUTHORIZATION zanto_owner;

-- Everything below is created by, and owned by, zanto_owner.
SET ROLE zanto_owner;
SET search_path = pg_catalog;

\ir schema/01_tables.sql
\ir schema/02_sequences.sql
\ir schema/03_functions.sql
\ir schema/04_indexes.sql
\ir schema/05_views.sql
\ir schema/06_privileges.sql
\ir schema/07_station_events.sql

-- Role password: only a salted hash is stored. The statement carries the
-- clear text, so statement logging is switched off for this transaction.
BEGIN;
RESET ROLE;
DO $$
BEGIN
    PERFORM set_config('log_statement', 'none', true);
    PERFORM set_config('log_min_error_statement', 'panic', true);
    PERFORM set_config('log_min_duration_statement', '-1', true);
EXCEPTION WHEN insufficient_privilege THEN
    NULL;
END;
$$;
SET LOCAL ROLE zanto_owner;
INSERT INTO zanto.senha_papel (papel, sal, hash)
SELECT 'ZANTO_USER', s.sal, encode(sha256(convert_to(s.sal || p.senha, 'UTF8')), 'hex')
  FROM (SELECT replace(gen_random_uuid()::text, '-', '') AS sal) s,
       (SELECT :'zanto_role_password'::varchar AS senha) p
 WHERE p.senha <> '';
SELECT count(*) = 1 AS zanto_senha_gravada FROM zanto.senha_papel WHERE papel = 'ZANTO_USER' \gset
\if :zanto_senha_gravada
COMMIT;
\else
    \echo 'install.sql: ZANTO_ROLE_PASSWORD is empty'
    SELECT 1 / 0 AS zanto_role_password_empty;
\endif
\unset zanto_role_password

RESET ROLE;
RESET search_path;
ANALYZE;
