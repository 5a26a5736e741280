-- Creates (or updates) a login role for the line panel: it reads the host's tables and the
-- stations' events and can write nothing (SELECT only, and every transaction read-only).
--   LOGIN_NAME=... LOGIN_PASSWORD=... psql -v ON_ERROR_STOP=1 -d DB -f db/create-panel-login.sql
-- Run as a superuser after install.sql; safe to run again.

\set ON_ERROR_STOP on
SET client_min_messages = warning;
\getenv login_name LOGIN_NAME
\getenv login_password LOGIN_PASSWORD
\if :{?login_name}
\else
    \echo 'create-panel-login.sql: LOGIN_NAME is not set'
    SELECT 1 / 0 AS login_name_missing;
\endif
\if :{?login_password}
\else
    \echo 'create-panel-login.sql: LOGIN_PASSWORD is not set'
    SELECT 1 / 0 AS login_password_missing;
\endif

BEGIN;
-- the statements below carry the clear password: keep them out of the server log
DO $$
BEGIN
    PERFORM set_config('log_statement', 'none', true);
    PERFORM set_config('log_min_error_statement', 'panic', true);
    PERFORM set_config('log_min_duration_statement', '-1', true);
EXCEPTION WHEN insufficient_privilege THEN
    NULL;
END;
$$;

SELECT :'login_password' <> '' AS login_password_ok \gset
\if :login_password_ok
\else
    \echo 'create-panel-login.sql: LOGIN_PASSWORD is empty'
    SELECT 1 / 0 AS login_password_empty;
\endif

SELECT format('CREATE ROLE %I LOGIN INHERIT PASSWORD %L', :'login_name', :'login_password')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login_name') \gexec
SELECT format('ALTER ROLE %I LOGIN INHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD %L',
              :'login_name', :'login_password') \gexec
COMMIT;
\unset login_password

SELECT format('GRANT zanto_painel_leitor TO %I', :'login_name') \gexec
SELECT format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), :'login_name') \gexec
SELECT format('ALTER ROLE %I SET default_transaction_read_only = on', :'login_name') \gexec
