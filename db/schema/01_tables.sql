-- Tables of the host database.
--
-- Column types follow the Oracle originals so that the library's kind mapping
-- gives the kinds it relies on:
--   numeric(p,s) with s >= 1      -> 64-bit float
--   numeric(1..2,0)               -> 8-bit integer   (flags)
--   numeric(3..4,0)               -> 16-bit integer
--   numeric(5..8,0)               -> 32-bit integer  (counts, sequences, codes read as integers)
--   numeric(>=9,0) / numeric      -> exact decimal   (ids)
--   timestamp(0)                  -> timestamp       (Oracle DATE)
--   varchar(n)                    -> 8-bit text
--   text                          -> CLOB,  bytea -> BLOB

------------------------------------------------------------------------------
-- ZANTO_FIS: companies
------------------------------------------------------------------------------
CREATE TABLE zanto_fis.empresa (
    codigo_empresa      numeric(5,0)  NOT NULL PRIMARY KEY,
    razao_social        varchar(150)  NOT NULL,
    nome_fantasia       varchar(100),
    cgc                 varchar(20),          -- CNPJ as stored, with punctuation
    inscricao_estadual  varchar(20),
    cidade              varchar(60),
    uf                  varchar(2),
    ativo               numeric(1,0)  DEFAULT 1
);

------------------------------------------------------------------------------
-- ZANTO: configuration and list parameters
------------------------------------------------------------------------------
CREATE TABLE zanto.config_zanto (
    id_config_zanto             numeric(1,0) NOT NULL DEFAULT 1 PRIMARY KEY
                                CHECK (id_config_zanto = 1),   -- single-row table
    tipo_sequencia_abate        varchar(1),    -- 'E': slaughter sequence counted per company
    buscar_seq_rastreabilidade  numeric(1,0) NOT NULL DEFAULT 0,  -- read as a truth value
    codigo_pais_empresa         numeric(5,0)   -- 5860: the sequence stands in for the ear tag
);

-- List-parameter rows. Each database session sees only its own rows through
-- the view zanto.clausula_in (the Oracle original is a session-private
-- temporary table); the session set-up clears leftovers of a reused backend id.
-- Unlogged: the rows are per-session scratch, so their commits need not wait
-- for the disk on every ear-tag scan.
CREATE UNLOGGED TABLE zanto.clausula_in_sessao (
    sessao      integer       NOT NULL DEFAULT pg_backend_pid(),
    chave       numeric(10,0) NOT NULL,
    numero      numeric,
    data        timestamp(0),
    caracter    varchar(4000)
);
CREATE INDEX clausula_in_sessao_ix ON zanto.clausula_in_sessao (sessao, chave);

-- Role passwords (salted SHA-256, never the clear text). Readable by its owner only.
CREATE TABLE zanto.senha_papel (
    papel       varchar(63)  NOT NULL PRIMARY KEY,   -- role name, upper case
    sal         varchar(64)  NOT NULL,
    hash        varchar(64)  NOT NULL,               -- hex sha256(sal || password)
    alterado_em timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);

------------------------------------------------------------------------------
-- ZANTO_VEN: entities and export layouts
------------------------------------------------------------------------------
CREATE TABLE zanto_ven.entidade (
    id_entidade         numeric(10,0) NOT NULL PRIMARY KEY,
    nome                varchar(150)  NOT NULL,
    cpf_cnpj            varchar(20),
    rg_inscricao        varchar(20),
    numero_rg           varchar(20),
    rg_orgao_emissor    varchar(20),
    data_nascimento     timestamp(0),
    endereco            varchar(150),
    cidade              varchar(60),
    uf                  varchar(2),
    cep                 varchar(10),
    e_mail              varchar(150),
    ativo               numeric(1,0) DEFAULT 1
);

CREATE TABLE zanto_ven.layout_exp (
    id_layout_exp           numeric(10,0) NOT NULL PRIMARY KEY,
    descricao               varchar(100)  NOT NULL,
    sql                     text,                  -- data query of the label
    ativo                   numeric(1,0)  NOT NULL DEFAULT 1,
    novo_layout             numeric(1,0)  NOT NULL DEFAULT 0,   -- 1: ZPL template layout
    layout_etiqueta         text,                  -- template, 203 dpi
    layout_etiqueta_300dpi  text,                  -- template, 300 dpi
    layout_etiqueta_600dpi  text,                  -- template, 600 dpi
    data_utilizacao         timestamp(0)           -- stamped by pkg_layout_exp.setar_data_utilizacao
);

CREATE TABLE zanto_ven.layout_exp_registro (
    id_layout_exp_registro  numeric(10,0) NOT NULL PRIMARY KEY,
    id_layout_exp           numeric(10,0) NOT NULL
                            REFERENCES zanto_ven.layout_exp ON DELETE CASCADE,
    ordem                   numeric(5,0)  NOT NULL,
    descricao               varchar(100)
);
CREATE INDEX layout_exp_registro_layout_ix ON zanto_ven.layout_exp_registro (id_layout_exp, ordem);

