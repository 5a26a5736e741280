// The confirmation of one animal: the checks the station's parameters require, the
// registration row and its disqualification history in one transaction, the platform
// submission inside it, and the labels and the next animal after the commit.
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "labels/FalhaEtiqueta.h"
#include "system/PontoFalha.h"
#include "system/SqlDialect.h"
#include "registration/ConfirmacaoNoBanco.h"
#include "registration/RegistrationRules.h"
#include "registration/RegistrationUtil.h"
#include "registration/UnicidadeRegistro.h"

namespace zanto {

using registro::aparar;
using registro::paraGravar;
using registro::vazio;

namespace {

bool conta(const TAnomaliaItem& item) {
    return item.validar && item.desclassificado;
}

// At least four digits, zero-padded: 12 gives "0012", 12345 gives "12345".
std::string crachaDaSequencia(const Value& sequencia) {
    std::string digitos = std::to_string(sequencia.toInt64());
    if (digitos.size() < 4) digitos.insert(0, 4 - digitos.size(), '0');
    return digitos;
}

void desfazerSeAberta(Connection& conexao) {
    try {
        if (conexao.emTransacao()) conexao.desfazer();
    } catch (const std::exception&) {
        // The connection is gone with its transaction; the original error is what counts.
    }
}

// The status line hears what became of the report once the registration is stored.
void avisarPlataforma(const EventosEstacao& eventos, const ResultadoCorrelacionamento& resultado,
                      long long ms) {
    using Situacao = ResultadoCorrelacionamento::Situacao;
    switch (resultado.situacao) {
        case Situacao::Entregue:
            return EventosEstacao::chamar(eventos.aoEntregarPlataforma, ms);
        case Situacao::Recusado:
            return EventosEstacao::chamar(eventos.aoRecusarPlataforma, resultado.mensagem);
        case Situacao::NaoEnviado:
            return EventosEstacao::chamar(eventos.aoNaoEnviarPlataforma, resultado.mensagem);
    }
}

}  // namespace

RegistrationRules::RegistrationRules(CheckpointState& tela, CheckpointView& view,
                                     PassosDialogo& dialogo)
    : tela_(tela), view_(view), dialogo_(dialogo) {}

void RegistrationRules::pararConfirmacao(const std::string& mensagem, Cor cor, int atalhoCampo) {
    if (!mensagem.empty()) view_.mensagem(mensagem, cor);
    EventosEstacao::chamar(tela_.eventos.aoRecusarConfirmacao, mensagem, atalhoCampo);
    tela_.operacaoTela.atalhoAcionado = atalhoCampo;
    dialogo_.DestacarAtalhos();
}

void RegistrationRules::btnConfirmaClick() {
    EventosEstacao::chamar(tela_.eventos.aoIniciarConfirmacao);
    try {
        if (verificarPreCondicoes()) {
            try {
                if (regimeAutomatico())
                    ClassificarIdade();
                else
                    BuscarFaixaIdade();
                gravarRegistro();
            } catch (...) {
                dialogo_.AtualizarSequenciasGeradas();
                throw;
            }
            dialogo_.AtualizarSequenciasGeradas();
        }
    } catch (...) {
        if (tela_.Parametros.tipo_leitor == Value("L")) {
            tela_.operacaoTela.atalhoAcionado = atalho::F2;
            dialogo_.AcionarAtalho();
        }
        throw;
    }
    // With a wand reader the focus goes back to the ear-tag field.
    if (tela_.Parametros.tipo_leitor == Value("L")) {
        tela_.operacaoTela.atalhoAcionado = atalho::F2;
        dialogo_.AcionarAtalho();
    }
}

bool RegistrationRules::verificarPreCondicoes() {
    TRegistroAbate& r = tela_.RegistroAbate;
    const TParametros& p = tela_.Parametros;
    if (r.numeroBrinco.toString().empty()) r.numeroBrinco = Value(view_.texto(Campo::Brinco));
    tela_.vDIAOld = r.numeroBrinco.toString();

    if (!dialogo_.VerificarTagRFIDLote()) {
        dialogo_.DestacarAtalhos();
        return false;
    }
    if (!tela_.operacaoTela.selecionouLoteAbate) {
        pararConfirmacao("Selecione o LOTE para poder CONFIRMAR!", Cor::Branco, atalho::F3);
        return false;
    }
    if (!tela_.operacaoTela.leuBrinco || aparar(r.numeroBrinco.toString()).size() < 2) {
        pararConfirmacao("Informe o BRINCO para poder CONFIRMAR!", Cor::Branco, atalho::F2);
        return false;
    }
    const bool crachaAqui = p.pontoLeituraCracha == Value(1);
    if (crachaAqui && p.metodoIdentificaAnimalAbate == Value("C")) {
        const std::string cracha = r.numeroCracha.toString();
        if (!(tela_.operacaoTela.leuCracha && cracha != "?" && !cracha.empty())) {
            pararConfirmacao("Informe o CRACHÁ para poder CONFIRMAR!", Cor::Branco, atalho::F4);
            return false;
        }
    }
    // An empty sex is not a sex: the database would store it as null.
    if (crachaAqui && vazio(r.sexo.value)) {
        pararConfirmacao("Informe o SEXO para poder CONFIRMAR!", Cor::Branco, atalho::F5);
        return false;
    }
    if (crachaAqui && r.idade.idFaixa.isNull()) {
        const std::string codigo = aparar(view_.texto(Campo::Idade));
        if (codigo.empty())
            pararConfirmacao("Informe a IDADE para poder CONFIRMAR!", Cor::Branco, atalho::F6);
        else if (!ExisteCodigoIdade(codigo))
            pararConfirmacao("IDADE informada não cadastrada!!", Cor::Branco, atalho::F6);
        else
            pararConfirmacao("", Cor::Branco, atalho::F6);
        return false;
    }
    if (p.obriga_raca_primeiro_ponto == Value(1) && r.raca.idRaca.isNull()) {
        pararConfirmacao("Informe a RAÇA para poder CONFIRMAR!", Cor::Branco, atalho::F7);
        return false;
    }
    if (p.informa_genero_primeiro_ponto == Value(1)) {
        const Value& especie = r.especie.idEspecieGado;
        if (especie.isNull()) {
            pararConfirmacao("Informe o GÊNERO para poder CONFIRMAR!", Cor::Branco, atalho::F9);
            return false;
        }
        if (!ExisteClassificacaoPesagem(p.defaultCompany, especie)) {
            pararConfirmacao("Não existe Classificação Pesagem para o Gênero Selecionado!",
                             Cor::Vermelho, atalho::F9);
            return false;
        }
        if (!SexoConfereGenero(especie, r.sexo.value)) {
            pararConfirmacao("Sexo informado difere do Sexo do Gênero Selecionado!", Cor::Vermelho,
                             atalho::F5);
            return false;
        }
    }
    if (p.informar_veiculo_ponto1 == Value(1) && r.id_recebimento_gado.isNull()) {
        pararConfirmacao("Informe o CARIMBO para poder CONFIRMAR!", Cor::Vermelho, atalho::F10);
        return false;
    }
    return true;
}

void RegistrationRules::gravarRegistro() {
    Connection& conexao = conexaoPrincipal();
    desfazerSeAberta(conexao);
    conexao.iniciarTransacao();
    // The platform's outcome, told to the status line only once the registration is stored.
    std::optional<ResultadoCorrelacionamento> plataforma;
    long long msPlataforma = 0;
    bool gravado = false;  // committed and not removed since
    try {
        tela_.RegistroAbate.idRegistroAbate =
            Value(ProximoValorSequencia("ZANTO_PEC.SQ_REGISTRO_ABATE"));
        if (!UnicidadeRegistro(tela_, view_, dialogo_).garantir()) return desfazerSeAberta(conexao);
        dialogo_.CalcularSequenciaAbate();
        if (tela_.RegistroAbate.sequenciaAbate.isNull())
            throw std::runtime_error(
                "Sequência de abate não encontrada: o lote não está na escala de abate da data.");
        derivarResultado();
        pontoFalha("before-insert");
        inserirRegistro();
        gravarHistorico();
        if (dialogo_.integracaoPlataformaConfigurada()) {
            const auto inicio = std::chrono::steady_clock::now();
            try {
                // The submission reads the lot and the registration from RegistroAbate.
                plataforma = correlacionamentoEcotrace.ConfirmarCorrelacionamentoEcotrace();
                msPlataforma = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - inicio)
                                   .count();
            } catch (const std::exception& erro) {
                EventosEstacao::chamar(tela_.eventos.aoFalharPlataforma, std::string(erro.what()));
                view_.mensagem("Falha na Integração Ecotrace - Correlacionamento", Cor::Vermelho);
                tela_.operacaoTela.atalhoAcionado = atalho::F12;
                dialogo_.DestacarAtalhos();
                throw;
            }
        }
        pontoFalha("before-commit");
        if (!ConfirmacaoNoBanco(tela_, view_).confirmar(conexao)) return;
        gravado = true;
        pontoFalha("after-commit");

        if (tela_.Parametros.metodoIdentificaAnimalAbate == Value("E")) {
            // A failed identification label removes the registration it was printed for.
            gravado = false;
            dialogo_.EmitirEtiquetaIdentificacao();
            gravado = true;
        }
        if (plataforma) avisarPlataforma(tela_.eventos, *plataforma, msPlataforma);
        // The registration is final now, so a failed hide label keeps it. The screen still moves
        // on to the next animal, where confirming again cannot register this one twice, and the
        // failure, with this registration's sequence, replaces "CONFIRMADO!": the operator
        // reprints the label with "Ultima Etiqueta".
        const Value sequenciaConfirmada = tela_.RegistroAbate.sequenciaAbate;
        // For the station's event record: the next animal clears the registration.
        const Value idConfirmado = tela_.RegistroAbate.idRegistroAbate;
        const Value loteConfirmado = tela_.RegistroAbate.idLoteAbate;
        std::optional<std::string> falhaCouro;
        try {
            dialogo_.EmitirEtiquetaCouro();
        } catch (const std::exception& erro) {
            falhaCouro = erro.what();
        }
        tela_.operacaoTela.atalhoAcionado = atalho::ProximoAnimal;
        dialogo_.AcionarAtalho();
        dialogo_.LimparIdentificadorRFID();
        if (falhaCouro)
            mostrarFalhaEtiqueta(view_, sequenciaConfirmada, *falhaCouro);
        else
            view_.mensagem("CONFIRMADO!", Cor::Branco);
        if (plataforma && !plataforma->aviso.empty())
            view_.mensagemTecnica("Mensagem Técnica: " + plataforma->aviso, Cor::Branco, 11);
        EventosEstacao::chamar(tela_.eventos.aoConfirmar, idConfirmado, loteConfirmado,
                               sequenciaConfirmada);
    } catch (const std::exception& erro) {
        desfazerSeAberta(conexao);
        EventosEstacao::chamar(tela_.eventos.aoFalharConfirmacao, std::string(erro.what()));
        if (plataforma && plataforma->chegou()) {
            if (gravado)
                avisarPlataforma(tela_.eventos, *plataforma, msPlataforma);
            else
                EventosEstacao::chamar(tela_.eventos.aoDesfazerAposEntrega,
                                       std::string(erro.what()));
        }
        view_.mensagemTecnica(std::string("Mensagem Técnica: ") + erro.what(), Cor::Branco, 11);
    }
}

