// The classification lists (typification, quality, gender, reception stamp), the age band and
// the genders it allows, the steps that store a choice, and the lookup of scanned values.
#include "registration/ListasClassificacao.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "registration/RegistrationUtil.h"

namespace zanto {

using registro::aparar;
using registro::zeroSeNulo;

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

}  // namespace

// ---- Lists ----------------------------------------------------------------------------------

void ListasClassificacao::mostrarLista(Lista lista, ResultSet linhas, const char* chave,
                                       const char* texto) {
    // The row chosen before the reload stays chosen when the new rows still hold it.
    const Value anterior = chaveSelecionada(lista);
    // The earlier key has to be read before definirItens replaces the rows, because
    // chaveSelecionada looks it up in the rows the view holds at that moment.
    ItensLista itens;
    // Rewinding first is required: CarregarListaGenero has already walked the same result set in
    // search of the stored species.
    for (linhas.primeiro(); !linhas.eof(); linhas.proximo()) {
        itens.chaves.push_back(linhas.campo(chave));
        itens.textos.push_back(linhas.campo(texto).toString());
    }
    // Keys and texts are parallel vectors: the index the view reports for a row is used on both,
    // so each row has to add one entry to each.
    view_.definirItens(lista, itens);
    selecionarChave(lista, anterior);
}

// Turns the view's row index into a key. A negative index (nothing chosen) and an index past the
// end of the keys both give a null Value, so callers need only test for null.
Value ListasClassificacao::chaveSelecionada(Lista lista) const {
    const int indice = view_.itemSelecionado(lista);
    if (indice < 0) return {};
    const ItensLista itens = view_.itens(lista);
    return std::size_t(indice) < itens.chaves.size() ? itens.chaves[std::size_t(indice)] : Value();
}

// Follows the same index rules as chaveSelecionada but reads the shown text, so a step that stores
// both gets key and description of one row.
Value ListasClassificacao::textoSelecionado(Lista lista) const {
    const int indice = view_.itemSelecionado(lista);
    if (indice < 0) return {};
    const ItensLista itens = view_.itens(lista);
    return std::size_t(indice) < itens.textos.size() ? Value(itens.textos[std::size_t(indice)])
                                                     : Value();
}

