#pragma once

#include <set>
#include <string>
#include <vector>

#include "checkpoint/ConfirmacaoNaTela.h"
#include "checkpoint/ImpressaoEtiquetas.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "system/Query.h"
#include "registration/RegistrationRules.h"
#include "support/Connected.h"
#include "support/MemoryView.h"

namespace zanto::teste {

// The registration rules on the screen's state, with the screen's dialogue reduced to recording
// what is asked of it: one object for the three, so that a test reaches the state, the recorded
// steps and the rules by one name. Confirmar runs a confirmation as the screen does, its outcome
// turned into the recorded steps.
class RegrasTeste : public CheckpointState,
                    public PassosDialogo,
                    public PassosConfirmacao,
                    public RegistrationRules {
  public:
    explicit RegrasTeste(CheckpointView& v) : RegistrationRules(*this, v, *this), view(v) {}
    CheckpointView& view;
    ConfirmacaoNaTela confirmacao{*this, view, *this, *this};
    void Confirmar() { confirmacao.confirmar(); }

    std::vector<int> atalhos;  // atalhoAcionado at each AcionarAtalho
    int destaques = 0;
    int sequenciasGeradas = 0;
    int limpezasRFID = 0;
    bool aceitaRFID = true;
    bool plataforma = false;
    int sequencia = 7;
    // Counts identification labels instead of printing them; when unset the screen's label
    // printing runs.
    bool etiquetasSimuladas = false;
    int etiquetasIdentificacao = 0;
    // When set, the simulated identification label fails with this text and removes the
    // registration it was printed for, as a failed label does.
    std::string falhaIdentificacao;

    void AcionarAtalho() override { atalhos.push_back(operacaoTela.atalhoAcionado); }
    void DestacarAtalhos() override { ++destaques; }
    void AtualizarConfirmacao() override {}
    void CalcularSequenciaAbate() override { RegistroAbate.sequenciaAbate = Value(sequencia); }
    void AtualizarSequenciasGeradas() override { ++sequenciasGeradas; }
    bool VerificarTagRFIDLote() override { return aceitaRFID; }
    void LimparIdentificadorRFID() override {
        ++limpezasRFID;
        RegistroAbate.tagRFID = Value();
    }
    bool integracaoPlataformaConfigurada() override { return plataforma; }
    // The screen's label printing, on the same state and view.
    ImpressaoEtiquetas etiquetas{*this, view};
    void EmitirEtiquetaIdentificacao() override {
        if (!etiquetasSimuladas) return etiquetas.EmitirEtiquetaIdentificacao();
        if (!falhaIdentificacao.empty()) {
            Query q(conexaoPrincipal(),
                    "DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = :ID");
            q.bind("ID", RegistroAbate.idRegistroAbate).executar();
            throw std::runtime_error(falhaIdentificacao);
        }
        ++etiquetasIdentificacao;
    }
    void EmitirEtiquetaCouro() override { etiquetas.EmitirEtiquetaCouro(); }
};

// Today's lot 1 (destination UE) selected at a station that asks for nothing beyond the ear
// tag; tests switch on what they need.
class RegistrationBase : public Conectado {
  protected:
    MemoryView view;
    RegrasTeste regras{view};

    void SetUp() override {
        Conectado::SetUp();
        prepararEstacao();
        selecionarLote(1);
    }

    // Everything back to a freshly shown screen with lot 1 selected.
    void reiniciar() {
        view = MemoryView{};
        regras.RegistroAbate = TRegistroAbate{};
        regras.operacaoTela = TOperacao{};
        regras.SiglaRastreabilidade = TSiglaRastreabilidade{};
        regras.atalhos.clear();
        regras.destaques = regras.sequenciasGeradas = regras.limpezasRFID = 0;
        regras.aceitaRFID = true;
        regras.plataforma = false;
        prepararEstacao();
        selecionarLote(1);
    }

    void prepararEstacao() {
        auto& p = regras.Parametros;
        p = TParametros{};
        p.defaultCompany = Value(1);
        p.pontoLeituraCracha = Value(2);
        p.metodoIdentificaAnimalAbate = Value("C");
        p.modoDesclassificacaoRastreab = Value(2);
        p.obriga_raca_primeiro_ponto = Value(0);
        p.informa_genero_primeiro_ponto = Value(0);
        p.informar_veiculo_ponto1 = Value(0);
        p.utiliza_tolerancia_descl_idade = Value(1);
        p.tolerancia_mes = Value(2);
        p.ponto_desclass_cronologia = Value("CAL");
        p.NaoAlteraClassifPontoAnt = Value(1);
        p.imprimir_etiqueta_couro_p1 = Value(0);
        p.tipo_leitor = Value("S");
        auto& a = regras.RegistroAbate.anomalias;
        a.definirMotivosAutomaticos();
        regras.dataAbate = DateTime(std::chrono::floor<std::chrono::days>(DataHoraServidor()));
    }

