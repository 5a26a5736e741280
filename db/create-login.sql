-- Creates (or updates) a login role for the checkpoint library.
--   LOGIN_NAME=... LOGIN_PASSWORD=... psql -v ON_ERROR_STOP=1 -d DB -f db/create-login.sql
-- The role is NOINHERIT and a member of zanto_user: it reaches no table until the
-- session runs  SELECT zanto.habilitar_papel('ZANTO_USER', <role password>);
-- SET ROLE zanto_user;
-- Run as a superuser after install.sql; safe to run again.

\set ON_ERROR_STOP on
SET client_min_messages = warning;
\getenv login_name LOGIN_NAME
\getenv login_password LOGIN_PASSWORD
\if :{?login_name}
\else
    \echo 'create-login.sql: LOGIN_NAME is not set'
    SELECT 1 / 0 AS login_name_missing;
\endif
\if :{?login_password}
\else
    \echo 'create-login.sql: LOGIN_PASSWORD is not set'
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
    \echo 'create-login.sql: LOGIN_PASSWORD is empty'
    SELECT 1 / 0 AS login_password_empty;
\endif

SELECT format('CREATE ROLE %I LOGIN NOINHERIT PASSWORD %L', :'login_name', :'login_password')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login_name') \gexec
SELECT format('ALTER ROLE %I LOGIN NOINHERIT PASSWORD %L', :'login_name', :'login_password') \gexec
COMMIT;
\unset login_password

SELECT format('GRANT zanto_user TO %I', :'login_name') \gexec
SELECT format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), :'login_name') \gexec
SELECT format('GRANT USAGE ON SCHEMA zanto TO %I', :'login_name') \gexec
SELECT format('GRANT EXECUTE ON FUNCTION zanto.habilitar_papel(varchar, varchar) TO %I', :'login_name') \gexec
