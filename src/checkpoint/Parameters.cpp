// Loading the company and station parameters, showing the screen, and the layout they switch.
#include <chrono>

#include "checkpoint/CheckpointController.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "system/Diagnostico.h"
#include "system/Query.h"

namespace zanto {

namespace {

constexpr int kAlturaComClassificacao = 742;
constexpr int kAlturaSemClassificacao = 664;

// A column as a float, a null column giving 0 (the host reads these with AsFloat/AsInteger).
Value numeroOuZero(const Value& valor, ValueType tipo) {
    if (valor.isNull()) return Value::inteiro(tipo, 0);
    try {
        return tipo == ValueType::Float64 ? Value(valor.toDouble())
                                          : Value::inteiro(tipo, valor.toInt64());
    } catch (const std::exception&) {
        return Value::inteiro(tipo, 0);
    }
}

}  // namespace

CheckpointController::CheckpointController(CheckpointView& v)
    : view(v),
      registroEventos(
          *this,
          [] { return Global_Library ? &Global_Library->DBXConnection : nullptr; },
          [this] { return filaLeituras.ocupada(); },
          [this](long long total, const std::string& erro) {
              linhaEstado.eventosNaoGravados(total, erro);
          }) {
    eventos.aoImprimirEtiqueta = [this](const std::string& e) { linhaEstado.etiquetaImpressa(e); };
    eventos.aoFalharEtiqueta = [this](const std::string& e, const std::string& erro) {
        linhaEstado.etiquetaFalhou(e, erro);
    };
    eventos.aoEntregarPlataforma = [this](long long ms) { linhaEstado.plataformaEntregue(ms); };
    eventos.aoFalharPlataforma = [this](const std::string& erro) {
        linhaEstado.plataformaFalhou(erro);
    };
    eventos.aoRecusarPlataforma = [this](const std::string& texto) {
        linhaEstado.plataformaRecusou(texto);
    };
    eventos.aoNaoEnviarPlataforma = [this](const std::string& motivo) {
        linhaEstado.plataformaNaoEnviada(motivo);
    };
    eventos.aoDesfazerAposEntrega = [this](const std::string& erro) {
        linhaEstado.plataformaDesfeita(erro);
    };
    diario.acompanhar(eventos);
    registroEventos.ligar(eventos);
    linhaEstado.aoMostrar = [this](Indicador i, EstadoIndicador e, const std::string& texto,
                                   const std::string& dica) {
        registroEventos.indicador(i, e, texto, dica);
    };
    filaLeituras.aoTerminar = [this] { registroEventos.gravar(); };
}

CheckpointController::~CheckpointController() {
    if (Global_Library && Global_Library == observado_)
        Global_Library->deixarDeObservarConexao(observadorConexao_);
}

void CheckpointController::observarConexao() {
    // The screen may be created before the host connects: observe the data context it is shown
    // on.
    if (!Global_Library || Global_Library == observado_) return;
    observado_ = Global_Library;
    TGlobal_Library::ObservadorConexao observador;
    observador.aoConectar = [this](const std::string& servidor) {
        linhaEstado.bancoConectado(servidor);
        diario.bancoConectado(servidor);
    };
    observador.aoFalharReconexao = [this](const std::string& erro) {
        linhaEstado.bancoSemConexao(erro);
        diario.bancoSemConexao(erro);
    };
    observadorConexao_ = Global_Library->observarConexao(std::move(observador));
}

void CheckpointController::FormCreate() { vDIAOld.clear(); }

void CheckpointController::CarregarParametros() {
    // 1-2: session company and station; every other field back to its value before loading.
    const Value empresa(EmpresaSessao());
    const Value estacao(NomeEstacao());
    Parametros = TParametros{};
    Parametros.defaultCompany = empresa;
    Parametros.estacao = estacao;
    Parametros.buscaSequenciaRastreabilidade = ValorConfiguracao("BUSCAR_SEQ_RASTREABILIDADE");
    Parametros.tipo_sequencia_abate = ValorConfiguracao("TIPO_SEQUENCIA_ABATE");

    // 3-4: the company's parameter row with its two label layouts. Errors leave what was loaded.
    try {
        Query q(conexaoPrincipal(), R"(
            SELECT P.PONTO_LEITURA_CRACHA_RASTREAB, P.METODO_IDENTIFICA_ANIMAL_ABATE,
                   P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE, P.MODO_DESCLASSIFICACAO_RASTREAB,
                   P.MOTIVO_DESCLASSIFICA_CANALETA, P.UTILIZA_SEQ_ESCALA_ABATE,
                   P.PERMITE_ALTERAR_SEQ_ABATE, P.LIMPA_BRINCO_PRIMEIRO_PONTO,
                   P.OBRIGA_RACA_PRIMEIRO_PONTO, P.INFORMA_GENERO_PRIMEIRO_PONTO,
                   COALESCE(P.TOLERANCIA_MES, 0) AS TOLERANCIA_MES,
                   P.UTILIZA_TOLERANCIA_DESCL_IDADE, P.EXIBIR_QUADRO_PONTO1,
                   P.INFORMAR_VEICULO_PONTO1, P.PONTO_DESCLASS_CRONOLOGIA,
                   COALESCE(P.NAO_ALTERA_CLASSIF_PONTO_ANT, 0) AS NAO_ALTERA_CLASSIF_PONTO_ANT,
                   P.PORTA_IMPRESSAO_PONTO1_COURO, P.ID_LAYOUT_ETIQUETA_COURO,
                   P.IMPRIMIR_ETIQUETA_COURO_P1,
                   L.ATIVO AS LAYOUT_ATIVO, L.NOVO_LAYOUT,
                   LC.ATIVO AS LAYOUT_ATIVO_COURO, LC.NOVO_LAYOUT AS NOVO_LAYOUT_COURO
              FROM zanto_pec.parametros P
              LEFT JOIN zanto_ven.layout_exp L ON P.id_layout_etq_identifica_abate = L.id_layout_exp
              LEFT JOIN zanto_ven.layout_exp LC ON P.id_layout_etiqueta_couro = LC.id_layout_exp
             WHERE P.codigo_empresa = :EMPRESA)");
        q.bind("EMPRESA", Value(empresa.toDouble()));
        ResultSet r = q.abrir();
        if (!r.vazio()) {
            auto& p = Parametros;
            p.pontoLeituraCracha = r.campo("PONTO_LEITURA_CRACHA_RASTREAB");
            p.metodoIdentificaAnimalAbate = r.campo("METODO_IDENTIFICA_ANIMAL_ABATE");
            p.idLayoutEtqIdentificaAbate = r.campo("ID_LAYOUT_ETQ_IDENTIFICA_ABATE");
            p.modoDesclassificacaoRastreab = r.campo("MODO_DESCLASSIFICACAO_RASTREAB");
            p.motivoDesclassificacaoCanaleta = r.campo("MOTIVO_DESCLASSIFICA_CANALETA");
            p.utilizaSeqLoteAutomatica = r.campo("UTILIZA_SEQ_ESCALA_ABATE");
            p.permiteAlterarSeq = r.campo("PERMITE_ALTERAR_SEQ_ABATE");
            p.limpa_brinco_primeiro_ponto = r.campo("LIMPA_BRINCO_PRIMEIRO_PONTO");
            p.obriga_raca_primeiro_ponto = r.campo("OBRIGA_RACA_PRIMEIRO_PONTO");
            p.informa_genero_primeiro_ponto = r.campo("INFORMA_GENERO_PRIMEIRO_PONTO");
            p.tolerancia_mes = r.campo("TOLERANCIA_MES");
            p.utiliza_tolerancia_descl_idade = r.campo("UTILIZA_TOLERANCIA_DESCL_IDADE");
            p.layout_etiqueta_ativo = r.campo("LAYOUT_ATIVO");
            p.exibi_quadro_sequencia_gerada = r.campo("EXIBIR_QUADRO_PONTO1");
            p.informar_veiculo_ponto1 = r.campo("INFORMAR_VEICULO_PONTO1");
            p.ponto_desclass_cronologia = r.campo("PONTO_DESCLASS_CRONOLOGIA");
            p.novo_layout = r.campo("NOVO_LAYOUT");
            p.NaoAlteraClassifPontoAnt = r.campo("NAO_ALTERA_CLASSIF_PONTO_ANT");
            p.portaImpressoraCouro = r.campo("PORTA_IMPRESSAO_PONTO1_COURO").toString();
            p.layout_etiqueta_couro = r.campo("ID_LAYOUT_ETIQUETA_COURO");
            p.imprimir_etiqueta_couro_p1 =
                numeroOuZero(r.campo("IMPRIMIR_ETIQUETA_COURO_P1"), ValueType::Float64);
            p.layout_etiqueta_couro_ativo =
                numeroOuZero(r.campo("LAYOUT_ATIVO_COURO"), ValueType::Int32);
            p.novo_layout_etiqueta_couro =
                numeroOuZero(r.campo("NOVO_LAYOUT_COURO"), ValueType::Int32);
            const Value& layout = p.idLayoutEtqIdentificaAbate;
            Layout_EXP_GRF = layout.isNull() ? 0.0 : layout.toDouble();
        }
    } catch (const std::exception&) {
        // Not shown to the operator: the screen runs with what was loaded.
    }

    // 5: the station's reader type.
    try {
        Query q(conexaoPrincipal(),
                "SELECT TIPO_LEITOR FROM zanto_pcp.parametro_balanca "
                "WHERE ESTACAO = :ESTACAO AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q.bind("ESTACAO", estacao).bind("CODIGO_EMPRESA", Value(empresa.toDouble()));
        ResultSet r = q.abrir();
        if (!r.vazio()) Parametros.tipo_leitor = r.campo("TIPO_LEITOR");
    } catch (const std::exception&) {
    }

    // 6: reason codes of the automatic disqualification items.
    RegistroAbate.anomalias.definirMotivosAutomaticos();
}

void CheckpointController::abrirConsultaPlataforma() {
    Query q(conexaoPrincipal(),
            "select id_integracao_api from zanto_mat.integracao_api where nome = 'ECOTRACE'");
    Q_TestaMetodo = q.abrir();
}

bool CheckpointController::integracaoPlataformaConfigurada() {
    if (!Q_TestaMetodo) abrirConsultaPlataforma();
    return !Q_TestaMetodo->vazio();
}

void CheckpointController::carregarListaRacas() {
    ResultSet racas =
        Query(conexaoPrincipal(), "SELECT ID_RACA, DESCRICAO FROM zanto_pec.raca ORDER BY DESCRICAO")
            .abrir();
    ItensLista itens;
    for (; !racas.eof(); racas.proximo()) {
        itens.chaves.push_back(racas.campo("ID_RACA"));
        itens.textos.push_back(racas.campo("DESCRICAO").toString());
    }
    view.definirItens(Lista::Raca, itens);
}

void CheckpointController::carregarLegendaIdade() {
    std::vector<std::string> linhas;
    try {
        ResultSet r = Query(conexaoPrincipal(),
                            "SELECT CODIGO_IDADE || ' - ' || DESCRICAO AS LEGENDA "
                            "FROM zanto_pec.idade ORDER BY MESES_INICIO")
                          .abrir();
        for (; !r.eof(); r.proximo()) linhas.push_back(r.campo("LEGENDA").toString());
    } catch (const std::exception&) {
        linhas.clear();
    }
    view.definirLegendaIdade(linhas);
}

void CheckpointController::reabrirConsultaGraficos() {
    try {
        Query q(conexaoPrincipal(),
                "SELECT EXG.ID_PACOTE_GRF FROM zanto_ven.layout_exp_grf EXG "
                "JOIN zanto_pcp.pacote_grf GRF ON GRF.id_pacote_grf = EXG.id_pacote_grf "
                "WHERE EXG.ID_LAYOUT_EXP = :ID_LAYOUT_EXP");
        q.bind("ID_LAYOUT_EXP", Value(Layout_EXP_GRF));
        Q_Grf = q.abrir();
    } catch (const std::exception&) {
        view.mostrarBotao(Botao::CarregarGRF, false);
    }
}

void CheckpointController::ExibirQuadroSequencias() {
    const bool exibir = Parametros.exibi_quadro_sequencia_gerada == Value(1);
    view.mostrarQuadroSequencias(exibir);
    if (exibir) AtualizarSequenciasGeradas();
}

void CheckpointController::AtualizarSequenciasGeradas() {
    // The panel is shown by the company's parameter; hidden, nobody reads it.
    if (!(Parametros.exibi_quadro_sequencia_gerada == Value(1))) return;
    Query q(conexaoPrincipal(), R"(
        SELECT R.SEQUENCIA_ABATE, L.SEQUENCIA AS NUMERO_LOTE, R.NUMERO_BRINCO,
               CASE WHEN L.ID_DESTINO_ABATE IS NULL THEN NULL
                    ELSE COALESCE(DC.SIGLA, D.SIGLA) END AS SIGLA,
               R.ID_REGISTRO_ABATE, R.ID_LOTE_ABATE, R.IDADE_MESES,
               I.DESCRICAO AS IDADE_DESCRICAO, R.SEXO
          FROM zanto_pec.registro_abate R
          JOIN zanto_pec.idade I ON I.ID_IDADE = R.ID_IDADE
          JOIN zanto_pec.lote_abate L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
          LEFT JOIN zanto_pec.destino_abate D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
          LEFT JOIN zanto_pec.destino_abate DC ON DC.ID_DESTINO_ABATE = R.PROCEDENCIA_CALHA
         WHERE R.CODIGO_EMPRESA = :CODIGO_EMPRESA
           AND R.DATA_ABATE = CAST(:DATA_ABATE AS timestamp)
         ORDER BY R.ID_REGISTRO_ABATE DESC)");
    q.bind("CODIGO_EMPRESA", Parametros.defaultCompany).bind("DATA_ABATE", Value(dataAbate));
    view.definirSequenciasGeradas(q.abrir());
}

void CheckpointController::FormShow() {
    vCodigoBarraUSB.clear();
    observarConexao();
    {
        Connection& conexao = conexaoPrincipal();
        const ServidorConectado s = servidorConectado(conexao);
        linhaEstado.iniciar(conexao.isOpen(), s.host + ":" + s.porta);
    }
    abrirConsultaPlataforma();
    if (integracaoPlataformaConfigurada()) linhaEstado.plataformaConfigurada();
    dataAbate = DateTime(std::chrono::floor<std::chrono::days>(DataHoraServidor()));
    view.definirTexto(Campo::DataAbate, formatarData(dataAbate, "dd/mm/yyyy"));
    etiquetas.aoMostrarTela();
    CarregarParametros();
    view.mostrarBotao(Botao::Impressora, Parametros.metodoIdentificaAnimalAbate == Value("E") &&
                                             Parametros.pontoLeituraCracha == Value(1));
    carregarListaRacas();
    regras.motivosManuais.CarregarMotivosManuais();

    parametroPeriferico =
        CarregarParametrizacaoPeriferico(Parametros.defaultCompany.toInt(), NomeEstacao());
    // Opens reader 1 when its kind is "S" and reader 2 when its kind is "S" and it is active,
    // unless the station has no serial ports.
    if (abrirLeitores) abrirLeitores(parametroPeriferico);

    regras.motivosManuais.RecarregarMotivosManuais();
    ExibirQuadroSequencias();
    if (Parametros.metodoIdentificaAnimalAbate == Value("C"))
        view.definirTituloCracha("Crachá", "F4");
    else
        view.definirTituloCracha("Etiqueta", "");
    carregarLegendaIdade();

    operacaoTela.atalhoAcionado = atalho::Inicial;
    AcionarAtalho();
    regras.listas.CarregarListaGenero(RegistroAbate.idLoteAbate);
    if (Parametros.utilizaSeqLoteAutomatica == Value(1)) {
        operacaoTela.atalhoAcionado = atalho::F3;
        AcionarAtalho();
    }
    AjustarLayout();
    if (!Q_TestaMetodo) abrirConsultaPlataforma();
    view.ordenarBotoesBarra();
    reabrirConsultaGraficos();
}

void CheckpointController::AjustarLayout() {
    // 1. Gender and stamp row.
    view.definirLayoutGeneroCarimbo(layoutGeneroCarimbo());
    // 2.
    operacaoTela.erroLeituraRFID = false;
    // 3. The RFID area, its set-up button and its lamp, with the second reader.
    const bool rfid = segundoLeitorAtivo();
    view.mostrarRFID(rfid);
    view.mostrarBotao(Botao::LeitorRFID, rfid);
    if (rfid) view.habilitarBotao(Botao::LeitorRFID, true);
    view.mostrarLampada(Lampada::RFID, rfid);
    // 4.
    mostrarLinhaClassificacao();
}

// The typification and quality row, with the screen's height for it.
void CheckpointController::mostrarLinhaClassificacao() {
    const bool classificacao = Parametros.NaoAlteraClassifPontoAnt == Value(1);
    view.mostrarLinhaClassificacao(classificacao,
                                   classificacao ? kAlturaComClassificacao : kAlturaSemClassificacao);
}

}  // namespace zanto
