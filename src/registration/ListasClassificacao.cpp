// The classification lists (typification, quality, gender, reception stamp), the age band and
// the genders it allows, the slaughter line of the breed, the lot's pseudo ear tags and the
// yes/no lookups the confirmation relies on.
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "registration/RegistrationRules.h"
#include "registration/RegistrationUtil.h"

namespace zanto {

using registro::aparar;

namespace {

// List-parameter key of the genders allowed for the current age band.
constexpr int kChaveGeneros = 10;

// Genders of an age band (0: any band) and of a species (0: any species), together with the
// genders not limited to any band.
constexpr const char* kGenerosDaIdade = R"(
    SELECT DISTINCT u.id_genero
      FROM (SELECT g.id_genero
              FROM zanto_pec.genero g
              JOIN zanto_pec.genero_idade gi ON gi.id_genero = g.id_genero
              JOIN zanto_pec.especie_gado e ON e.id_genero = g.id_genero
             WHERE (gi.id_idade = :ID_IDADE OR CAST(:ID_IDADE AS numeric) = 0)
               AND (e.id_especie_gado = :ID_ESPECIE_GADO OR CAST(:ID_ESPECIE_GADO AS numeric) = 0)
            UNION
            SELECT g.id_genero
              FROM zanto_pec.genero g
              JOIN zanto_pec.especie_gado e ON e.id_genero = g.id_genero
             WHERE NOT EXISTS (SELECT 1 FROM zanto_pec.genero_idade gi
                                WHERE gi.id_genero = g.id_genero)
               AND (e.id_especie_gado = :ID_ESPECIE_GADO OR CAST(:ID_ESPECIE_GADO AS numeric) = 0)) u
     ORDER BY u.id_genero)";

Value zeroSeNulo(const Value& valor) {
    return valor.isNull() ? Value(0) : valor;
}

}  // namespace

bool RegistrationRules::regimeAutomatico() const {
    return tela_.Parametros.modoDesclassificacaoRastreab == Value(2);
}

// ---- Lists ----------------------------------------------------------------------------------

void RegistrationRules::mostrarLista(Lista lista, ResultSet linhas, const char* chave,
                                     const char* texto) {
    // The row chosen before the reload stays chosen when the new rows still hold it.
    const Value anterior = chaveSelecionada(lista);
    ItensLista itens;
    for (linhas.primeiro(); !linhas.eof(); linhas.proximo()) {
        itens.chaves.push_back(linhas.campo(chave));
        itens.textos.push_back(linhas.campo(texto).toString());
    }
    view_.definirItens(lista, itens);
    selecionarChave(lista, anterior);
}

Value RegistrationRules::chaveSelecionada(Lista lista) const {
    const int indice = view_.itemSelecionado(lista);
    if (indice < 0) return {};
    const ItensLista itens = view_.itens(lista);
    return std::size_t(indice) < itens.chaves.size() ? itens.chaves[std::size_t(indice)] : Value();
}

Value RegistrationRules::textoSelecionado(Lista lista) const {
    const int indice = view_.itemSelecionado(lista);
    if (indice < 0) return {};
    const ItensLista itens = view_.itens(lista);
    return std::size_t(indice) < itens.textos.size() ? Value(itens.textos[std::size_t(indice)])
                                                     : Value();
}

void RegistrationRules::selecionarChave(Lista lista, const Value& chave) {
    if (chave.isNull()) {
        view_.selecionarItem(lista, -1);
        return;
    }
    const ItensLista itens = view_.itens(lista);
    for (std::size_t i = 0; i < itens.chaves.size(); ++i)
        if (itens.chaves[i] == chave) {
            view_.selecionarItem(lista, int(i));
            return;
        }
    view_.selecionarItem(lista, -1);
}

void RegistrationRules::CarregarListaTipificacao() {
    Query q(conexaoPrincipal(),
            "SELECT t.id_tipificacao_carcaca, t.descricao FROM zanto_pec.tipificacao_carcaca t "
            "WHERE t.ativo = 1 ORDER BY t.descricao");
    mostrarLista(Lista::Tipificacao, q.abrir(), "ID_TIPIFICACAO_CARCACA", "DESCRICAO");
}

