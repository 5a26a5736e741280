-- Privileges. Everything belongs to zanto_owner; the application works through
-- zanto_user, which a login role reaches only by SET ROLE after the role
-- password was checked (zanto.habilitar_papel).

DO $$
DECLARE
    s text;
BEGIN
    FOREACH s IN ARRAY ARRAY['zanto', 'zanto_pec', 'zanto_ven', 'zanto_pcp', 'zanto_mat', 'zanto_fis',
                             'zanto_fro', 'pkg_zanto', 'pkg_lote_abate', 'pkg_especie_gado',
                             'pkg_historico_anomalia_dia', 'pkg_layout_exp', 'pkg_integracao_log',
                             'pkg_nota_fiscal_produtor']
    LOOP
        EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', s);
        EXECUTE format('GRANT USAGE ON SCHEMA %I TO zanto_user', s);
        EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO zanto_user', s);
        EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO zanto_user', s);
        EXECUTE format('REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA %I FROM PUBLIC', s);
        EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO zanto_user', s);
        -- objects added later get the same rights
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO zanto_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO zanto_user', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC', s);
        EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT EXECUTE ON FUNCTIONS TO zanto_user', s);
    END LOOP;
END;
$$;

-- Role passwords: owner only.
REVOKE ALL ON zanto.senha_papel FROM PUBLIC, zanto_user;
-- Session list rows: only through the zanto.clausula_in view.
REVOKE ALL ON zanto.clausula_in_sessao FROM PUBLIC, zanto_user;
-- The password check is the one function a login role calls before SET ROLE
-- (create-login.sql grants it, with USAGE on schema zanto, to each login role).
REVOKE ALL ON FUNCTION zanto.habilitar_papel(varchar, varchar) FROM PUBLIC, zanto_user;
