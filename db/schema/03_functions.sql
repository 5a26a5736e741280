-- Database functions. Oracle packages become one schema per package; every
-- procedure is a function returning void, called as SELECT schema.fn(...).

------------------------------------------------------------------------------
-- Helpers
------------------------------------------------------------------------------

-- Six-digit short number of a DIA: characters 8..13 of a 14-character number,
-- 10..15 of a 16-character one; null for other lengths. Indexed (04_indexes.sql).
CREATE FUNCTION zanto_pec.numero_curto_dia(p_numero_dia varchar)
RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
RETURN CASE length(p_numero_dia)
           WHEN 14 THEN substr(p_numero_dia, 8, 6)
           WHEN 16 THEN substr(p_numero_dia, 10, 6)
       END;

-- Oracle MONTHS_BETWEEN: whole months when both dates fall on the same day of
-- the month or both on the last day; otherwise the fraction counts 31-day months.
CREATE FUNCTION zanto.months_between(p_data1 timestamp, p_data2 timestamp)
RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
RETURN CASE
    WHEN extract(day FROM p_data1) = extract(day FROM p_data2)
      OR (p_data1::date = (date_trunc('month', p_data1) + interval '1 month - 1 day')::date
      AND p_data2::date = (date_trunc('month', p_data2) + interval '1 month - 1 day')::date)
    THEN (extract(year FROM p_data1) - extract(year FROM p_data2)) * 12
       + (extract(month FROM p_data1) - extract(month FROM p_data2))
    ELSE (extract(year FROM p_data1) - extract(year FROM p_data2)) * 12
       + (extract(month FROM p_data1) - extract(month FROM p_data2))
       + (extract(epoch FROM (p_data1 - date_trunc('month', p_data1)))
        - extract(epoch FROM (p_data2 - date_trunc('month', p_data2)))) / (31 * 86400.0)
END;

-- Oracle TO_CHAR(number, format, nls) for the numeric format models of the
-- export layouts. The session or server locale never shows through: the
-- function pins lc_numeric to C (group ',' and decimal '.'), then, when the
-- model uses the locale-dependent elements G or D, puts in the characters of
-- 'NLS_NUMERIC_CHARACTERS=''dg''' (decimal first, as Oracle reads it). Oracle
-- forbids mixing G/D with the fixed ',' and '.' in one model, so the swap
-- touches only what G and D produced. A null value or format gives null.
CREATE FUNCTION zanto.to_char_nls(p_valor numeric, p_formato varchar, p_nls varchar)
RETURNS varchar
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
SET lc_numeric = 'C'
AS $$
DECLARE
    v_texto     varchar := to_char(p_valor, p_formato);
    v_simbolos  varchar := substring(p_nls FROM '(?i)^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(..)''\s*$');
BEGIN
    IF v_texto IS NOT NULL AND v_simbolos IS NOT NULL AND p_formato ~* '[GD]' THEN
        v_texto := translate(v_texto, '.,', v_simbolos);
    END IF;
    RETURN v_texto;
END;
$$;

------------------------------------------------------------------------------
-- Session set-up
------------------------------------------------------------------------------

-- Format settings of the session: dates read and written day first
-- ('dd/mm/yyyy' text binds into date columns), numbers formatted by TO_CHAR
-- with the plain C separators. Also removes list-parameter rows left by an
-- earlier session that had the same backend id.
CREATE FUNCTION zanto.set_nls_parameters()
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM set_config('DateStyle', 'ISO, DMY', false);
    PERFORM set_config('IntervalStyle', 'postgres', false);
    PERFORM set_config('lc_numeric', 'C', false);
    PERFORM set_config('lc_time', 'C', false);
    DELETE FROM zanto.clausula_in;
END;
$$;

CREATE FUNCTION pkg_zanto.set_empresa(p_codigo_empresa numeric)
RETURNS void
LANGUAGE sql
AS $$
    SELECT set_config('zanto.empresa', COALESCE(p_codigo_empresa, 0)::text, false);
    SELECT;
$$;