CREATE TABLE zanto_ven.layout_exp_campo (
    id_layout_exp_campo     numeric(10,0) NOT NULL PRIMARY KEY,
    id_layout_exp_registro  numeric(10,0) NOT NULL
                            REFERENCES zanto_ven.layout_exp_registro ON DELETE CASCADE,
    ordem                   numeric(5,0)  NOT NULL,
    tipo                    varchar(1),            -- 'V': column of the data query; else fixed text
    conteudo                varchar(4000),
    tamanho                 numeric(5,0)  NOT NULL,
    formato                 varchar(60),           -- TO_CHAR format model
    nome                    varchar(100)
);
CREATE INDEX layout_exp_campo_registro_ix ON zanto_ven.layout_exp_campo (id_layout_exp_registro, ordem);

------------------------------------------------------------------------------
-- ZANTO_PCP: station peripherals and printer graphics
------------------------------------------------------------------------------
CREATE TABLE zanto_pcp.parametro_balanca (
    estacao                         varchar(50)   NOT NULL,   -- station name, upper case
    codigo_empresa                  numeric(5,0)  NOT NULL REFERENCES zanto_fis.empresa,
    -- scale
    armazena_buffer                 numeric(1,0),
    balanca                         varchar(50),
    porta                           varchar(100),
    sleep                           numeric(6,0),
    caracter_estab                  varchar(10),
    caracter_zerada                 varchar(10),
    mascara_string_peso             varchar(50),
    utiliza_estabilizacao_balanca   numeric(5,0),
    utiliza_estabilizacao_balancao  numeric(5,0),
    tamanho_string                  numeric(5,0),
    numero_decimais                 numeric(5,0),
    inicio_string                   numeric(5,0),
    fim_string                      numeric(5,0),
    posicoes_peso                   numeric(5,0),
    posicoes_estab                  numeric(5,0),
    quantidade_verificacao_peso     numeric(5,0),
    variacao_verificacao_peso       numeric(10,3),
    bits_segundos                   numeric(7,0),
    bits_dados                      numeric(5,0),
    bits_parada                     numeric(3,1),
    paridade                        varchar(20),
    controle_fluxo                  varchar(20),
    -- reader 1 (ear-tag barcode)
    porta_leitor                    varchar(100),
    tipo_leitor                     varchar(1),
    string_inicio_leitor            varchar(20),
    string_fim_leitor               varchar(20),
    bits_segundos_leitor            numeric(7,0),
    bits_dados_leitor               numeric(5,0),
    bits_parada_leitor              numeric(3,1),
    paridade_leitor                 varchar(20),
    controle_fluxo_leitor           varchar(20),
    enviar_feedback_leitor_serial   numeric(5,0),
    -- reader 2 (RFID)
    ativa_leitor_2                  numeric(5,0),
    porta_leitor_2                  varchar(100),
    tipo_leitor_2                   varchar(1),
    string_inicio_leitor_2          varchar(20),
    string_fim_leitor_2             varchar(20),
    bits_segundos_leitor_2          numeric(7,0),
    bits_dados_leitor_2             numeric(5,0),
    bits_parada_leitor_2            numeric(3,1),
    paridade_leitor_2               varchar(20),
    controle_fluxo_leitor_2         varchar(20),
    env_feedback_leitor_serial_2    numeric(5,0),
    -- pH reader
    porta_leitor_ph                 varchar(100),
    tipo_leitor_ph                  varchar(1),
    bits_segundos_leitor_ph         numeric(7,0),
    bits_dados_leitor_ph            numeric(5,0),
    bits_parada_leitor_ph           numeric(3,1),
    paridade_leitor_ph              varchar(20),
    controle_fluxo_leitor_ph        varchar(20),
    utiliza_leitor_ph               numeric(5,0),
    string_inicio_leitor_ph         varchar(20),
    string_fim_leitor_ph            varchar(20),
    tamanho_medicao_ph              numeric(5,0),
    posicao_inicio_medicao_ph       numeric(5,0),
    numero_decimais_medicao_ph      numeric(5,0),
    -- station flags and printing
    usa_spool_impressao_etiqueta    numeric(1,0),
    terminal_sem_porta_serial       numeric(5,0),
    terminal_dif                    numeric(5,0),
    resolucao_impressora_zebra      varchar(1),   -- '1' 203 dpi, '2' 300 dpi, '3' 600 dpi
    PRIMARY KEY (estacao, codigo_empresa)
);

CREATE TABLE zanto_pcp.pacote_grf (
    id_pacote_grf   numeric(10,0) NOT NULL PRIMARY KEY,
    descricao       varchar(100)  NOT NULL
);