void RegistrationRules::CarregarListaQualidade() {
    Query q(conexaoPrincipal(),
            "SELECT q.id_qualidade_carcaca, q.descricao FROM zanto_pec.qualidade_carcaca q "
            "ORDER BY q.descricao");
    mostrarLista(Lista::Qualidade, q.abrir(), "ID_QUALIDADE_CARCACA", "DESCRICAO");
}

void RegistrationRules::CarregarListaGenero(const Value& idLoteAbate) {
    if (!(tela_.Parametros.informa_genero_primeiro_ponto == Value(1))) return;
    const std::string sexo = aparar(view_.texto(Campo::Sexo));
    // Active species of the sex ("X": any sex; a species without sex is never offered) whose
    // gender the age band allows, from every species or only those the purchase order bought,
    // as the company of the lot's order decides.
    Query q(conexaoPrincipal(), R"(
        SELECT e.id_especie_gado, e.descricao
          FROM zanto_pec.especie_gado e
         WHERE e.ativo = 1
           AND e.sexo <> ''
           AND (e.sexo = :SEXO OR :SEXO = 'X')
           AND e.id_genero IN (SELECT c.numero FROM zanto.clausula_in c WHERE c.chave = 10)
           AND (COALESCE((SELECT p.abate_genero_nao_negociado
                            FROM zanto_pec.lote_abate l
                            JOIN zanto_pec.ordem_compra_gado oc
                              ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
                            JOIN zanto_pec.parametros p ON p.codigo_empresa = oc.codigo_empresa
                           WHERE l.id_lote_abate = :ID_LOTE_ABATE), 0) = 1
                OR e.id_especie_gado IN (SELECT io.id_especie_gado
                                           FROM zanto_pec.lote_abate l
                                           JOIN zanto_pec.item_ordem_compra_gado io
                                             ON io.id_ordem_compra_gado = l.id_ordem_compra_gado
                                          WHERE l.id_lote_abate = :ID_LOTE_ABATE))
         ORDER BY e.descricao)");
    q.bind("SEXO", Value(sexo.empty() ? std::string("X") : sexo))
        .bind("ID_LOTE_ABATE", idLoteAbate);
    ResultSet linhas = q.abrir();

    Value& especie = tela_.RegistroAbate.especie.idEspecieGado;
    const auto id = registro::numero(especie);
    if (id && *id > 0) {
        bool presente = false;
        for (linhas.primeiro(); !linhas.eof() && !presente; linhas.proximo())
            presente = linhas.campo("ID_ESPECIE_GADO") == especie;
        if (!presente) especie = Value();
    }
    mostrarLista(Lista::Genero, std::move(linhas), "ID_ESPECIE_GADO", "DESCRICAO");
}

void RegistrationRules::CarregarListaCarimbo(const Value& idLoteAbate) {
    if (!(tela_.Parametros.informar_veiculo_ponto1 == Value(1))) return;
    // One row per reception stamp of the receptions placed in the lot's pens.
    Query q(conexaoPrincipal(), R"(
        SELECT e.carimbo_recepcao, lc.id_lote_abate, min(r.id_recebimento_gado) AS id_recebimento_gado
          FROM zanto_fro.equipamento e
          JOIN zanto_pec.recebimento_gado r ON e.codigo_equipamento = r.equipamento_codigo
          JOIN zanto_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = r.id_recebimento_gado
          JOIN zanto_pec.lote_abate_curral lc
            ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
         WHERE lc.id_lote_abate = :ID_LOTE_ABATE
         GROUP BY e.carimbo_recepcao, lc.id_lote_abate
         ORDER BY e.carimbo_recepcao)");
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    mostrarLista(Lista::Carimbo, q.abrir(), "ID_RECEBIMENTO_GADO", "CARIMBO_RECEPCAO");
}

// ---- Age band and genders -------------------------------------------------------------------

