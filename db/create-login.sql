-- Creates (or updates) a login role for the checkpoint library.
--   LOGIN_NAME=... LOGIN_PASSWORD=... psql -v ON_ERROR_STOP=1 -d DB -f db/create-login.sql
-- The role is NOINHERIT and a member of zanto_user: it reaches no table until the
-- session runs  SELECT zanto.habilitar_papel('ZANTO_USER', <role password>);
-- SET ROLE zanto_user;
-- Run as a superuser after install.sql; safe to run again.

\set login_script create-login.sql
\ir login-common.sql

SELECT format('CREATE ROLE %I LOGIN NOINHERIT PASSWORD %L', :'login_name', :'login_password')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login_name') \gexec
SELECT format('ALTER ROLE %I LOGIN NOINHERIT PASSWORD %L', :'login_name', :'login_password') \gexec
COMMIT;
\unset login_password

SELECT format('GRANT zanto_user TO %I', :'login_name') \gexec
SELECT format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), :'login_name') \gexec
SELECT format('GRANT USAGE ON SCHEMA zanto TO %I', :'login_name') \gexec
SELECT format('GRANT EXECUTE ON FUNCTION zanto.habilitar_papel(varchar, varchar) TO %I', :'login_name') \gexec