CREATE TABLE zanto_pcp.arquivos_grf (
    id_arquivos_grf numeric(10,0) NOT NULL PRIMARY KEY,
    id_pacote_grf   numeric(10,0) NOT NULL REFERENCES zanto_pcp.pacote_grf ON DELETE CASCADE,
    nome_arquivo    varchar(100)  NOT NULL,
    arquivo         text                      -- printer commands (~DG... graphics)
);
CREATE INDEX arquivos_grf_pacote_ix ON zanto_pcp.arquivos_grf (id_pacote_grf);

-- Upload log; kept when the file is removed, so no foreign key.
CREATE TABLE zanto_pcp.arquivos_grf_impressao (
    id_arquivos_grf_impressao   numeric(12,0) NOT NULL PRIMARY KEY,
    id_arquivos_grf             numeric(10,0),
    descricao_pacote            varchar(100),
    nome_arquivo                varchar(100),
    data_impressao              timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
    usuario_impressao           varchar(63),
    estacao_trabalho            varchar(100),
    porta_impressao             varchar(200)
);
CREATE INDEX arquivos_grf_impressao_arq_ix ON zanto_pcp.arquivos_grf_impressao (id_arquivos_grf);

CREATE TABLE zanto_ven.layout_exp_grf (
    id_layout_exp   numeric(10,0) NOT NULL REFERENCES zanto_ven.layout_exp ON DELETE CASCADE,
    id_pacote_grf   numeric(10,0) NOT NULL REFERENCES zanto_pcp.pacote_grf ON DELETE CASCADE,
    PRIMARY KEY (id_layout_exp, id_pacote_grf)
);
CREATE INDEX layout_exp_grf_pacote_ix ON zanto_ven.layout_exp_grf (id_pacote_grf);

------------------------------------------------------------------------------
-- ZANTO_MAT: outside API integrations
------------------------------------------------------------------------------
CREATE TABLE zanto_mat.integracao_api (
    id_integracao_api   numeric(8,0)  NOT NULL PRIMARY KEY,
    nome                varchar(50)   NOT NULL,
    usuario             varchar(150),
    senha               varchar(150),   -- sent to the platform as is; readable by zanto_user only
    url                 varchar(500)
);

CREATE TABLE zanto_mat.integracao_recurso (
    id_integracao_recurso   numeric(8,0)  NOT NULL PRIMARY KEY,
    id_integracao_api       numeric(8,0)  NOT NULL REFERENCES zanto_mat.integracao_api ON DELETE CASCADE,
    nome_recurso            varchar(100)  NOT NULL,
    stored_procedure        varchar(500),   -- endpoint of the resource
    UNIQUE (id_integracao_api, nome_recurso)
);

-- Rows written by pkg_integracao_log.inserir_log_ecotrace.
CREATE TABLE zanto_mat.integracao_log (
    id_integracao_log       numeric(12,0) NOT NULL PRIMARY KEY,
    id_integracao_recurso   numeric(8,0),
    data_hora               timestamp(0)  NOT NULL,
    data_hora_texto         varchar(40),    -- the caller's date text as received
    identificador           varchar(500),
    chave                   numeric(12,0),
    situacao                varchar(30),
    json_envio              text,
    json_retorno            text,
    mensagem_retorno        text,
    usuario                 varchar(63)   NOT NULL DEFAULT session_user
);
CREATE INDEX integracao_log_recurso_ix ON zanto_mat.integracao_log (id_integracao_recurso, data_hora);

------------------------------------------------------------------------------
-- zanto_fro: equipment (reception vehicles and their stamps)
------------------------------------------------------------------------------
CREATE TABLE zanto_fro.equipamento (
    codigo_equipamento  numeric(10,0) NOT NULL PRIMARY KEY,
    descricao           varchar(100)  NOT NULL,
    placa               varchar(10),
    carimbo_recepcao    varchar(30),
    ativo               numeric(1,0) DEFAULT 1
);

------------------------------------------------------------------------------
-- ZANTO_PEC: classification tables
------------------------------------------------------------------------------
CREATE TABLE zanto_pec.motivo_desclassificacao (
    sigla           varchar(20)   NOT NULL PRIMARY KEY,   -- reason code
    descricao       varchar(200)  NOT NULL,
    visib_calha     numeric(1,0)  NOT NULL DEFAULT 0,     -- 1: offered in the manual list
    ativo           numeric(1,0)
);

CREATE TABLE zanto_pec.destino_abate (
    id_destino_abate            numeric(10,0) NOT NULL PRIMARY KEY,
    sigla                       varchar(10)   NOT NULL UNIQUE,
    descricao                   varchar(100)  NOT NULL,
    exigencia_cronologia        numeric(1,0)  NOT NULL DEFAULT 0,
    mes_minino_cronologia       numeric(5,0),
    mes_maximo_cronologia       numeric(5,0),
    motivo_desclass_cronologia  varchar(20)   REFERENCES zanto_pec.motivo_desclassificacao,
    id_destino_rebaixado        numeric(10,0) REFERENCES zanto_pec.destino_abate,  -- destination after a downgrade
    id_destino_mercado          numeric(5,0),   -- market code reported to the platform
    ativo                       numeric(1,0)  DEFAULT 1
);

