// The confirmation of one animal: the checks the station's parameters require, the
// registration row and its disqualification history in one transaction, and the platform
// submission inside it. What it came to goes back to the screen's controller as an outcome.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "system/PontoFalha.h"
#include "system/SqlDialect.h"
#include "registration/ConfirmacaoNoBanco.h"
#include "registration/RegistrationRules.h"
#include "registration/RegistrationUtil.h"
#include "registration/UnicidadeRegistro.h"

namespace zanto {

using registro::aparar;
using registro::desfazerSeAberta;
using registro::paraGravar;
using registro::vazio;

namespace {

// A failed check counts only when the check is also switched on: desclassificado without validar
// changes neither the result nor the history rows that test it here.
bool conta(const TAnomaliaItem& item) {
    return item.validar && item.desclassificado;
}

// At least four digits, zero-padded: 12 gives "0012", 12345 gives "12345".
std::string crachaDaSequencia(const Value& sequencia) {
    std::string digitos = std::to_string(sequencia.toInt64());
    if (digitos.size() < 4) digitos.insert(0, 4 - digitos.size(), '0');
    return digitos;
}

// A refusal that sends the operator to a field.
ConfirmacaoRecusada recusa(const std::string& mensagem, Cor cor, int campo) {
    ConfirmacaoRecusada r;
    r.campo = campo;
    r.mensagem = mensagem;
    r.cor = cor;
    return r;
}

}  // namespace

RegistrationRules::RegistrationRules(CheckpointState& tela, CheckpointView& view,
                                     PassosDialogo& dialogo)
    : tela_(tela), view_(view), dialogo_(dialogo) {}

// Runs the checks in a fixed order and returns the first refusal, so the operator is sent to one
// field at a time; nullopt means that all passed. It also writes: the tag number may be taken from
// the screen, and vDIAOld is set even when the confirmation is then refused.
std::optional<ConfirmacaoRecusada> RegistrationRules::verificarConfirmacao() {
    TRegistroAbate& r = tela_.RegistroAbate;
    const TParametros& p = tela_.Parametros;
    // Covers a tag that is on the screen but not yet in the registration. It has to come before
    // the checks below, which read the registration's number.
    if (r.numeroBrinco.toString().empty()) r.numeroBrinco = Value(view_.texto(Campo::Brinco));
    tela_.vDIAOld = r.numeroBrinco.toString();

    // The screen has said why; the focus stays where it is.
    if (!dialogo_.VerificarTagRFIDLote()) return ConfirmacaoRecusada{};
    if (!tela_.operacaoTela.selecionouLoteAbate)
        return recusa("Selecione o LOTE para poder CONFIRMAR!", Cor::Branco, atalho::F3);
    if (!tela_.operacaoTela.leuBrinco || aparar(r.numeroBrinco.toString()).size() < 2)
        return recusa("Informe o BRINCO para poder CONFIRMAR!", Cor::Branco, atalho::F2);
    // Badge, sex and age are demanded only at the station that reads the badge; the breed, gender
    // and stamp checks each follow their own parameter.
    const bool crachaAqui = p.pontoLeituraCracha == Value(1);
    if (crachaAqui && p.metodoIdentificaAnimalAbate == Value("C")) {
        // Only method "C" needs a badge that was read, and "?" counts as none. With method "E" the
        // INSERT derives the badge from the sequence instead.
        const std::string cracha = r.numeroCracha.toString();
        if (!(tela_.operacaoTela.leuCracha && cracha != "?" && !cracha.empty()))
            return recusa("Informe o CRACHÁ para poder CONFIRMAR!", Cor::Branco, atalho::F4);
    }
    // An empty sex is not a sex: the database would store it as null.
    if (crachaAqui && vazio(r.sexo.value))
        return recusa("Informe o SEXO para poder CONFIRMAR!", Cor::Branco, atalho::F5);
    // A missing band has three causes: no code typed, a code that is not registered, or a
    // registered code whose band has not been looked up. The last one is refused with an empty
    // message, which only sends the operator back to the age.
    if (crachaAqui && r.idade.idFaixa.isNull()) {
        const std::string codigo = aparar(view_.texto(Campo::Idade));
        if (codigo.empty())
            return recusa("Informe a IDADE para poder CONFIRMAR!", Cor::Branco, atalho::F6);
        if (!consultas.ExisteCodigoIdade(codigo))
            return recusa("IDADE informada não cadastrada!!", Cor::Branco, atalho::F6);
        return recusa("", Cor::Branco, atalho::F6);
    }
    if (p.obriga_raca_primeiro_ponto == Value(1) && r.raca.idRaca.isNull())
        return recusa("Informe a RAÇA para poder CONFIRMAR!", Cor::Branco, atalho::F7);
    if (p.informa_genero_primeiro_ponto == Value(1)) {
        // The null test comes first so that the two queries below get a real species. A sex that
        // does not match the gender sends the operator to the sex field (F5), not to the gender
        // list.
        const Value& especie = r.especie.idEspecieGado;
        if (especie.isNull())
            return recusa("Informe o GÊNERO para poder CONFIRMAR!", Cor::Branco, atalho::F9);
        if (!consultas.ExisteClassificacaoPesagem(p.defaultCompany, especie))
            return recusa("Não existe Classificação Pesagem para o Gênero Selecionado!",
                          Cor::Vermelho, atalho::F9);
        if (!consultas.SexoConfereGenero(especie, r.sexo.value))
            return recusa("Sexo informado difere do Sexo do Gênero Selecionado!", Cor::Vermelho,
                          atalho::F5);
    }
    if (p.informar_veiculo_ponto1 == Value(1) && r.id_recebimento_gado.isNull())
        return recusa("Informe o CARIMBO para poder CONFIRMAR!", Cor::Vermelho, atalho::F10);
    return std::nullopt;
}

// Settles the age band before the transaction opens, because the INSERT stores its id. The
// automatic regime classifies the age itself; otherwise the typed code is looked up again, which
// also reloads the gender list. The checks of verificarConfirmacao are not repeated here, so they
// must have passed already.
ResultadoConfirmacao RegistrationRules::gravarConfirmacao() {
    if (desclassificacao.regimeAutomatico())
        desclassificacao.ClassificarIdade();
    else
        listas.BuscarFaixaIdade();
    return gravarRegistro();
}

// One transaction holds the uniqueness check, the sequence, the registration row, its history and
// the platform report. A refusal or an exception undoes the whole, so no registration is left
// without its history. Each way out has its own outcome type: refused, stored, without answer or
// failed.
ResultadoConfirmacao RegistrationRules::gravarRegistro() {
    Connection& conexao = conexaoPrincipal();
    // A transaction left open on this shared connection is rolled back first; otherwise its
    // pending work would mix with this animal's.
    desfazerSeAberta(conexao);
    conexao.iniciarTransacao();
    // The platform's outcome, for the status line once the registration is stored.
    std::optional<ResultadoCorrelacionamento> plataforma;
    long long msPlataforma = 0;
    bool falhaPlataforma = false;
    try {
        // The id is drawn before the INSERT because the history rows and the platform report refer
        // to the registration by it.
        tela_.RegistroAbate.idRegistroAbate =
            Value(ProximoValorSequencia("ZANTO_PEC.SQ_REGISTRO_ABATE"));
        if (auto recusada = UnicidadeRegistro(tela_, view_).garantir()) {
            desfazerSeAberta(conexao);
            return *recusada;
        }
        dialogo_.CalcularSequenciaAbate();
        // A null sequence means the lot is not scheduled for the day. The throw lands in the catch
        // below, so it ends as ConfirmacaoFalhou with this text and a rollback.
        if (tela_.RegistroAbate.sequenciaAbate.isNull())
            throw std::runtime_error(
                "Sequência de abate não encontrada: o lote não está na escala de abate da data.");
        // The result has to be derived before both writes: the INSERT stores it, and most
        // automatic history rows repeat it.
        derivarResultado();
        pontoFalha("before-insert");
        inserirRegistro();
        gravarHistorico();
        // The report comes after all the rows are written, so an animal the database rejects is
        // never sent. It still runs before the commit, so an exception from the platform also
        // undoes the registration.
        if (dialogo_.integracaoPlataformaConfigurada()) {
            const auto inicio = std::chrono::steady_clock::now();
            try {
                // The report of the company's registration just inserted, of its lot.
                TCorrelacionamentoEcotrace correlacionamento(
                    tela_.Parametros.defaultCompany.toInt());
                plataforma = correlacionamento.ConfirmarCorrelacionamentoEcotrace(
                    tela_.RegistroAbate.idLoteAbate, tela_.RegistroAbate.idRegistroAbate);
                msPlataforma = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - inicio)
                                   .count();
            } catch (const std::exception&) {
                // Set only here, so the outcome can tell a platform exception from a database
                // error; the rethrow then takes the common rollback path.
                falhaPlataforma = true;
                throw;
            }
        }
        pontoFalha("before-commit");
        // A false answer is reported as neither stored nor failed, and this method does not roll
        // back on that path.
        if (!ConfirmacaoNoBanco(tela_, view_).confirmar(conexao)) return ConfirmacaoSemResposta{};
        ConfirmacaoGravada gravada;
        gravada.idRegistroAbate = tela_.RegistroAbate.idRegistroAbate;
        gravada.idLoteAbate = tela_.RegistroAbate.idLoteAbate;
        gravada.sequenciaAbate = tela_.RegistroAbate.sequenciaAbate;
        gravada.plataforma = plataforma;
        gravada.msPlataforma = msPlataforma;
        gravada.conexao = &conexao;
        return gravada;
    } catch (const std::exception& erro) {
        desfazerSeAberta(conexao);
        ConfirmacaoFalhou falha;
        falha.erro = erro.what();
        falha.falhaPlataforma = falhaPlataforma;
        // True when the platform received the report but a later step, such as the commit, threw:
        // the animal is known there while its row was undone here. If the call itself threw,
        // plataforma is still empty and this stays false.
        falha.entregueEDesfeita = plataforma && plataforma->chegou();
        return falha;
    }
}