-- Session company; 0 when none was set.
CREATE FUNCTION pkg_zanto.get_empresa()
RETURNS numeric
LANGUAGE sql STABLE PARALLEL SAFE
RETURN COALESCE(NULLIF(current_setting('zanto.empresa', true), ''), '0')::numeric;

-- Checks the password of an application role (the Oracle "SET ROLE ... IDENTIFIED BY").
-- Raises on an unknown role or a wrong password; the caller then runs SET ROLE.
CREATE FUNCTION zanto.habilitar_papel(p_papel varchar, p_senha varchar)
RETURNS void
LANGUAGE plpgsql
SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_sal  varchar;
    v_hash varchar;
BEGIN
    SELECT s.sal, s.hash INTO v_sal, v_hash
      FROM zanto.senha_papel s
     WHERE s.papel = upper(p_papel);
    IF NOT FOUND OR p_senha IS NULL
       OR encode(sha256(convert_to(v_sal || p_senha, 'UTF8')), 'hex') <> v_hash THEN
        RAISE EXCEPTION 'senha inválida para o papel %', upper(COALESCE(p_papel, ''))
              USING ERRCODE = '28P01';
    END IF;
END;
$$;

------------------------------------------------------------------------------
-- ZANTO_PEC.PKG_LOTE_ABATE
------------------------------------------------------------------------------