CREATE TABLE zanto_pec.destino_abate_motivo (
    id_destino_abate        numeric(10,0) NOT NULL REFERENCES zanto_pec.destino_abate ON DELETE CASCADE,
    motivo_desclassificacao varchar(20)   NOT NULL REFERENCES zanto_pec.motivo_desclassificacao,
    desclassifica           numeric(1,0)  NOT NULL DEFAULT 1,
    PRIMARY KEY (id_destino_abate, motivo_desclassificacao)
);
CREATE INDEX destino_abate_motivo_motivo_ix ON zanto_pec.destino_abate_motivo (motivo_desclassificacao);

-- Pseudo ear-tag codes per destination (source of V_SIGLA_IDENT_RASTREABILIDADE).
CREATE TABLE zanto_pec.sigla_ident_rastreabilidade (
    id_sigla_ident_rastreabilidade  numeric(10,0) NOT NULL PRIMARY KEY,
    id_destino_abate                numeric(10,0) NOT NULL REFERENCES zanto_pec.destino_abate ON DELETE CASCADE,
    sigla                           varchar(10)   NOT NULL CHECK (sigla IN ('NR', 'SB', 'SB-EX')),
    identificacao_sigla             varchar(20)   NOT NULL,
    ativo                           numeric(1,0)  NOT NULL DEFAULT 1,
    UNIQUE (id_destino_abate, sigla)
);

CREATE TABLE zanto_pec.idade (
    id_idade        numeric(10,0) NOT NULL PRIMARY KEY,
    codigo_idade    varchar(5)    NOT NULL UNIQUE,   -- code typed by the operator
    descricao       varchar(60)   NOT NULL,
    meses_inicio    numeric(5,0)  NOT NULL,
    meses_fim       numeric(5,0)  NOT NULL,
    CHECK (meses_inicio <= meses_fim)
);
CREATE INDEX idade_meses_ix ON zanto_pec.idade (meses_inicio, meses_fim);

CREATE TABLE zanto_pec.linha_abate (
    id_linha_abate  numeric(10,0) NOT NULL PRIMARY KEY,
    descricao       varchar(60)   NOT NULL,
    padrao          numeric(1,0)  NOT NULL DEFAULT 0
);

CREATE TABLE zanto_pec.raca (
    id_raca         numeric(10,0) NOT NULL PRIMARY KEY,
    codigo_raca     numeric(5,0)  NOT NULL UNIQUE,   -- code of the scanned "R" command
    descricao       varchar(60)   NOT NULL,
    id_linha_abate  numeric(10,0) REFERENCES zanto_pec.linha_abate,
    ativo           numeric(1,0)  DEFAULT 1
);

CREATE TABLE zanto_pec.tipificacao_carcaca (
    id_tipificacao_carcaca  numeric(10,0) NOT NULL PRIMARY KEY,
    descricao               varchar(60)   NOT NULL,
    ativo                   numeric(1,0)  NOT NULL DEFAULT 1
);

CREATE TABLE zanto_pec.qualidade_carcaca (
    id_qualidade_carcaca    numeric(10,0) NOT NULL PRIMARY KEY,
    descricao               varchar(60)   NOT NULL,
    ativo                   numeric(1,0)  DEFAULT 1
);

CREATE TABLE zanto_pec.genero (
    id_genero   numeric(10,0) NOT NULL PRIMARY KEY,
    descricao   varchar(60)   NOT NULL
);

CREATE TABLE zanto_pec.especie_gado (
    id_especie_gado numeric(10,0) NOT NULL PRIMARY KEY,
    descricao       varchar(60)   NOT NULL,
    sexo            varchar(1),          -- 'M' or 'F'
    id_genero       numeric(10,0) REFERENCES zanto_pec.genero,
    sigla_ecotrace  varchar(20),         -- animal type reported to the platform
    ativo           numeric(1,0)  NOT NULL DEFAULT 1
);
CREATE INDEX especie_gado_genero_ix ON zanto_pec.especie_gado (id_genero);

CREATE TABLE zanto_pec.genero_idade (
    id_genero   numeric(10,0) NOT NULL REFERENCES zanto_pec.genero ON DELETE CASCADE,
    id_idade    numeric(10,0) NOT NULL REFERENCES zanto_pec.idade ON DELETE CASCADE,
    PRIMARY KEY (id_genero, id_idade)
);
CREATE INDEX genero_idade_idade_ix ON zanto_pec.genero_idade (id_idade);

CREATE TABLE zanto_pec.classificacao_pesagem (
    id_classificacao_pesagem    numeric(10,0) NOT NULL PRIMARY KEY,
    codigo_empresa              numeric(5,0)  NOT NULL REFERENCES zanto_fis.empresa,
    id_especie_gado             numeric(10,0) NOT NULL REFERENCES zanto_pec.especie_gado,
    descricao                   varchar(60),
    peso_inicial                numeric(10,3),
    peso_final                  numeric(10,3)
);
CREATE INDEX classificacao_pesagem_ix ON zanto_pec.classificacao_pesagem (codigo_empresa, id_especie_gado);