void RegistrationRules::derivarResultado() {
    TRegistroAbate& r = tela_.RegistroAbate;
    const TAnomalia& a = r.anomalias;
    const std::string brinco = r.numeroBrinco.toString();
    const TSiglaRastreabilidade& s = tela_.SiglaRastreabilidade;
    std::string resultado;
    // The pseudo tags are tested before the anomalies and win over them: SB and NR give "NR" and
    // SB_EX gives "EX", whatever checks failed. A real tag gives "NE" as soon as one counted
    // anomaly exists, otherwise "EX". The reception's sex and the manual reasons are not
    // consulted; they appear only in the history.
    if (brinco == s.SB || brinco == s.NR)
        resultado = "NR";
    else if (brinco == s.SB_EX)
        resultado = "EX";
    else if ((a.validarPreAbate && a.desclassificadoPreAbate) || conta(a.DIA) || conta(a.sexo) ||
             conta(a.idade) || conta(a.raca) || conta(a.cronologia))
        resultado = "NE";
    else
        resultado = "EX";
    r.resultadoClassificacao = Value(resultado);
}

void RegistrationRules::inserirRegistro() {
    TRegistroAbate& r = tela_.RegistroAbate;
    const TParametros& p = tela_.Parametros;
    Query q(conexaoPrincipal(), R"(
        INSERT INTO zanto_pec.registro_abate
               (id_registro_abate, data_abate, manual, codigo_empresa, numero_brinco, cracha,
                id_lote_abate, sequencia_abate, id_dia, sexo, id_idade, idade_meses, id_raca,
                resultado_classificacao, id_linha_abate, id_especie, id_recebimento_gado,
                tag_rfid, id_tipificacao, id_qualidade)
        VALUES (:ID_REGISTRO_ABATE, :DATA_ABATE, :MANUAL, :CODIGO_EMPRESA, :NUMERO_BRINCO, :CRACHA,
                :ID_LOTE_ABATE, :SEQUENCIA_ABATE, :ID_DIA, :SEXO, :ID_IDADE, :IDADE_MESES, :ID_RACA,
                :RESULTADO_CLASSIFICACAO, :ID_LINHA_ABATE, :ID_ESPECIE, :ID_RECEBIMENTO_GADO,
                :TAG_RFID, :ID_TIPIFICACAO, :ID_QUALIDADE))");
    // The slaughter date is cut to the whole day: 14:30 on a given day is stored as 00:00 of that
    // day.
    q.bind("ID_REGISTRO_ABATE", r.idRegistroAbate)
        .bind("DATA_ABATE", Value(DateTime(std::chrono::floor<std::chrono::days>(tela_.dataAbate))))
        .bind("MANUAL", Value(tela_.operacaoTela.brincoManual))
        .bind("CODIGO_EMPRESA", p.defaultCompany)
        .bind("NUMERO_BRINCO", paraGravar(r.numeroBrinco));
    // Zero is treated as not yet numbered, and the sequence is calculated again. This has to
    // happen before the next binds, since both the badge and SEQUENCIA_ABATE use it.
    if (r.sequenciaAbate == Value(0)) dialogo_.CalcularSequenciaAbate();
    // With method "E" at the badge station the badge is made from the sequence, so animal 37 gets
    // "0037"; in other cases the badge that was read is stored.
    const bool etiquetaAqui =
        p.metodoIdentificaAnimalAbate == Value("E") && p.pontoLeituraCracha == Value(1);
    q.bind("CRACHA",
           etiquetaAqui ? Value(crachaDaSequencia(r.sequenciaAbate)) : paraGravar(r.numeroCracha))
        .bind("ID_LOTE_ABATE", r.idLoteAbate)
        .bind("SEQUENCIA_ABATE", r.sequenciaAbate)
        .bind("ID_DIA", r.DIA.idDIA)
        .bind("SEXO", paraGravar(r.sexo.value))
        .bind("ID_IDADE", r.idade.idFaixa)
        .bind("IDADE_MESES", r.idade.meses)
        .bind("ID_RACA", r.raca.idRaca)
        .bind("RESULTADO_CLASSIFICACAO", r.resultadoClassificacao)
        .bind("ID_LINHA_ABATE", r.idLinhaAbate)
        .bind("ID_ESPECIE", r.especie.idEspecieGado)
        .bind("ID_RECEBIMENTO_GADO", r.id_recebimento_gado)
        .bind("TAG_RFID", paraGravar(r.tagRFID))
        .bind("ID_TIPIFICACAO", r.Tipificacao.idTipificacao)
        .bind("ID_QUALIDADE", r.Qualidade.idQualidade);
    q.executar();
}

