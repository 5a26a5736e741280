-- Creates (or updates) a login role for the line panel: it reads the host's tables and the
-- stations' events and can write nothing (SELECT only, and every transaction read-only).
--   LOGIN_NAME=... LOGIN_PASSWORD=... psql -v ON_ERROR_STOP=1 -d DB -f db/create-panel-login.sql
-- Run as a superuser after install.sql; safe to run again.

\set login_script create-panel-login.sql
\ir login-common.sql

SELECT format('CREATE ROLE %I LOGIN INHERIT PASSWORD %L', :'login_name', :'login_password')
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = :'login_name') \gexec
SELECT format('ALTER ROLE %I LOGIN INHERIT NOSUPERUSER NOCREATEDB NOCREATEROLE PASSWORD %L',
              :'login_name', :'login_password') \gexec
COMMIT;
\unset login_password

SELECT format('GRANT zanto_painel_leitor TO %I', :'login_name') \gexec
SELECT format('GRANT CONNECT ON DATABASE %I TO %I', current_database(), :'login_name') \gexec
SELECT format('ALTER ROLE %I SET default_transaction_read_only = on', :'login_name') \gexec