------------------------------------------------------------------------------
-- ZANTO_PEC: company parameters
------------------------------------------------------------------------------
CREATE TABLE zanto_pec.parametros (
    codigo_empresa                  numeric(5,0)  NOT NULL PRIMARY KEY REFERENCES zanto_fis.empresa,
    ponto_leitura_cracha_rastreab   numeric(1,0),   -- 1 badge read here, 2 at checkpoint #2
    metodo_identifica_animal_abate  varchar(1),     -- 'C' badge, 'E' label printed here
    id_layout_etq_identifica_abate  numeric(10,0) REFERENCES zanto_ven.layout_exp,
    modo_desclassificacao_rastreab  numeric(1,0),   -- 2: automatic comparison with the DIA
    motivo_desclassifica_canaleta   varchar(100),
    utiliza_seq_escala_abate        numeric(1,0),
    permite_alterar_seq_abate       numeric(1,0),
    limpa_brinco_primeiro_ponto     numeric(1,0),
    obriga_raca_primeiro_ponto      numeric(1,0),
    informa_genero_primeiro_ponto   numeric(1,0),
    tolerancia_mes                  numeric(5,0),
    utiliza_tolerancia_descl_idade  numeric(1,0),
    exibir_quadro_ponto1            numeric(1,0),
    informar_veiculo_ponto1         numeric(1,0),
    ponto_desclass_cronologia       varchar(3),     -- 'CAL': chronology applied here
    nao_altera_classif_ponto_ant    numeric(1,0),
    porta_impressao_ponto1_couro    varchar(200),
    id_layout_etiqueta_couro        numeric(10,0) REFERENCES zanto_ven.layout_exp,
    imprimir_etiqueta_couro_p1      numeric(1,0),
    cadastrar_gta_lote_abate        numeric(1,0),   -- 1: the GTA names its lot
    abate_genero_nao_negociado      numeric(1,0)    -- 1: every species may be chosen
);

------------------------------------------------------------------------------
-- ZANTO_PEC: purchase, reception and lots
------------------------------------------------------------------------------
CREATE TABLE zanto_pec.propriedade_rural (
    id_propriedade_rural    numeric(10,0) NOT NULL PRIMARY KEY,
    id_entidade             numeric(10,0) REFERENCES zanto_ven.entidade,   -- owner
    descricao               varchar(150)  NOT NULL,
    cnpj_propriedade        varchar(20),
    inscricao_produtor      varchar(20),
    numero_car              varchar(60),
    incra                   varchar(20),
    nirf                    varchar(20),
    endereco                varchar(150),
    cidade                  varchar(60),
    uf                      varchar(2),
    cep                     varchar(10)
);
CREATE INDEX propriedade_rural_entidade_ix ON zanto_pec.propriedade_rural (id_entidade);

CREATE TABLE zanto_pec.ordem_compra_gado (
    id_ordem_compra_gado        numeric(10,0) NOT NULL PRIMARY KEY,
    codigo_empresa              numeric(5,0)  NOT NULL REFERENCES zanto_fis.empresa,
    data_ordem                  timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
    data_abate                  timestamp(0),
    id_entidade_proprietario    numeric(10,0) REFERENCES zanto_ven.entidade,   -- owner (producer)
    id_entidade_acessor         numeric(10,0) REFERENCES zanto_ven.entidade,   -- purchasing agent
    id_propriedade_rural        numeric(10,0) REFERENCES zanto_pec.propriedade_rural,
    imprimir_etiqueta_couro     numeric(1,0),
    numero_ordem_producao       varchar(20),
    numero_monitoramento_tac    varchar(50),
    quantidade_cabecas          numeric(5,0)
);
CREATE INDEX ordem_compra_gado_abate_ix ON zanto_pec.ordem_compra_gado (data_abate, codigo_empresa);
CREATE INDEX ordem_compra_gado_empresa_ix ON zanto_pec.ordem_compra_gado (codigo_empresa);
CREATE INDEX ordem_compra_gado_prop_ix ON zanto_pec.ordem_compra_gado (id_entidade_proprietario);
CREATE INDEX ordem_compra_gado_acessor_ix ON zanto_pec.ordem_compra_gado (id_entidade_acessor);
CREATE INDEX ordem_compra_gado_propriedade_ix ON zanto_pec.ordem_compra_gado (id_propriedade_rural);