// Writes one history row per reason, after the registration row it points to. Most automatic
// reasons need a real tag, while the reception's sex and the chronology are recorded for pseudo
// tags as well.
void RegistrationRules::gravarHistorico() {
    const TRegistroAbate& r = tela_.RegistroAbate;
    const TAnomalia& a = r.anomalias;
    const Value& id = r.idRegistroAbate;
    const Value& resultado = r.resultadoClassificacao;
    const std::string brinco = r.numeroBrinco.toString();
    const TSiglaRastreabilidade& s = tela_.SiglaRastreabilidade;
    const bool brincoReal = !s.ehPseudoBrinco(brinco);
    const bool semBrinco = brinco == s.SB || brinco == s.SB_EX;

    if (conta(a.DIA) && brincoReal) GravarAnomalia(id, resultado, a.DIA.siglaMotivo, "CAL");
    // For an animal without a tag the row is written only when the lot's GTAs have DIAs and the
    // destination disqualifies for SB. SB_EX is recorded under the SB reason too, and the row says
    // "NE" although the registration itself holds "NR" or "EX".
    if (a.DIA.desclassificado && semBrinco && r.Gta.qtdDIAGTA > 0 &&
        desclassificacao.DesclassificaNoDestino(s.SB) == Value(1))
        GravarAnomalia(id, Value("NE"), s.SB, "CAL");
    if (conta(a.sexo) && brincoReal) GravarAnomalia(id, resultado, a.sexo.siglaMotivo, "CAL");
    if (conta(a.sexoRecebimento))
        GravarAnomalia(id, resultado, a.sexoRecebimento.siglaMotivo, "CAL");
    if (conta(a.idade) && brincoReal) GravarAnomalia(id, resultado, a.idade.siglaMotivo, "CAL");
    // The chronology row carries the registration's result, like the other automatic rows.
    if (conta(a.cronologia)) GravarAnomalia(id, resultado, a.cronologia.siglaMotivo, "CAL");
    if (conta(a.raca) && brincoReal) GravarAnomalia(id, resultado, a.raca.siglaMotivo, "CAL");

    if (a.desclassificadoCanaleta) {
        const std::vector<std::string> siglas = view_.motivos();
        const std::vector<bool> marcados = view_.motivosMarcados();
        // The index ties each reason to its tick, and the loop stops at the shorter vector, so a
        // reason without a tick entry is not written.
        for (std::size_t i = 0; i < siglas.size() && i < marcados.size(); ++i) {
            if (!marcados[i]) continue;
            // The destination decides each ticked reason: null skips it, 1 records "NE" and
            // another value records "EX". Two ticked reasons can therefore carry different results
            // for one animal.
            const Value desclassifica = desclassificacao.DesclassificaNoDestino(siglas[i]);
            if (desclassifica.isNull()) continue;
            GravarAnomalia(id, Value(desclassifica == Value(1) ? "NE" : "EX"), siglas[i], "CAL");
        }
    }
    // The pre-slaughter reasons keep the result of their own item and are filed under "CUR".
    // Entries without a reason code are skipped, and so are reasons the destination does not
    // disqualify for.
    if (a.desclassificadoPreAbate && a.validarPreAbate && brincoReal) {
        for (const TAnomaliaItem& item : a.preAbate) {
            if (item.siglaMotivo.empty()) continue;
            if (desclassificacao.DesclassificaNoDestino(item.siglaMotivo) == Value(1))
                GravarAnomalia(id, Value(item.resultadoClassificacao), item.siglaMotivo, "CUR");
        }
    }
}