    // The lot as the lot steps leave it: destination, pseudo tags, quotas, reasons.
    void selecionarLote(int lote) {
        Query q(conexaoPrincipal(), R"(
            SELECT d.sigla, d.exigencia_cronologia, d.mes_maximo_cronologia,
                   d.motivo_desclass_cronologia
              FROM zanto_pec.lote_abate l
              LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
             WHERE l.id_lote_abate = :L)");
        q.bind("L", lote);
        ResultSet r = q.abrir();
        auto& reg = regras.RegistroAbate;
        reg.idLoteAbate = Value(lote);
        reg.destino.siglaDestinoAbate = r.campo("SIGLA");
        reg.destino.exigenciaCronologia = r.campo("EXIGENCIA_CRONOLOGIA");
        reg.destino.mesMaximoCronologia = r.campo("MES_MAXIMO_CRONOLOGIA");
        reg.destino.motivoDesclassCronologia = r.campo("MOTIVO_DESCLASS_CRONOLOGIA");
        regras.operacaoTela.selecionouLoteAbate = true;
        regras.consultas.CarregarSiglasRastreabilidade(reg.idLoteAbate);
        regras.quantidades.CarregarQuantidadesGta();
        regras.desclassificacao.ValidarMotivosDestino();
    }

    // An accepted ear tag of a DIA, with the DIA's declared values copied as the screen does.
    void lerDia(int idDia) {
        Query q(conexaoPrincipal(), R"(
            SELECT d.numero_dia, d.sexo, d.idade_meses, d.id_raca, i.id_idade, i.codigo_idade
              FROM zanto_pec.dia d
              LEFT JOIN zanto_pec.idade i ON d.idade_meses BETWEEN i.meses_inicio AND i.meses_fim
             WHERE d.id_dia = :D)");
        q.bind("D", idDia);
        ResultSet r = q.abrir();
        auto& reg = regras.RegistroAbate;
        reg.numeroBrinco = r.campo("NUMERO_DIA");
        reg.DIA.idDIA = Value(idDia);
        reg.DIA.sexo.value = r.campo("SEXO");
        reg.DIA.idade.idFaixa = r.campo("ID_IDADE");
        reg.DIA.idade.codigoFaixa = r.campo("CODIGO_IDADE");
        reg.DIA.idade.meses = r.campo("IDADE_MESES");
        reg.DIA.Raca.idRaca = r.campo("ID_RACA");
        reg.sexo.value = reg.DIA.sexo.value;
        reg.idade.idFaixa = reg.DIA.idade.idFaixa;
        reg.idade.codigoFaixa = reg.DIA.idade.codigoFaixa;
        reg.idade.meses = reg.DIA.idade.meses;
        reg.raca.idRaca = reg.DIA.Raca.idRaca;
        view.definirTexto(Campo::Sexo, reg.sexo.value.toString());
        view.definirTexto(Campo::Idade, reg.idade.codigoFaixa.toString());
        regras.operacaoTela.leuBrinco = true;
    }

    // A pseudo or unknown ear tag: no DIA, so the DIA-related items are marked.
    void lerSemDia(const std::string& brinco) {
        auto& reg = regras.RegistroAbate;
        reg.numeroBrinco = Value(brinco);
        auto& a = reg.anomalias;
        a.DIA.desclassificado = a.sexo.desclassificado = a.idade.desclassificado =
            a.raca.desclassificado = true;
        regras.operacaoTela.leuBrinco = true;
    }

    static std::string texto(const std::string& sql) {
        ResultSet r = Query(conexaoPrincipal(), sql).abrir();
        return r.vazio() ? std::string("<none>") : r.valor(0).toString();
    }
    static long long contar(const std::string& sql) { return std::stoll(texto(sql)); }

    // History rows of a registration as "REASON/CHECKPOINT/RESULT".
    static std::set<std::string> historico(const Value& id) {
        Query q(conexaoPrincipal(), R"(
            SELECT motivo_desclassificacao || '/' || ponto_controle || '/' ||
                   COALESCE(resultado_classificacao, '-') AS linha
              FROM zanto_pec.historico_anomalia WHERE id_registro_abate = :ID)");
        q.bind("ID", id);
        std::set<std::string> linhas;
        for (ResultSet r = q.abrir(); !r.eof(); r.proximo())
            linhas.insert(r.campo("LINHA").toString());
        return linhas;
    }
};

}  // namespace zanto::teste