// Selects the first row with an equal key and clears the selection otherwise, unlike the Localizar
// methods, which keep it. With keys 4, 7 and 9, key 7 selects index 1 and key 5 selects -1. A null
// key clears at once and is never compared with the rows.
void ListasClassificacao::selecionarChave(Lista lista, const Value& chave) {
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

// Offers active rows only. A typification that was chosen and has since become inactive is missing
// from the new rows, so mostrarLista leaves nothing selected.
void ListasClassificacao::CarregarListaTipificacao() {
    Query q(conexaoPrincipal(),
            "SELECT t.id_tipificacao_carcaca, t.descricao FROM zanto_pec.tipificacao_carcaca t "
            "WHERE t.ativo = 1 ORDER BY t.descricao");
    mostrarLista(Lista::Tipificacao, q.abrir(), "ID_TIPIFICACAO_CARCACA", "DESCRICAO");
}

void ListasClassificacao::CarregarListaQualidade() {
    Query q(conexaoPrincipal(),
            "SELECT q.id_qualidade_carcaca, q.descricao FROM zanto_pec.qualidade_carcaca q "
            "ORDER BY q.descricao");
    mostrarLista(Lista::Qualidade, q.abrir(), "ID_QUALIDADE_CARCACA", "DESCRICAO");
}

// Needs the genders of key 10 in place beforehand, which BuscarFaixaIdade sees to; with none there
// the statement returns no species. The 10 is written out in the SQL and must change together with
// kChaveGeneros. When the station does not ask for the gender, neither the list nor the stored
// species is touched.
void ListasClassificacao::CarregarListaGenero(const Value& idLoteAbate) {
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
    // A blank sex field is bound as "X", which lifts the sex filter. With "M" typed, only species
    // whose sex is "M" remain.
    q.bind("SEXO", Value(sexo.empty() ? std::string("X") : sexo))
        .bind("ID_LOTE_ABATE", idLoteAbate);
    ResultSet linhas = q.abrir();

    // This is a reference into the registration, so the assignment below clears the stored species
    // itself and not a copy.
    Value& especie = tela_.RegistroAbate.especie.idEspecieGado;
    const auto id = registro::numero(especie);
    if (id && *id > 0) {
        // Drops a stored species the reloaded list no longer offers, for instance after the sex or
        // the age band changed; otherwise it could be saved although the operator can no longer
        // see it. Only ids above zero are checked.
        bool presente = false;
        for (linhas.primeiro(); !linhas.eof() && !presente; linhas.proximo())
            presente = linhas.campo("ID_ESPECIE_GADO") == especie;
        if (!presente) especie = Value();
    }
    mostrarLista(Lista::Genero, std::move(linhas), "ID_ESPECIE_GADO", "DESCRICAO");
}

// The row key is a reception id, not the stamp. Where receptions 31 and 35 share a stamp, the
// grouping leaves one row with key 31, the lowest, and that is the id AplicarCarimbo stores.
void ListasClassificacao::CarregarListaCarimbo(const Value& idLoteAbate) {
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

void ListasClassificacao::BuscarFaixaIdade() {
    // Until a tag has been read there is no animal to classify, so the band, the allowed genders
    // and the gender list all stay as they are.
    if (!tela_.operacaoTela.leuBrinco) return;
    TIdade& idade = tela_.RegistroAbate.idade;
    const std::string codigo = aparar(view_.texto(Campo::Idade));
    // An empty code is stored as null. In SQL a comparison with null matches no row, so a blank
    // age takes the same path as an unknown code.
    idade.codigoFaixa = codigo.empty() ? Value() : Value(codigo);

    Query q(conexaoPrincipal(),
            "SELECT i.id_idade, i.codigo_idade, i.meses_inicio, i.meses_fim, i.descricao "
            "FROM zanto_pec.idade i WHERE i.codigo_idade = :CODIGO_IDADE");
    q.bind("CODIGO_IDADE", idade.codigoFaixa);
    ResultSet faixa = q.abrir();
    const bool achou = !faixa.vazio();
    // The id and both month limits are replaced together, by nulls when the code is unknown, so
    // the band of an earlier code cannot linger. The null id is also what verificarConfirmacao
    // tests.
    idade.idFaixa = achou ? faixa.campo("ID_IDADE") : Value();
    idade.faixaInicial = achou ? faixa.campo("MESES_INICIO") : Value();
    idade.faixaFinal = achou ? faixa.campo("MESES_FIM") : Value();

    // The order matters: the old genders go first because CarregarGenerosDaIdade only adds, then
    // the band's genders come in, and only then is the gender list read, since its statement
    // filters by them. For an unknown code nothing is added and the gender list comes out empty.
    LimparListaParametro(kChaveGeneros);
    if (achou) CarregarGenerosDaIdade(idade.idFaixa, Value(0));
    CarregarListaGenero(tela_.RegistroAbate.idLoteAbate);
}

// Adds the genders without clearing the earlier ones, which is the caller's task. A 0 bound for
// either argument lifts that filter, so band 3 with species 0 gives the genders of band 3 for any
// species, plus those tied to no band.
void ListasClassificacao::CarregarGenerosDaIdade(const Value& idIdade, const Value& idEspecieGado) {
    Query q(conexaoPrincipal(), kGenerosDaIdade);
    q.bind("ID_IDADE", zeroSeNulo(idIdade)).bind("ID_ESPECIE_GADO", zeroSeNulo(idEspecieGado));
    ResultSet generos = q.abrir();
    for (; !generos.eof(); generos.proximo())
        InserirListaParametro(kChaveGeneros, Value(generos.campo("ID_GENERO").toDouble()));
}

void ListasClassificacao::DBLkGeneroExit() {
    // The screen keys were off while the list had the focus. They come back before the check, so
    // the early return below cannot leave them off.
    view_.definirTeclasTela(true);
    // Without a gender chosen the statement finds no row either: the age is asked again.
    const Value especie = chaveSelecionada(Lista::Genero);
    Query q(conexaoPrincipal(), kGenerosDaIdade);
    // Runs the statement that filled the allowed genders, now narrowed to the chosen species; one
    // row is enough to prove that band and gender agree.
    q.bind("ID_IDADE", zeroSeNulo(tela_.RegistroAbate.idade.idFaixa))
        .bind("ID_ESPECIE_GADO", especie);
    if (!q.abrir().vazio()) return;
    // The gender is not allowed for the age band: the age must be entered again.
    view_.definirTexto(Campo::Idade, "");
    view_.definirTexto(Campo::IdadeMeses, "");
    // Clearing the stored band as well as the field makes verificarConfirmacao stop at the age
    // where the station reads the badge; an emptied field alone would let the old band through.
    tela_.RegistroAbate.idade.codigoFaixa = Value();
    tela_.RegistroAbate.idade.idFaixa = Value();
}

// ---- Store steps ----------------------------------------------------------------------------

void ListasClassificacao::GuardarRaca() {
    // Copies the selection as it stands: with no row chosen, key and description become null and
    // overwrite an earlier choice.
    tela_.RegistroAbate.raca.idRaca = chaveSelecionada(Lista::Raca);
    tela_.RegistroAbate.raca.descricao = textoSelecionado(Lista::Raca);
}

void ListasClassificacao::GuardarTipificacao() {
    tela_.RegistroAbate.Tipificacao.idTipificacao = chaveSelecionada(Lista::Tipificacao);
    tela_.RegistroAbate.Tipificacao.descricao = textoSelecionado(Lista::Tipificacao);
}

void ListasClassificacao::GuardarQualidade() {
    tela_.RegistroAbate.Qualidade.idQualidade = chaveSelecionada(Lista::Qualidade);
    tela_.RegistroAbate.Qualidade.descricao = textoSelecionado(Lista::Qualidade);
}

// The selection is stored only when the parameter is 1. Otherwise the whole struct is reset, so
// that a value left from an earlier step does not reach the INSERT. AplicarQualidade follows the
// same parameter.
void ListasClassificacao::AplicarTipificacao() {
    if (tela_.Parametros.NaoAlteraClassifPontoAnt == Value(1)) {
        GuardarTipificacao();
    } else {
        tela_.RegistroAbate.Tipificacao = TTipificacao{};
    }
}

void ListasClassificacao::AplicarQualidade() {
    if (tela_.Parametros.NaoAlteraClassifPontoAnt == Value(1)) {
        GuardarQualidade();
    } else {
        tela_.RegistroAbate.Qualidade = TQualidade{};
    }
}

// Where the gender is not asked, the species is reset whole, description included, instead of
// keeping what the registration held.
void ListasClassificacao::AplicarGenero() {
    if (tela_.Parametros.informa_genero_primeiro_ponto == Value(1)) {
        tela_.RegistroAbate.especie.idEspecieGado = chaveSelecionada(Lista::Genero);
        tela_.RegistroAbate.especie.descricao = textoSelecionado(Lista::Genero);
    } else {
        tela_.RegistroAbate.especie = TEspecieGado{};
    }
}

void ListasClassificacao::AplicarCarimbo() {
    tela_.RegistroAbate.id_recebimento_gado = tela_.Parametros.informar_veiculo_ponto1 == Value(1)
                                                  ? chaveSelecionada(Lista::Carimbo)
                                                  : Value();
}

// ---- Scanned values -------------------------------------------------------------------------

void ListasClassificacao::LocalizarRaca(double codigoRaca) {
    // The scanned code is not the list key: the database first turns CODIGO_RACA into ID_RACA. If
    // code 3 belongs to id 17, the row with key 17 is selected.
    try {
        Query q(conexaoPrincipal(),
                "SELECT r.id_raca FROM zanto_pec.raca r WHERE r.codigo_raca = :CODIGO_RACA");
        q.bind("CODIGO_RACA", Value(codigoRaca));
        ResultSet raca = q.abrir();
        if (raca.vazio()) return;
        const Value id = raca.campo("ID_RACA");
        const ItensLista itens = view_.itens(Lista::Raca);
        for (std::size_t i = 0; i < itens.chaves.size(); ++i)
            if (itens.chaves[i] == id) {
                view_.selecionarItem(Lista::Raca, int(i));
                return;
            }
    } catch (const std::exception&) {
        // A scanned value that cannot be found leaves the selection as it is.
    }
}

namespace {

// Shared search for values that already are list keys, so no query is needed. Without a match it
// ends without calling the view, which is what keeps the current selection.
void localizarChave(CheckpointView& view, Lista lista, double chave) {
    const ItensLista itens = view.itens(lista);
    const Value procurada(chave);
    for (std::size_t i = 0; i < itens.chaves.size(); ++i)
        if (itens.chaves[i] == procurada) {
            view.selecionarItem(lista, int(i));
            return;
        }
}

}  // namespace

void ListasClassificacao::LocalizarTipificacao(double id) {
    localizarChave(view_, Lista::Tipificacao, id);
}

void ListasClassificacao::LocalizarQualidade(double id) {
    localizarChave(view_, Lista::Qualidade, id);
}

// The keys of this list are ID_ESPECIE_GADO values, so the scanned number has to be a species id
// and not an ID_GENERO.
void ListasClassificacao::LocalizarGenero(double id) {
    localizarChave(view_, Lista::Genero, id);
}

}  // namespace zanto