// Inserts only if the registration has no row yet with this reason and control point, so a
// repeated call changes nothing. The same reason under "CAL" and under "CUR" gives two rows.
void RegistrationRules::GravarAnomalia(const Value& idRegistroAbate, const Value& resultado,
                                       const std::string& motivo,
                                       const std::string& pontoControle) {
    Query q(conexaoPrincipal(),
            "INSERT INTO zanto_pec.historico_anomalia "
            "(id_historico_anomalia, id_registro_abate, resultado_classificacao, "
            "motivo_desclassificacao, ponto_controle) "
            "SELECT " +
                dialeto::proximoValor("ZANTO_PEC.SQ_HISTORICO_ANOMALIA") + R"(,
                   CAST(:ID_REGISTRO_ABATE AS numeric), CAST(:RESULTADO_CLASSIFICACAO AS varchar),
                   CAST(:MOTIVO_DESCLASSIFICACAO AS varchar),
                   COALESCE(CAST(:PONTO_CONTROLE AS varchar), 'CAL')
             WHERE NOT EXISTS (
                   SELECT 1 FROM zanto_pec.historico_anomalia h
                    WHERE h.id_registro_abate = CAST(:ID_REGISTRO_ABATE AS numeric)
                      AND h.motivo_desclassificacao = CAST(:MOTIVO_DESCLASSIFICACAO AS varchar)
                      AND h.ponto_controle = COALESCE(CAST(:PONTO_CONTROLE AS varchar), 'CAL')))");
    // An empty control point is bound as null, and COALESCE turns it into "CAL" both in the new
    // row and in the duplicate test, so the two agree.
    q.bind("ID_REGISTRO_ABATE", idRegistroAbate)
        .bind("RESULTADO_CLASSIFICACAO", paraGravar(resultado))
        .bind("MOTIVO_DESCLASSIFICACAO", Value(motivo))
        .bind("PONTO_CONTROLE", pontoControle.empty() ? Value() : Value(pontoControle));
    q.executar();
    pontoFalha("after-history-row");
}

}  // namespace zanto