void RegistrationRules::BuscarFaixaIdade() {
    if (!tela_.operacaoTela.leuBrinco) return;
    TIdade& idade = tela_.RegistroAbate.idade;
    const std::string codigo = aparar(view_.texto(Campo::Idade));
    idade.codigoFaixa = codigo.empty() ? Value() : Value(codigo);

    Query q(conexaoPrincipal(),
            "SELECT i.id_idade, i.codigo_idade, i.meses_inicio, i.meses_fim, i.descricao "
            "FROM zanto_pec.idade i WHERE i.codigo_idade = :CODIGO_IDADE");
    q.bind("CODIGO_IDADE", idade.codigoFaixa);
    ResultSet faixa = q.abrir();
    const bool achou = !faixa.vazio();
    idade.idFaixa = achou ? faixa.campo("ID_IDADE") : Value();
    idade.faixaInicial = achou ? faixa.campo("MESES_INICIO") : Value();
    idade.faixaFinal = achou ? faixa.campo("MESES_FIM") : Value();

    LimparListaParametro(kChaveGeneros);
    if (achou) CarregarGenerosDaIdade(idade.idFaixa, Value(0));
    CarregarListaGenero(tela_.RegistroAbate.idLoteAbate);
}

void RegistrationRules::CarregarGenerosDaIdade(const Value& idIdade, const Value& idEspecieGado) {
    Query q(conexaoPrincipal(), kGenerosDaIdade);
    q.bind("ID_IDADE", zeroSeNulo(idIdade)).bind("ID_ESPECIE_GADO", zeroSeNulo(idEspecieGado));
    ResultSet generos = q.abrir();
    for (; !generos.eof(); generos.proximo())
        InserirListaParametro(kChaveGeneros, Value(generos.campo("ID_GENERO").toDouble()));
}

void RegistrationRules::DBLkGeneroExit() {
    view_.definirTeclasTela(true);
    // Without a gender chosen the statement finds no row either: the age is asked again.
    const Value especie = chaveSelecionada(Lista::Genero);
    Query q(conexaoPrincipal(), kGenerosDaIdade);
    q.bind("ID_IDADE", zeroSeNulo(tela_.RegistroAbate.idade.idFaixa))
        .bind("ID_ESPECIE_GADO", especie);
    if (!q.abrir().vazio()) return;
    // The gender is not allowed for the age band: the age must be entered again.
    view_.definirTexto(Campo::Idade, "");
    view_.definirTexto(Campo::IdadeMeses, "");
    tela_.RegistroAbate.idade.codigoFaixa = Value();
    tela_.RegistroAbate.idade.idFaixa = Value();
}

// ---- Store steps ----------------------------------------------------------------------------

void RegistrationRules::GuardarRaca() {
    tela_.RegistroAbate.raca.idRaca = chaveSelecionada(Lista::Raca);
    tela_.RegistroAbate.raca.descricao = textoSelecionado(Lista::Raca);
}

void RegistrationRules::GuardarTipificacao() {
    tela_.RegistroAbate.Tipificacao.idTipificacao = chaveSelecionada(Lista::Tipificacao);
    tela_.RegistroAbate.Tipificacao.descricao = textoSelecionado(Lista::Tipificacao);
}

void RegistrationRules::GuardarQualidade() {
    tela_.RegistroAbate.Qualidade.idQualidade = chaveSelecionada(Lista::Qualidade);
    tela_.RegistroAbate.Qualidade.descricao = textoSelecionado(Lista::Qualidade);
}

void RegistrationRules::AplicarTipificacao() {
    if (tela_.Parametros.NaoAlteraClassifPontoAnt == Value(1)) {
        GuardarTipificacao();
    } else {
        tela_.RegistroAbate.Tipificacao = TTipificacao{};
    }
}

void RegistrationRules::AplicarQualidade() {
    if (tela_.Parametros.NaoAlteraClassifPontoAnt == Value(1)) {
        GuardarQualidade();
    } else {
        tela_.RegistroAbate.Qualidade = TQualidade{};
    }
}

void RegistrationRules::AplicarGenero() {
    if (tela_.Parametros.informa_genero_primeiro_ponto == Value(1)) {
        tela_.RegistroAbate.especie.idEspecieGado = chaveSelecionada(Lista::Genero);
        tela_.RegistroAbate.especie.descricao = textoSelecionado(Lista::Genero);
    } else {
        tela_.RegistroAbate.especie = TEspecieGado{};
    }
}

void RegistrationRules::AplicarCarimbo() {
    tela_.RegistroAbate.id_recebimento_gado = tela_.Parametros.informar_veiculo_ponto1 == Value(1)
                                                  ? chaveSelecionada(Lista::Carimbo)
                                                  : Value();
}