-- Pens of the lot, e.g. '12, 14'.
CREATE FUNCTION pkg_lote_abate.currais(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT string_agg(DISTINCT lc.numero_curral, ', ')
      FROM zanto_pec.lote_abate_curral lc
     WHERE lc.id_lote_abate = p_id_lote_abate;
$$;

-- Producers of the receptions placed in the lot's pens; null when the receptions name none.
CREATE FUNCTION pkg_lote_abate.nome_pecuarista_lote(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT string_agg(DISTINCT e.nome, ', ')
      FROM zanto_pec.lote_abate_curral lc
      JOIN zanto_pec.item_recebimento_gado ir ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
      JOIN zanto_pec.recebimento_gado rg ON rg.id_recebimento_gado = ir.id_recebimento_gado
      JOIN zanto_ven.entidade e ON e.id_entidade = rg.id_entidade_produtor
     WHERE lc.id_lote_abate = p_id_lote_abate;
$$;

-- Owner (producer) of the purchase order; null when the order has no owner.
CREATE FUNCTION pkg_lote_abate.nome_pecuarista(p_id_ordem_compra_gado numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT e.nome
      FROM zanto_pec.ordem_compra_gado oc
      JOIN zanto_ven.entidade e ON e.id_entidade = oc.id_entidade_proprietario
     WHERE oc.id_ordem_compra_gado = p_id_ordem_compra_gado;
$$;

-- Rural properties of the receptions placed in the lot's pens, 'Name - City/UF'.
CREATE FUNCTION pkg_lote_abate.propriedade_rural_lote(p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT string_agg(DISTINCT pr.descricao || COALESCE(' - ' || pr.cidade || COALESCE('/' || pr.uf, ''), ''), ', ')
      FROM zanto_pec.lote_abate_curral lc
      JOIN zanto_pec.item_recebimento_gado ir ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
      JOIN zanto_pec.recebimento_gado rg ON rg.id_recebimento_gado = ir.id_recebimento_gado
      JOIN zanto_pec.propriedade_rural pr ON pr.id_propriedade_rural = rg.id_propriedade_rural
     WHERE lc.id_lote_abate = p_id_lote_abate;
$$;

-- Rural property of the purchase order, 'Name - City/UF'.
CREATE FUNCTION pkg_lote_abate.propriedade_rural(p_id_ordem_compra_gado numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT pr.descricao || COALESCE(' - ' || pr.cidade || COALESCE('/' || pr.uf, ''), '')
      FROM zanto_pec.ordem_compra_gado oc
      JOIN zanto_pec.propriedade_rural pr ON pr.id_propriedade_rural = oc.id_propriedade_rural
     WHERE oc.id_ordem_compra_gado = p_id_ordem_compra_gado;
$$;

------------------------------------------------------------------------------
-- ZANTO_PEC.PKG_ESPECIE_GADO
------------------------------------------------------------------------------

-- Species (genders) of a lot's pen entries, else of a reception's items, else of
-- a purchase order's items, as one text.
CREATE FUNCTION pkg_especie_gado.especie_gado(p_id_ordem_compra_gado numeric,
                                              p_id_recebimento_gado numeric,
                                              p_id_lote_abate numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT CASE
        WHEN p_id_lote_abate IS NOT NULL THEN
            (SELECT string_agg(DISTINCT e.descricao, ', ')
               FROM zanto_pec.lote_abate_curral lc
               JOIN zanto_pec.item_recebimento_gado ir ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
               JOIN zanto_pec.especie_gado e ON e.id_especie_gado = ir.id_especie_gado
              WHERE lc.id_lote_abate = p_id_lote_abate)
        WHEN p_id_recebimento_gado IS NOT NULL THEN
            (SELECT string_agg(DISTINCT e.descricao, ', ')
               FROM zanto_pec.item_recebimento_gado ir
               JOIN zanto_pec.especie_gado e ON e.id_especie_gado = ir.id_especie_gado
              WHERE ir.id_recebimento_gado = p_id_recebimento_gado)
        ELSE
            (SELECT string_agg(DISTINCT e.descricao, ', ')
               FROM zanto_pec.item_ordem_compra_gado io
               JOIN zanto_pec.especie_gado e ON e.id_especie_gado = io.id_especie_gado
              WHERE io.id_ordem_compra_gado = p_id_ordem_compra_gado)
    END;
$$;

------------------------------------------------------------------------------
-- ZANTO_PEC.PKG_HISTORICO_ANOMALIA_DIA
------------------------------------------------------------------------------

-- Downgraded destination (id) of a lot: the destination's downgrade target when
-- a disqualified GTA of the lot, or the given DIA/GTA, carries an anomaly for
-- which the lot's destination disqualifies; null when the lot keeps its destination.
-- A zero or null DIA/GTA argument means "not restricted to that document".
CREATE FUNCTION pkg_historico_anomalia_dia.retorna_proxima_procedencia(p_id_dia numeric,
                                                                     p_id_gta numeric,
                                                                     p_id_lote_abate numeric)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
    SELECT d.id_destino_rebaixado
      FROM zanto_pec.lote_abate l
      JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
     WHERE l.id_lote_abate = p_id_lote_abate
       AND d.id_destino_rebaixado IS NOT NULL
       AND (EXISTS (
                SELECT 1
                  FROM zanto_pec.gta g
                  JOIN zanto_pec.historico_anomalia_gta h ON h.id_gta = g.id_gta
                  JOIN zanto_pec.destino_abate_motivo dm
                    ON dm.id_destino_abate = d.id_destino_abate
                   AND dm.motivo_desclassificacao = h.motivo_desclassificacao
                   AND dm.desclassifica = 1
                 WHERE g.desclassificado = 1
                   AND (COALESCE(p_id_gta, 0) = 0 OR g.id_gta = p_id_gta)
                   AND (COALESCE(p_id_dia, 0) = 0
                        OR g.id_gta = (SELECT x.id_gta FROM zanto_pec.dia x WHERE x.id_dia = p_id_dia))
                   AND (g.id_lote_abate = l.id_lote_abate
                        OR g.id_recebimento_gado IN (
                               SELECT ir.id_recebimento_gado
                                 FROM zanto_pec.lote_abate_curral lc
                                 JOIN zanto_pec.item_recebimento_gado ir
                                   ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
                                WHERE lc.id_lote_abate = l.id_lote_abate)))
            OR (COALESCE(p_id_dia, 0) <> 0 AND EXISTS (
                SELECT 1
                  FROM zanto_pec.dia x
                  JOIN zanto_pec.historico_anomalia_dia h ON h.id_dia = x.id_dia
                  JOIN zanto_pec.destino_abate_motivo dm
                    ON dm.id_destino_abate = d.id_destino_abate
                   AND dm.motivo_desclassificacao = h.motivo_desclassificacao
                   AND dm.desclassifica = 1
                 WHERE x.id_dia = p_id_dia
                   AND x.desclassificado = 1)));
$$;

------------------------------------------------------------------------------
-- ZANTO_VEN.PKG_LAYOUT_EXP
------------------------------------------------------------------------------

-- Records that an export layout was just used for printing.
CREATE FUNCTION pkg_layout_exp.setar_data_utilizacao(p_id_layout_exp numeric)
RETURNS void
LANGUAGE sql
AS $$
    UPDATE zanto_ven.layout_exp
       SET data_utilizacao = localtimestamp(0)
     WHERE id_layout_exp = p_id_layout_exp;
    SELECT;
$$;

------------------------------------------------------------------------------
-- ZANTO_MAT.PKG_INTEGRACAO_LOG
------------------------------------------------------------------------------

-- Writes one integration log row. The date text comes as 'dd/mm/yyyy  hh:mi:ss'
-- (regional separators); a text that does not parse is kept as received and the
-- row gets the database clock. The row belongs to the caller's transaction.
CREATE FUNCTION pkg_integracao_log.inserir_log_ecotrace(p_id_integracao_recurso numeric,
                                                        p_datahora varchar,
                                                        p_identificador varchar,
                                                        p_chave numeric,
                                                        p_situacao varchar,
                                                        p_json_envio text,
                                                        p_json_retorno text,
                                                        p_mensagem_retorno text)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_data_hora timestamp(0);
BEGIN
    BEGIN
        v_data_hora := to_timestamp(regexp_replace(btrim(p_datahora), '[^0-9]+', ' ', 'g'),
                                    'DD MM YYYY HH24 MI SS');
    EXCEPTION WHEN others THEN
        v_data_hora := NULL;
    END;
    INSERT INTO zanto_mat.integracao_log
           (id_integracao_recurso, data_hora, data_hora_texto, identificador, chave,
            situacao, json_envio, json_retorno, mensagem_retorno)
    VALUES (p_id_integracao_recurso, COALESCE(v_data_hora, localtimestamp(0)), left(p_datahora, 40),
            left(p_identificador, 500), p_chave, left(p_situacao, 30),
            p_json_envio, p_json_retorno, p_mensagem_retorno);
END;
$$;

-- A logged text for reading: every \uXXXX escape of the platform's JSON form
-- (blanks and accented letters are sent escaped) becomes its character. A text
-- that cannot be decoded (an escape of a surrogate or of NUL) is returned as is.
CREATE FUNCTION pkg_integracao_log.texto_legivel(p_texto text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v_resto text := p_texto;
    v_saida text := '';
    v_pos   integer;
    v_hex   text;
BEGIN
    IF p_texto IS NULL THEN
        RETURN NULL;
    END IF;
    LOOP
        v_pos := strpos(v_resto, '\u');
        EXIT WHEN v_pos = 0;
        v_hex := substr(v_resto, v_pos + 2, 4);
        IF v_hex ~ '^[0-9A-Fa-f]{4}$' THEN
            v_saida := v_saida || substr(v_resto, 1, v_pos - 1)
                       || chr(('x' || lpad(v_hex, 8, '0'))::bit(32)::integer);
            v_resto := substr(v_resto, v_pos + 6);
        ELSE
            v_saida := v_saida || substr(v_resto, 1, v_pos + 1);
            v_resto := substr(v_resto, v_pos + 2);
        END IF;
    END LOOP;
    RETURN v_saida || v_resto;
EXCEPTION WHEN others THEN
    RETURN p_texto;
END;
$$;

------------------------------------------------------------------------------
-- ZANTO_PEC.PKG_NOTA_FISCAL_PRODUTOR
------------------------------------------------------------------------------

-- Producer invoices of a purchase order as one text: 'number[-series], ...'.
CREATE FUNCTION pkg_nota_fiscal_produtor.concatena_nota_produtor(p_id_ordem_compra_gado numeric)
RETURNS varchar
LANGUAGE sql STABLE
AS $$
    SELECT string_agg(nf.numero_nota_fiscal_produtor || COALESCE('-' || nf.serie, ''), ', '
                      ORDER BY nf.numero_nota_fiscal_produtor, nf.serie)
      FROM zanto_pec.nota_fiscal_produtor nf
     WHERE nf.id_ordem_compra_gado = p_id_ordem_compra_gado;
$$;
