// The company and station parameters, the layout they switch and what else the screen loads when
// it is shown.
#include "checkpoint/ParametrosEstacao.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "system/Query.h"

namespace zanto {

namespace {

// Window heights sent along with the classification row's visibility: showing the row adds 78 to
// the height, so a change to the row's size has to be matched here.
constexpr int kAlturaComClassificacao = 742;
constexpr int kAlturaSemClassificacao = 664;

// A column as a float, a null column giving 0 (the host reads these with AsFloat/AsInteger).
Value numeroOuZero(const Value& valor, ValueType tipo) {
    // The zero carries the requested type, so a field filled through here has one numeric type
    // whether or not the column was null.
    if (valor.isNull()) return Value::inteiro(tipo, 0);
    try {
        return tipo == ValueType::Float64 ? Value(valor.toDouble())
                                          : Value::inteiro(tipo, valor.toInt64());
    } catch (const std::exception&) {
        // Text that cannot be read as a number also ends as 0, so one bad column does not abort
        // the assignments that follow it in CarregarParametros.
        return Value::inteiro(tipo, 0);
    }
}

}  // namespace

// Has to run before AjustarLayout, ExibirQuadroSequencias and reabrirConsultaGraficos, which take
// their decisions from the fields and the layout id set here. The two queries are guarded
// separately, so a failure in the first still lets the reader type load.
void ParametrosEstacao::CarregarParametros() {
    // 1-2: session company and station; every other field back to its value before loading.
    const Value empresa(EmpresaSessao());
    const Value estacao(NomeEstacao());
    // The whole struct is replaced, so company and station are assigned after it; set earlier,
    // they would be wiped. This also stops values of a previous load surviving when a query below
    // finds no row.
    tela.Parametros = TParametros{};
    tela.Parametros.defaultCompany = empresa;
    tela.Parametros.estacao = estacao;
    tela.Parametros.buscaSequenciaRastreabilidade = ValorConfiguracao("BUSCAR_SEQ_RASTREABILIDADE");
    tela.Parametros.tipo_sequencia_abate = ValorConfiguracao("TIPO_SEQUENCIA_ABATE");

    // 3-4: the company's parameter row with its two label layouts. Errors leave what was loaded.
    try {
        // Both layout joins are LEFT so that a company without label layouts still gets its row,
        // with the layout columns null. The same table is joined twice, L for the identification
        // label and LC for the leather one, hence the renamed columns. The two COALESCE columns
        // arrive as 0 instead of null.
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
        // Without a row for the company the fields keep the defaults of TParametros.
        if (!r.vazio()) {
            auto& p = tela.Parametros;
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
            // These three leather label fields go through numeroOuZero, so a missing LC row reads
            // as 0, while the identification label's LAYOUT_ATIVO and NOVO_LAYOUT above are stored
            // as they come, null included.
            p.imprimir_etiqueta_couro_p1 =
                numeroOuZero(r.campo("IMPRIMIR_ETIQUETA_COURO_P1"), ValueType::Float64);
            p.layout_etiqueta_couro_ativo =
                numeroOuZero(r.campo("LAYOUT_ATIVO_COURO"), ValueType::Int32);
            p.novo_layout_etiqueta_couro =
                numeroOuZero(r.campo("NOVO_LAYOUT_COURO"), ValueType::Int32);
            const Value& layout = p.idLayoutEtqIdentificaAbate;
            // Written through the reference received in the constructor, so the owner of the
            // variable sees the new layout at once. No layout becomes 0.0, the value
            // reabrirConsultaGraficos then binds.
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
        // The reader type is looked up by station and company together, so the same station name
        // under another company does not match.
        q.bind("ESTACAO", estacao).bind("CODIGO_EMPRESA", Value(empresa.toDouble()));
        ResultSet r = q.abrir();
        if (!r.vazio()) tela.Parametros.tipo_leitor = r.campo("TIPO_LEITOR");
    } catch (const std::exception&) {
    }

    // 6: reason codes of the automatic disqualification items.
    tela.RegistroAbate.anomalias.definirMotivosAutomaticos();
}

// Errors are not caught here and reach the caller. Calling it again replaces the held result,
// which is how a changed configuration gets noticed.
void ParametrosEstacao::abrirConsultaPlataforma() {
    Query q(conexaoPrincipal(),
            "select id_integracao_api from zanto_mat.integracao_api where nome = 'ECOTRACE'");
    Q_TestaMetodo = q.abrir();
}

// Opens the query on first use and afterwards answers from the held result, until
// fecharConsultaPlataforma drops it. Only the presence of a row counts; the id itself is not read.
bool ParametrosEstacao::integracaoPlataformaConfigurada() {
    if (!Q_TestaMetodo) abrirConsultaPlataforma();
    return !Q_TestaMetodo->vazio();
}

// Unlike the age legend, a query failure here passes to the caller before the view is touched, so
// the list on screen stays as it was.
void ParametrosEstacao::carregarListaRacas() {
    ResultSet racas = Query(conexaoPrincipal(),
                            "SELECT ID_RACA, DESCRICAO FROM zanto_pec.raca ORDER BY DESCRICAO")
                          .abrir();
    ItensLista itens;
    for (; !racas.eof(); racas.proximo()) {
        // Key and text are pushed in the same pass, which keeps both vectors the same length and
        // position i of one describing position i of the other.
        itens.chaves.push_back(racas.campo("ID_RACA"));
        itens.textos.push_back(racas.campo("DESCRICAO").toString());
    }
    view.definirItens(Lista::Raca, itens);
}

// Each line joins code and description, so code 3 with description X reads "3 - X". Lines follow
// the starting month of the age range, not the code.
void ParametrosEstacao::carregarLegendaIdade() {
    std::vector<std::string> linhas;
    try {
        ResultSet r = Query(conexaoPrincipal(),
                            "SELECT CODIGO_IDADE || ' - ' || DESCRICAO AS LEGENDA "
                            "FROM zanto_pec.idade ORDER BY MESES_INICIO")
                          .abrir();
        for (; !r.eof(); r.proximo()) linhas.push_back(r.campo("LEGENDA").toString());
    } catch (const std::exception&) {
        // A failure halfway through reading would leave a partial legend; clearing it makes the
        // view receive an empty one instead.
        linhas.clear();
    }
    view.definirLegendaIdade(linhas);
}

// Uses the layout id held at the moment of the call, so it must be called again after
// CarregarParametros changes it. A failure hides the graphics button rather than raising an error;
// success leaves the button's visibility alone.
void ParametrosEstacao::reabrirConsultaGraficos() {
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

void ParametrosEstacao::ExibirQuadroSequencias() {
    // Just the value 1 shows the panel. Visibility is set first and the rows are queried only when
    // there is a panel to fill.
    const bool exibir = tela.Parametros.exibi_quadro_sequencia_gerada == Value(1);
    view.mostrarQuadroSequencias(exibir);
    if (exibir) AtualizarSequenciasGeradas();
}

// Also callable by itself to refresh the panel, which is why it repeats the test made in
// ExibirQuadroSequencias: a hidden panel costs no query. Query errors pass to the caller.
void ParametrosEstacao::AtualizarSequenciasGeradas() {
    // The panel is shown by the company's parameter; hidden, nobody reads it.
    if (!(tela.Parametros.exibi_quadro_sequencia_gerada == Value(1))) return;
    // SIGLA is null when the lot has no destination, even if the record has one. Otherwise the
    // record's own destination wins over the lot's: lot A with record B gives B, and lot A with no
    // record destination gives A. Inner joins leave out records without a matching age or lot, and
    // the highest record id comes first.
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
    q.bind("CODIGO_EMPRESA", tela.Parametros.defaultCompany)
        .bind("DATA_ABATE", Value(tela.dataAbate));
    view.definirSequenciasGeradas(q.abrir());
}

// Reads the loaded parameters and changes none of them, so it can be repeated whenever they
// change.
void ParametrosEstacao::AjustarLayout() {
    // 1. Gender and stamp row.
    view.definirLayoutGeneroCarimbo(layoutGeneroCarimbo());
    // 2.
    tela.operacaoTela.erroLeituraRFID = false;
    // 3. The RFID area, its set-up button and its lamp, with the second reader.
    const bool rfid = tela.segundoLeitorAtivo();
    // Area, button and lamp follow one flag read once, so they cannot end up disagreeing. The
    // button is enabled only when shown.
    view.mostrarRFID(rfid);
    view.mostrarBotao(Botao::LeitorRFID, rfid);
    if (rfid) view.habilitarBotao(Botao::LeitorRFID, true);
    view.mostrarLampada(Lampada::RFID, rfid);
    // 4.
    mostrarLinhaClassificacao();
}

void ParametrosEstacao::mostrarLinhaClassificacao() {
    const bool classificacao = linhaClassificacaoVisivel();
    // Visibility and height travel in one call because the height is only right for that
    // visibility.
    view.mostrarLinhaClassificacao(
        classificacao, classificacao ? kAlturaComClassificacao : kAlturaSemClassificacao);
}

// Once the first test passes, at least one parameter is 1. Gender 1 with stamp 0 gives SoGenero,
// both 1 gives Ambos, and gender 0 with stamp 1 gives SoCarimbo.
LayoutGeneroCarimbo ParametrosEstacao::layoutGeneroCarimbo() const {
    const Value& carimbo = tela.Parametros.informar_veiculo_ponto1;
    const Value& genero = tela.Parametros.informa_genero_primeiro_ponto;
    if (!(carimbo == Value(1)) && !(genero == Value(1))) return LayoutGeneroCarimbo::Oculto;
    // Compared with 0 and not with 1, so another value counts as on here: gender 2 with stamp 1
    // gives Ambos.
    if (!(genero == Value(0)))
        return carimbo == Value(0) ? LayoutGeneroCarimbo::SoGenero : LayoutGeneroCarimbo::Ambos;
    return LayoutGeneroCarimbo::SoCarimbo;
}

// Derived from layoutGeneroCarimbo, like areaCarimboVisivel, so both answers match the row as
// AjustarLayout draws it; Ambos makes both true.
bool ParametrosEstacao::areaGeneroVisivel() const {
    const LayoutGeneroCarimbo layout = layoutGeneroCarimbo();
    return layout == LayoutGeneroCarimbo::SoGenero || layout == LayoutGeneroCarimbo::Ambos;
}

bool ParametrosEstacao::areaCarimboVisivel() const {
    const LayoutGeneroCarimbo layout = layoutGeneroCarimbo();
    return layout == LayoutGeneroCarimbo::SoCarimbo || layout == LayoutGeneroCarimbo::Ambos;
}

bool ParametrosEstacao::linhaClassificacaoVisivel() const {
    // A null column shows as hidden, since the parameter query already turned it into 0.
    return tela.Parametros.NaoAlteraClassifPontoAnt == Value(1);
}

}  // namespace zanto