CREATE TABLE zanto_pec.item_ordem_compra_gado (
    id_item_ordem_compra_gado   numeric(10,0) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado        numeric(10,0) NOT NULL REFERENCES zanto_pec.ordem_compra_gado ON DELETE CASCADE,
    id_especie_gado             numeric(10,0) NOT NULL REFERENCES zanto_pec.especie_gado,
    quantidade                  numeric(5,0)  NOT NULL,
    valor_unitario              numeric(12,2)
);
CREATE INDEX item_ordem_compra_gado_ordem_ix ON zanto_pec.item_ordem_compra_gado (id_ordem_compra_gado);
CREATE INDEX item_ordem_compra_gado_especie_ix ON zanto_pec.item_ordem_compra_gado (id_especie_gado);

-- Producer invoices of a purchase order.
CREATE TABLE zanto_pec.nota_fiscal_produtor (
    id_nota_fiscal_produtor     numeric(10,0) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado        numeric(10,0) NOT NULL REFERENCES zanto_pec.ordem_compra_gado ON DELETE CASCADE,
    numero_nota_fiscal_produtor varchar(20)   NOT NULL,
    serie                       varchar(5),
    chave_acesso                varchar(44),
    data_emissao                timestamp(0)
);
CREATE INDEX nota_fiscal_produtor_ordem_ix ON zanto_pec.nota_fiscal_produtor (id_ordem_compra_gado);

CREATE TABLE zanto_pec.recebimento_gado (
    id_recebimento_gado     numeric(10,0) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado    numeric(10,0) NOT NULL REFERENCES zanto_pec.ordem_compra_gado,
    codigo_empresa          numeric(5,0)  NOT NULL REFERENCES zanto_fis.empresa,
    data_recebimento        timestamp(0)  NOT NULL,
    equipamento_codigo      numeric(10,0) REFERENCES zanto_fro.equipamento,   -- vehicle (stamp)
    id_entidade_produtor    numeric(10,0) REFERENCES zanto_ven.entidade,
    id_propriedade_rural    numeric(10,0) REFERENCES zanto_pec.propriedade_rural
);
CREATE INDEX recebimento_gado_ordem_ix ON zanto_pec.recebimento_gado (id_ordem_compra_gado);
CREATE INDEX recebimento_gado_equip_ix ON zanto_pec.recebimento_gado (equipamento_codigo);
CREATE INDEX recebimento_gado_produtor_ix ON zanto_pec.recebimento_gado (id_entidade_produtor);
CREATE INDEX recebimento_gado_propriedade_ix ON zanto_pec.recebimento_gado (id_propriedade_rural);

CREATE TABLE zanto_pec.item_recebimento_gado (
    id_item_recebimento_gado    numeric(10,0) NOT NULL PRIMARY KEY,
    id_recebimento_gado         numeric(10,0) NOT NULL REFERENCES zanto_pec.recebimento_gado ON DELETE CASCADE,
    id_item_ordem_compra_gado   numeric(10,0) REFERENCES zanto_pec.item_ordem_compra_gado,
    id_especie_gado             numeric(10,0) NOT NULL REFERENCES zanto_pec.especie_gado,
    quantidade                  numeric(5,0)  NOT NULL
);
CREATE INDEX item_recebimento_gado_receb_ix ON zanto_pec.item_recebimento_gado (id_recebimento_gado);
CREATE INDEX item_recebimento_gado_item_ix ON zanto_pec.item_recebimento_gado (id_item_ordem_compra_gado);
CREATE INDEX item_recebimento_gado_especie_ix ON zanto_pec.item_recebimento_gado (id_especie_gado);

CREATE TABLE zanto_pec.lote_abate (
    id_lote_abate           numeric(10,0) NOT NULL PRIMARY KEY,
    id_ordem_compra_gado    numeric(10,0) NOT NULL REFERENCES zanto_pec.ordem_compra_gado,
    numero_lote             numeric(8,0)  NOT NULL,
    data                    timestamp(0)  NOT NULL,   -- slaughter date of the lot
    sequencia               numeric(5,0)  NOT NULL,   -- position in the day's schedule
    id_destino_abate        numeric(10,0) REFERENCES zanto_pec.destino_abate,
    rastreado               numeric(1,0)  NOT NULL DEFAULT 0,
    id_lote_ecotrace        varchar(50)
);
CREATE INDEX lote_abate_data_ix ON zanto_pec.lote_abate (data, sequencia);
CREATE INDEX lote_abate_ordem_ix ON zanto_pec.lote_abate (id_ordem_compra_gado);
CREATE INDEX lote_abate_destino_ix ON zanto_pec.lote_abate (id_destino_abate);

-- Pen entries of a lot: received items placed in pens.
CREATE TABLE zanto_pec.lote_abate_curral (
    id_lote_abate_curral        numeric(10,0) NOT NULL PRIMARY KEY,
    id_lote_abate               numeric(10,0) NOT NULL REFERENCES zanto_pec.lote_abate ON DELETE CASCADE,
    id_item_recebimento_gado    numeric(10,0) NOT NULL REFERENCES zanto_pec.item_recebimento_gado,
    numero_curral               varchar(10)   NOT NULL,
    quantidade                  numeric(5,0)  NOT NULL
);
CREATE INDEX lote_abate_curral_lote_ix ON zanto_pec.lote_abate_curral (id_lote_abate);
CREATE INDEX lote_abate_curral_item_ix ON zanto_pec.lote_abate_curral (id_item_recebimento_gado);