// ---- Line, pseudo tags and yes/no lookups ---------------------------------------------------

void RegistrationRules::BuscarLinhaAbate() {
    // The breed's own line, else the default lines.
    Query q(conexaoPrincipal(), R"(
        SELECT x.id_linha_abate
          FROM (SELECT l.id_linha_abate, 1 AS ordem
                  FROM zanto_pec.raca r
                  JOIN zanto_pec.linha_abate l ON l.id_linha_abate = r.id_linha_abate
                 WHERE r.id_raca = :ID_RACA
                UNION ALL
                SELECT l.id_linha_abate, 2 AS ordem
                  FROM zanto_pec.linha_abate l
                 WHERE l.padrao = 1
                   AND NOT EXISTS (SELECT 1
                                     FROM zanto_pec.raca r
                                     JOIN zanto_pec.linha_abate lr
                                       ON lr.id_linha_abate = r.id_linha_abate
                                    WHERE r.id_raca = :ID_RACA)) x
         ORDER BY x.ordem, x.id_linha_abate
         LIMIT 1)");
    q.bind("ID_RACA", zeroSeNulo(tela_.RegistroAbate.raca.idRaca));
    ResultSet linha = q.abrir();
    if (!linha.vazio()) tela_.RegistroAbate.idLinhaAbate = linha.campo("ID_LINHA_ABATE");
}

void RegistrationRules::CarregarSiglasRastreabilidade(const Value& idLoteAbate) {
    Query q(conexaoPrincipal(), R"(
        SELECT v.sigla, v.identificacao_sigla
          FROM zanto_pec.lote_abate l
          JOIN zanto_pec.v_sigla_ident_rastreabilidade v
            ON v.id_destino_procedencia = l.id_destino_abate
         WHERE l.id_lote_abate = :ID_LOTE_ABATE)");
    q.bind("ID_LOTE_ABATE", idLoteAbate);
    ResultSet siglas = q.abrir();
    TSiglaRastreabilidade& s = tela_.SiglaRastreabilidade;
    if (siglas.vazio()) {
        s = TSiglaRastreabilidade{};
        return;
    }
    // A code without a row keeps what it had.
    for (; !siglas.eof(); siglas.proximo()) {
        const std::string sigla = siglas.campo("SIGLA").toString();
        const std::string identificacao = siglas.campo("IDENTIFICACAO_SIGLA").toString();
        if (sigla == "NR")
            s.NR = identificacao;
        else if (sigla == "SB")
            s.SB = identificacao;
        else if (sigla == "SB-EX")
            s.SB_EX = identificacao;
    }
}

bool RegistrationRules::ExisteCodigoIdade(const std::string& codigo) {
    Query q(conexaoPrincipal(),
            "SELECT 1 AS existe FROM zanto_pec.idade i WHERE i.codigo_idade = :ID_DADE");
    q.bind("ID_DADE", Value(codigo));
    return !q.abrir().vazio();
}

bool RegistrationRules::ExisteClassificacaoPesagem(const Value& codigoEmpresa,
                                                   const Value& idEspecieGado) {
    Query q(conexaoPrincipal(),
            "SELECT 1 AS existe FROM zanto_pec.classificacao_pesagem c "
            "WHERE c.codigo_empresa = :CODIGO_EMPRESA AND c.id_especie_gado = :ID_ESPECIE_GADO "
            "LIMIT 1");
    q.bind("CODIGO_EMPRESA", codigoEmpresa).bind("ID_ESPECIE_GADO", idEspecieGado);
    return !q.abrir().vazio();
}

bool RegistrationRules::SexoConfereGenero(const Value& idEspecieGado, const Value& sexo) {
    Query q(
        conexaoPrincipal(),
        "SELECT e.sexo FROM zanto_pec.especie_gado e WHERE e.id_especie_gado = :ID_ESPECIE_GADO");
    q.bind("ID_ESPECIE_GADO", idEspecieGado);
    ResultSet especie = q.abrir();
    // An unknown species does not contradict the sex; a species without sex matches none.
    return especie.vazio() || especie.campo("SEXO").toString() == sexo.toString();
}

}  // namespace zanto
