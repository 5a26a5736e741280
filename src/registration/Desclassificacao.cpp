// The animal's disqualification state: which reasons count at the lot's destination, the
// evaluation of sex, age, chronology and breed, the reasons carried over from before slaughter,
// and the painting of disqualified fields.
#include <map>

#include "data/GlobalLibrary.h"
#include "registration/Desclassificacao.h"
#include "registration/RegistrationUtil.h"
#include "system/Query.h"

namespace zanto {

using registro::aparar;
using registro::numero;

namespace {

// Both flags are needed: the destination must count the reason and the animal must have been found
// at fault. The evaluations can therefore set desclassificado without looking at validar, and a
// field turns red only when the two meet.
bool conta(const TAnomaliaItem& item) {
    return item.validar && item.desclassificado;
}

}  // namespace

bool Desclassificacao::regimeAutomatico() const {
    return tela_.Parametros.modoDesclassificacaoRastreab == Value(2);
}

Value Desclassificacao::DesclassificaNoDestino(const std::string& motivo) {
    // An empty reason or destination gives the same null as a reason that is not linked, and
    // spares the query. In the query, a reason whose ativo is NULL counts as active.
    if (motivo.empty() || registro::vazio(tela_.RegistroAbate.destino.siglaDestinoAbate)) return {};
    Query q(conexaoPrincipal(), R"(
        SELECT dm.desclassifica
          FROM zanto_pec.destino_abate d
          JOIN zanto_pec.destino_abate_motivo dm ON dm.id_destino_abate = d.id_destino_abate
          JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = dm.motivo_desclassificacao
         WHERE d.sigla = :SIGLA_DESTINO
           AND dm.motivo_desclassificacao = :SIGLA_MOTIVO
           AND COALESCE(m.ativo, 1) = 1)");
    q.bind("SIGLA_DESTINO", tela_.RegistroAbate.destino.siglaDestinoAbate)
        .bind("SIGLA_MOTIVO", Value(motivo));
    ResultSet r = q.abrir();
    return r.vazio() ? Value() : r.campo("DESCLASSIFICA");
}

// Decides only whether each reason counts; the desclassificado flags stay untouched. The items'
// siglaMotivo must already be filled in, because that is the key each one is looked up by.
void Desclassificacao::ValidarMotivosDestino() {
    TAnomalia& a = tela_.RegistroAbate.anomalias;
    a.validarPreAbate = true;
    // Cleared before the early return below, so that without a lot or destination none of these
    // six reasons counts, even if one did for the previous lot.
    for (TAnomaliaItem* item :
         {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        item->validar = false;
    const Value& destino = tela_.RegistroAbate.destino.siglaDestinoAbate;
    // Without a lot or a destination the classification form stays what it was.
    if (!tela_.operacaoTela.selecionouLoteAbate || registro::vazio(destino)) return;

    // Every active reason linked to the destination, read at once.
    Query q(conexaoPrincipal(), R"(
        SELECT dm.motivo_desclassificacao AS motivo, dm.desclassifica
          FROM zanto_pec.destino_abate d
          JOIN zanto_pec.destino_abate_motivo dm ON dm.id_destino_abate = d.id_destino_abate
          JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = dm.motivo_desclassificacao
         WHERE d.sigla = :SIGLA_DESTINO
           AND COALESCE(m.ativo, 1) = 1)");
    q.bind("SIGLA_DESTINO", destino);
    // Keyed by reason code, true only where DESCLASSIFICA is 1. If a code is linked more than
    // once, the last row read decides.
    std::map<std::string, bool> desclassifica;
    for (ResultSet r = q.abrir(); !r.eof(); r.proximo())
        desclassifica[r.campo("MOTIVO").toString()] = r.campo("DESCLASSIFICA") == Value(1);
    // A reason missing from the map is treated like one linked without disqualifying: it does not
    // count. Using find keeps the lookup from inserting entries.
    const auto valido = [&](const std::string& motivo) {
        const auto achado = desclassifica.find(motivo);
        return achado != desclassifica.end() && achado->second;
    };

    for (TAnomaliaItem* item : {&a.DIA, &a.sexo, &a.sexoRecebimento, &a.idade, &a.raca})
        item->validar = valido(item->siglaMotivo);
    // Chronology takes its code from the destination, not from its item, because ClassificarIdade
    // fills and clears the item's siglaMotivo as the animal is evaluated.
    a.cronologia.validar = valido(tela_.RegistroAbate.destino.motivoDesclassCronologia.toString());
    // ClassificarSexo branches on this form, so a change in the DIA reason's validity also changes
    // how the sex is judged.
    a.formaClassificacao = a.DIA.validar ? "DIA" : "GTA";
}

// Under the DIA form the sex is compared with the DIA's or, outside the automatic regime, the flag
// is flipped; under any other form the GTA quantity decides. The reception quantity is a separate
// check with its own flag.
void Desclassificacao::ClassificarSexo() {
    TRegistroAbate& r = tela_.RegistroAbate;
    TAnomalia& a = r.anomalias;
    // Stored first, because the comparison and both quantity checks below work on the record, not
    // on the view.
    r.sexo.value = Value(aparar(view_.texto(Campo::Sexo)));
    if (a.formaClassificacao == "DIA") {
        // A DIA without a sex never disqualifies here. With "M" in the DIA, "F" on screen sets the
        // flag and "M" clears it. In the other branch each call reverses the flag, so two calls in
        // a row cancel out.
        if (regimeAutomatico())
            a.sexo.desclassificado =
                !r.DIA.sexo.value.isNull() && !(r.sexo.value == r.DIA.sexo.value);
        else
            a.sexo.desclassificado = !a.sexo.desclassificado;
    } else {
        a.sexo.desclassificado = quantidades_.ExcedeQuantidadeGta(r.sexo.value);
    }
    // The reception quantity matters only for an animal without a DIA. When the check returns no
    // value, the flag keeps its previous state; false would instead clear it.
    if (r.DIA.idDIA.isNull()) {
        if (const auto excede = quantidades_.ExcedeQuantidadeRecebimento(r.sexo.value))
            a.sexoRecebimento.desclassificado = *excede;
    }
    // Painted after both flags are settled, since the sex field shows them together.
    PintarDesclassificacoes();
}

// Does nothing until an ear tag has been read. The band is looked up first because the regime's
// comparisons and the chronology check both depend on it.
void Desclassificacao::ClassificarIdade() {
    if (!tela_.operacaoTela.leuBrinco) return;
    listas_.BuscarFaixaIdade();
    TRegistroAbate& r = tela_.RegistroAbate;
    TAnomaliaItem& idade = r.anomalias.idade;
    // In the automatic regime an animal whose DIA has no age band is never disqualified for age,
    // whichever comparison is used.
    const bool diaTemFaixa = !r.DIA.idade.idFaixa.isNull();
    if (regimeAutomatico()) {
        // With the tolerance switched off, the two band ids must be equal; the month count plays
        // no part.
        if (tela_.Parametros.utiliza_tolerancia_descl_idade == Value(0)) {
            idade.desclassificado = diaTemFaixa && !(r.idade.idFaixa == r.DIA.idade.idFaixa);
        } else {
            // Months outside the typed band widened by the tolerance; a missing month count
            // or band limit is never outside.
            const double tolerancia = numero(tela_.Parametros.tolerancia_mes).value_or(0);
            const auto meses = numero(r.idade.meses);
            const auto inicio = numero(r.idade.faixaInicial);
            const auto fim = numero(r.idade.faixaFinal);
            // Both comparisons are strict, so the widened limits still pass. With a band of 24 to
            // 36 months and a tolerance of 2, ages 22 and 38 are accepted, while 21 and 39 are
            // outside.
            const bool abaixo = meses && inicio && *meses < *inicio - tolerancia;
            const bool acima = meses && fim && *meses > *fim + tolerancia;
            idade.desclassificado = (abaixo || acima) && diaTemFaixa;
        }
    } else {
        idade.desclassificado = !idade.desclassificado;
    }

    // Chronology, when this checkpoint applies it and the destination requires it.
    const TDestino& destino = r.destino;
    // This check runs in both regimes and is computed, never toggled. When its conditions are not
    // met, the item keeps its previous flag and reason.
    TAnomaliaItem& cronologia = r.anomalias.cronologia;
    if (tela_.Parametros.ponto_desclass_cronologia == Value("CAL") &&
        destino.exigenciaCronologia == Value(1) &&
        !registro::vazio(destino.motivoDesclassCronologia)) {
        const auto inicio = numero(r.idade.faixaInicial);
        const auto maximo = numero(destino.mesMaximoCronologia);
        // The start of the band is compared, not the animal's months, and the limit itself
        // disqualifies: with a maximum of 30, a band starting at 30 fails and one starting at 29
        // passes. If either number is missing, the flag is cleared.
        if (inicio && maximo && *inicio >= *maximo) {
            // Reason and flag are set and cleared together, so a chronology item cleared here
            // carries no leftover code.
            cronologia.siglaMotivo = destino.motivoDesclassCronologia.toString();
            cronologia.desclassificado = true;
        } else {
            cronologia.desclassificado = false;
            cronologia.siglaMotivo.clear();
        }
    }
    PintarDesclassificacoes();
}

// The list's choice is stored before the comparison, which reads the breed from the record.
// Outside the automatic regime every call flips the flag, even for an unchanged breed, so call it
// once per user action.
void Desclassificacao::ClassificarRaca() {
    listas_.GuardarRaca();
    TRegistroAbate& r = tela_.RegistroAbate;
    TAnomaliaItem& raca = r.anomalias.raca;
    if (regimeAutomatico())
        raca.desclassificado = !r.DIA.Raca.idRaca.isNull() && !(r.raca.idRaca == r.DIA.Raca.idRaca);
    else
        raca.desclassificado = !raca.desclassificado;
    PintarDesclassificacoes();
    // Looks up the line by the breed id in the record, so it has to follow the storing of the
    // choice.
    consultas_.BuscarLinhaAbate();
}

bool Desclassificacao::CarregarAnomaliasPreAbate() {
    TRegistroAbate& r = tela_.RegistroAbate;
    // Reasons of the GTA carrying the DIA (when the GTA is disqualified and its reception is in
    // the lot's pens) and of the DIA itself (when disqualified), for which the destination
    // disqualifies. The count is taken before duplicates are removed.
    Query q(conexaoPrincipal(), R"(
        WITH motivos AS (
            SELECT h.motivo_desclassificacao AS motivo, h.resultado_classificacao, m.descricao
              FROM zanto_pec.dia d
              JOIN zanto_pec.gta g ON g.id_gta = d.id_gta AND g.desclassificado = 1
              JOIN zanto_pec.item_recebimento_gado ir ON ir.id_recebimento_gado = g.id_recebimento_gado
              JOIN zanto_pec.lote_abate_curral lc
                ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
               AND lc.id_lote_abate = :ID_LOTE_ABATE
              JOIN zanto_pec.historico_anomalia_gta h ON h.id_gta = g.id_gta
              JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = h.motivo_desclassificacao
              JOIN zanto_pec.destino_abate_motivo dm
                ON dm.motivo_desclassificacao = h.motivo_desclassificacao AND dm.desclassifica = 1
              JOIN zanto_pec.destino_abate da
                ON da.id_destino_abate = dm.id_destino_abate AND da.sigla = :SIGLA_DESTINO
             WHERE d.id_dia = :DIA
            UNION ALL
            SELECT h.motivo_desclassificacao, h.resultado_classificacao, m.descricao
              FROM zanto_pec.dia d
              JOIN zanto_pec.historico_anomalia_dia h ON h.id_dia = d.id_dia
              JOIN zanto_pec.motivo_desclassificacao m ON m.sigla = h.motivo_desclassificacao
              JOIN zanto_pec.destino_abate_motivo dm
                ON dm.motivo_desclassificacao = h.motivo_desclassificacao AND dm.desclassifica = 1
              JOIN zanto_pec.destino_abate da
                ON da.id_destino_abate = dm.id_destino_abate AND da.sigla = :SIGLA_DESTINO
             WHERE d.id_dia = :DIA AND d.desclassificado = 1),
        distintos AS (SELECT DISTINCT motivo, resultado_classificacao, descricao FROM motivos)
        SELECT x.motivo, x.resultado_classificacao,
               substr((SELECT string_agg(DISTINCT descricao, ', ') FROM distintos), 1, 100) AS descricao,
               substr((SELECT string_agg(DISTINCT motivo, ', ') FROM distintos), 1, 40) AS motivos_ab,
               (SELECT count(*) FROM motivos) AS qtde_linhas
          FROM distintos x
         ORDER BY x.motivo, x.resultado_classificacao)");
    // DIA and SIGLA_DESTINO each appear in both halves of the union, but are bound once by name.
    q.bind("ID_LOTE_ABATE", r.idLoteAbate)
        .bind("DIA", r.DIA.idDIA)
        .bind("SIGLA_DESTINO", r.destino.siglaDestinoAbate);
    ResultSet linhas = q.abrir();
    TAnomalia& a = r.anomalias;
    // Emptied before the check for rows, so that reasons from a previous animal do not survive
    // when this one has none.
    a.preAbate.clear();
    if (linhas.vazio()) return false;

    // The description is built over all distinct reasons and is the same in every row, so the
    // first row is enough. It is cut at 100 characters.
    view_.mensagem(linhas.campo("DESCRICAO").toString(), Cor::Vermelho);
    a.desclassificadoPreAbate = true;
    // Entries beyond the distinct rows stay empty; an empty reason is never written.
    a.preAbate.resize(std::size_t(linhas.campo("QTDE_LINHAS").toInt64()));
    // If the GTA and the DIA both carry the same reason with the same result, the count is 2 but
    // only one distinct row comes back: entry 0 is filled and entry 1 stays empty.
    std::size_t i = 0;
    for (; !linhas.eof() && i < a.preAbate.size(); linhas.proximo(), ++i) {
        a.preAbate[i].siglaMotivo = linhas.campo("MOTIVO").toString();
        a.preAbate[i].resultadoClassificacao = linhas.campo("RESULTADO_CLASSIFICACAO").toString();
    }
    return true;
}

// Only reads the flags, so it can be repeated at will. Each area is coloured every time, blue
// included, which is how a field loses its red once the reason no longer applies.
void Desclassificacao::PintarDesclassificacoes() {
    const TAnomalia& a = tela_.RegistroAbate.anomalias;
    const auto pintar = [this](Area area, bool desclassificado) {
        view_.colorirCampo(area, desclassificado ? Cor::Vermelho : Cor::Azul);
    };
    pintar(Area::Brinco, conta(a.DIA));
    // Two items share this field, and either one is enough to turn it red; age and chronology
    // share theirs in the same way.
    pintar(Area::Sexo, conta(a.sexo) || conta(a.sexoRecebimento));
    pintar(Area::Idade, conta(a.idade) || conta(a.cronologia));
    pintar(Area::Raca, conta(a.raca));
    // Painted from its flag alone: this one has no validar to pass through.
    pintar(Area::Desclassificacao, a.desclassificadoCanaleta);
    view_.processarPinturas();
}

}  // namespace zanto