------------------------------------------------------------------------------
-- ZANTO_PEC: traceability documents (GTA, DIA) and their histories
------------------------------------------------------------------------------
CREATE TABLE zanto_pec.gta (
    id_gta              numeric(12,0) NOT NULL PRIMARY KEY,
    numero_gta          varchar(20)   NOT NULL,
    serie               varchar(5),
    uf                  varchar(2),
    data_emissao        timestamp(0),
    id_recebimento_gado numeric(10,0) REFERENCES zanto_pec.recebimento_gado,
    id_lote_abate       numeric(10,0) REFERENCES zanto_pec.lote_abate,
    desclassificado     numeric(1,0)  NOT NULL DEFAULT 0,
    faixa1_m numeric(5,0), faixa1_f numeric(5,0),
    faixa2_m numeric(5,0), faixa2_f numeric(5,0),
    faixa3_m numeric(5,0), faixa3_f numeric(5,0),
    faixa4_m numeric(5,0), faixa4_f numeric(5,0),
    faixa5_m numeric(5,0), faixa5_f numeric(5,0)
);
CREATE INDEX gta_numero_ix ON zanto_pec.gta (numero_gta);
CREATE INDEX gta_recebimento_ix ON zanto_pec.gta (id_recebimento_gado);
CREATE INDEX gta_lote_ix ON zanto_pec.gta (id_lote_abate);

CREATE TABLE zanto_pec.dia (
    id_dia              numeric(12,0) NOT NULL PRIMARY KEY,
    numero_dia          varchar(20)   NOT NULL,
    id_gta              numeric(12,0) REFERENCES zanto_pec.gta,
    sexo                varchar(1),
    idade_meses         numeric(5,0),
    data_nascimento     timestamp(0),
    id_raca             numeric(10,0) REFERENCES zanto_pec.raca,
    desclassificado     numeric(1,0)  NOT NULL DEFAULT 0
);
-- Short-number and lookup indexes: see 04_indexes.sql
CREATE INDEX dia_gta_ix ON zanto_pec.dia (id_gta);
CREATE INDEX dia_raca_ix ON zanto_pec.dia (id_raca);

