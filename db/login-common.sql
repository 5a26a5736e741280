-- The part every login script shares: reads LOGIN_NAME and LOGIN_PASSWORD from the environment
-- into :login_name and :login_password (failing when either is unset or the password empty), and
-- opens the transaction that creates the role, with statement logging silenced in it.
-- Included with \ir by create-login.sql and create-panel-login.sql after setting :login_script.
\set ON_ERROR_STOP on
SET client_min_messages = warning;
\getenv login_name LOGIN_NAME
\getenv login_password LOGIN_PASSWORD
\if :{?login_name}
\else
    \echo :login_script': LOGIN_NAME is not set'
    SELECT 1 / 0 AS login_name_missing;
\endif
\if :{?login_password}
\else
    \echo :login_script': LOGIN_PASSWORD is not set'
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
    \echo :login_script': LOGIN_PASSWORD is empty'
    SELECT 1 / 0 AS login_password_empty;
\endif