void RegistrationRules::derivarResultado() {
    TRegistroAbate& r = tela_.RegistroAbate;
    const TAnomalia& a = r.anomalias;
    const std::string brinco = r.numeroBrinco.toString();
    const TSiglaRastreabilidade& s = tela_.SiglaRastreabilidade;
    std::string resultado;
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
    q.bind("ID_REGISTRO_ABATE", r.idRegistroAbate)
        .bind("DATA_ABATE", Value(DateTime(std::chrono::floor<std::chrono::days>(tela_.dataAbate))))
        .bind("MANUAL", Value(tela_.operacaoTela.brincoManual))
        .bind("CODIGO_EMPRESA", p.defaultCompany)
        .bind("NUMERO_BRINCO", paraGravar(r.numeroBrinco));
    if (r.sequenciaAbate == Value(0)) dialogo_.CalcularSequenciaAbate();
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
    if (a.DIA.desclassificado && semBrinco && r.Gta.qtdDIAGTA > 0 &&
        DesclassificaNoDestino(s.SB) == Value(1))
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
        for (std::size_t i = 0; i < siglas.size() && i < marcados.size(); ++i) {
            if (!marcados[i]) continue;
            const Value desclassifica = DesclassificaNoDestino(siglas[i]);
            if (desclassifica.isNull()) continue;
            GravarAnomalia(id, Value(desclassifica == Value(1) ? "NE" : "EX"), siglas[i], "CAL");
        }
    }
    if (a.desclassificadoPreAbate && a.validarPreAbate && brincoReal) {
        for (const TAnomaliaItem& item : a.preAbate) {
            if (item.siglaMotivo.empty()) continue;
            if (DesclassificaNoDestino(item.siglaMotivo) == Value(1))
                GravarAnomalia(id, Value(item.resultadoClassificacao), item.siglaMotivo, "CUR");
        }
    }
}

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
    q.bind("ID_REGISTRO_ABATE", idRegistroAbate)
        .bind("RESULTADO_CLASSIFICACAO", paraGravar(resultado))
        .bind("MOTIVO_DESCLASSIFICACAO", Value(motivo))
        .bind("PONTO_CONTROLE", pontoControle.empty() ? Value() : Value(pontoControle));
    q.executar();
    pontoFalha("after-history-row");
}

}  // namespace zanto