CREATE TABLE zanto_pec.historico_anomalia_gta (
    id_historico_anomalia_gta   numeric(12,0) NOT NULL PRIMARY KEY,
    id_gta                      numeric(12,0) NOT NULL REFERENCES zanto_pec.gta ON DELETE CASCADE,
    motivo_desclassificacao     varchar(20)   NOT NULL REFERENCES zanto_pec.motivo_desclassificacao,
    resultado_classificacao     varchar(2),
    ponto_controle              varchar(3),
    data_registro               timestamp(0)  NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX historico_anomalia_gta_gta_ix ON zanto_pec.historico_anomalia_gta (id_gta);
CREATE INDEX historico_anomalia_gta_motivo_ix ON zanto_pec.historico_anomalia_gta (motivo_desclassificacao);

CREATE TABLE zanto_pec.historico_anomalia_dia (
    id_historico_anomalia_dia   numeric(12,0) NOT NULL PRIMARY KEY,
    id_dia                      numeric(12,0) NOT NULL REFERENCES zanto_pec.dia ON DELETE CASCADE,
    motivo_desclassificacao     varchar(20)   NOT NULL REFERENCES zanto_pec.motivo_desclassificacao,
    resultado_classificacao     varchar(2),
    ponto_controle              varchar(3),
    data_registro               timestamp(0)  NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX historico_anomalia_dia_dia_ix ON zanto_pec.historico_anomalia_dia (id_dia);
CREATE INDEX historico_anomalia_dia_motivo_ix ON zanto_pec.historico_anomalia_dia (motivo_desclassificacao);

-- Record made at the pen checkpoint before slaughter.
CREATE TABLE zanto_pec.registro_curral (
    id_registro_curral  numeric(12,0) NOT NULL PRIMARY KEY,
    id_lote_abate       numeric(10,0) NOT NULL REFERENCES zanto_pec.lote_abate ON DELETE CASCADE,
    id_dia              numeric(12,0) NOT NULL REFERENCES zanto_pec.dia ON DELETE CASCADE,
    sexo                varchar(1),
    id_idade            numeric(10,0) REFERENCES zanto_pec.idade,
    id_raca             numeric(10,0) REFERENCES zanto_pec.raca,
    data_registro       timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
    codigo_empresa      numeric(5,0)  REFERENCES zanto_fis.empresa
);
CREATE INDEX registro_curral_lote_dia_ix ON zanto_pec.registro_curral (id_lote_abate, id_dia);
CREATE INDEX registro_curral_dia_ix ON zanto_pec.registro_curral (id_dia);
CREATE INDEX registro_curral_idade_ix ON zanto_pec.registro_curral (id_idade);
CREATE INDEX registro_curral_raca_ix ON zanto_pec.registro_curral (id_raca);

------------------------------------------------------------------------------
-- ZANTO_PEC: slaughter registration
------------------------------------------------------------------------------
CREATE TABLE zanto_pec.registro_abate (
    id_registro_abate       numeric(12,0) NOT NULL PRIMARY KEY,
    data_abate              timestamp(0)  NOT NULL,
    codigo_empresa          numeric(5,0)  NOT NULL REFERENCES zanto_fis.empresa,
    cracha                  varchar(30),
    numero_brinco           varchar(30)   NOT NULL,
    id_dia                  numeric(12,0) REFERENCES zanto_pec.dia,
    id_lote_abate           numeric(10,0) NOT NULL REFERENCES zanto_pec.lote_abate,
    sequencia_abate         numeric(6,0)  NOT NULL,
    sexo                    varchar(1),
    id_idade                numeric(10,0) REFERENCES zanto_pec.idade,
    idade_meses             numeric(5,0),
    id_raca                 numeric(10,0) REFERENCES zanto_pec.raca,
    resultado_classificacao varchar(2)    NOT NULL,   -- 'EX', 'NE' or 'NR'
    manual                  numeric(1,0),             -- 1: ear tag typed
    id_linha_abate          numeric(10,0) REFERENCES zanto_pec.linha_abate,
    id_especie              numeric(10,0) REFERENCES zanto_pec.especie_gado,
    id_recebimento_gado     numeric(10,0) REFERENCES zanto_pec.recebimento_gado,
    tag_rfid                varchar(15),
    id_tipificacao          numeric(10,0) REFERENCES zanto_pec.tipificacao_carcaca,
    id_qualidade            numeric(10,0) REFERENCES zanto_pec.qualidade_carcaca,
    procedencia_calha       numeric(10,0) REFERENCES zanto_pec.destino_abate,  -- destination set on the line
    data_registro           timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
    usuario                 varchar(63)   NOT NULL DEFAULT session_user
);

-- Disqualification history of a registration; removed together with it.
CREATE TABLE zanto_pec.historico_anomalia (
    id_historico_anomalia   numeric(12,0) NOT NULL PRIMARY KEY,
    id_registro_abate       numeric(12,0) NOT NULL
                            REFERENCES zanto_pec.registro_abate ON DELETE CASCADE,
    resultado_classificacao varchar(2),
    motivo_desclassificacao varchar(20)   NOT NULL REFERENCES zanto_pec.motivo_desclassificacao,
    ponto_controle          varchar(3)    NOT NULL DEFAULT 'CAL',   -- 'CAL' here, 'CUR' pre-slaughter
    data_registro           timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
    CONSTRAINT historico_anomalia_uk UNIQUE (id_registro_abate, motivo_desclassificacao, ponto_controle)
);
CREATE INDEX historico_anomalia_motivo_ix ON zanto_pec.historico_anomalia (motivo_desclassificacao);

-- Carcass weighings (source of the platform's weight and classification data).
CREATE TABLE zanto_pec.carcaca_pesagem (
    id_carcaca_pesagem      numeric(12,0) NOT NULL PRIMARY KEY,
    id_registro_abate       numeric(12,0) NOT NULL REFERENCES zanto_pec.registro_abate,
    carcaca                 numeric(1,0)  NOT NULL,   -- side (banda) 1 or 2
    peso                    numeric(10,3) NOT NULL,
    data_pesagem            timestamp(0)  NOT NULL DEFAULT localtimestamp(0),
    id_acabamento           numeric(5,0),
    id_conformacao          numeric(5,0),
    id_contusao             numeric(5,0),
    id_maturidade           numeric(5,0),
    id_status_integracao    numeric(5,0),
    codigo_barra_ind        varchar(60),
    UNIQUE (id_registro_abate, carcaca)
);

-- Barcodes issued by the traceability platform per carcass weighing.
CREATE TABLE zanto_pec.carcaca_pesagem_ecotrace (
    id_carcaca_pesagem_ecotrace numeric(12,0) NOT NULL PRIMARY KEY,
    id_carcaca_pesagem          numeric(12,0) NOT NULL,
    data_abate                  timestamp(0),
    codigo_barra                varchar(100),
    sequencial                  numeric(6,0),
    numero_lote_abate           varchar(50),
    tipo_selo                   varchar(30),
    peso_vivo                   numeric(10,3),
    peso_carcaca                numeric(10,3),
    peso_pagadoria              numeric(10,3),
    numero_lado                 numeric(1,0),
    data_registro               timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX carcaca_pesagem_ecotrace_pes_ix ON zanto_pec.carcaca_pesagem_ecotrace (id_carcaca_pesagem);
