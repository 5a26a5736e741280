// One confirmation against a plant-scale database: without labels and platform; with the
// identification label (ZPL layout 2) and the hide label (field-list layout 3) printed by the
// screen's label printing to device files; and with the traceability platform stand-in on
// 127.0.0.1 taking the report, down (refused), stalled (accepts, never answers) or trickling (a
// byte every 0.4 s, never complete), where the confirmation must give up and roll back. The
// distant case takes the report over TLS from a stand-in set up by bench/distance.sh one network
// round trip away (it skips without one).
//   ZANTO_BENCH_CONNECTION  the host's connection text ("SERVER NAME=host:port/db\r\nUSER NAME=...
//                           \r\nPASSWORD=...\r\nDEFAULT COMPANY=1"); the role password comes from
//                           the installation settings as for the library.
//   ZANTO_BENCH_DISTANT_PLATFORM           the distant stand-in's https URL
//   ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD  its password (login teste::kEmailPlataforma); the
//                                          certificate is trusted through ZANTO_CA_FILE
// Each iteration confirms a different unregistered animal of the company's largest open lot,
// with the demo station's requirements (badge, sex, age, breed, gender, stamp, automatic regime).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "checkpoint/ConfirmacaoNaTela.h"
#include "checkpoint/ImpressaoEtiquetas.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "host/Library.h"
#include "system/Http.h"
#include "system/Query.h"
#include "registration/RegistrationRules.h"
#include "support/MemoryView.h"
#include "traceability/PlatformSupport.h"

namespace zanto {
namespace {

// The registration rules on the screen's state, with the dialogue steps a confirmation leads to
// sending the statements the screen sends for them.
class RegrasBench : public CheckpointState,
                    public PassosDialogo,
                    public PassosConfirmacao,
                    public RegistrationRules {
  public:
    explicit RegrasBench(CheckpointView& v)
        : RegistrationRules(*this, v, *this), confirmacao(*this, v, *this, *this) {}
    ConfirmacaoNaTela confirmacao;
    void Confirmar() { confirmacao.confirmar(); }
    void AcionarAtalho() override {}
    void DestacarAtalhos() override {}
    void AtualizarConfirmacao() override {}
    void CalcularSequenciaAbate() override {
        Query q(conexaoPrincipal(),
                "SELECT COALESCE(max(r.sequencia_abate), 0) + 1 AS seq "
                "FROM zanto_pec.registro_abate r WHERE r.id_lote_abate = :L");
        q.bind("L", RegistroAbate.idLoteAbate);
        RegistroAbate.sequenciaAbate = q.abrir().campo("SEQ");
    }
    void AtualizarSequenciasGeradas() override {
        Query q(
            conexaoPrincipal(),
            "SELECT r.sequencia_abate, r.numero_brinco, r.sexo FROM zanto_pec.registro_abate r "
            "WHERE r.codigo_empresa = :E AND r.data_abate = :D ORDER BY r.id_registro_abate DESC");
        q.bind("E", Parametros.defaultCompany).bind("D", Value(dataAbate));
        q.abrir();
    }
    bool VerificarTagRFIDLote() override { return true; }
    void LimparIdentificadorRFID() override { RegistroAbate.tagRFID = Value(); }
    bool integracaoPlataformaConfigurada() override { return plataforma; }
    bool plataforma = false;
};

enum class Plataforma {
    Nenhuma,
    Entregue,
    RespostasDivididas,
    ForaDoAr,
    Travada,
    Goteja,
    Distante,
    // At line pace: every sample after the station's connections are released and the station
    // has idled for the platform's idle limit, then the ear tag is read (the platform's
    // connection opened ahead, or not) and the operator takes a moment before F12.
    DistanteRitmoDaLinha,
    DistanteRitmoDaLinhaSemAbrirAntes
};

// Points the database's platform configuration at the stand-in.
void apontarPlataforma(const std::string& url, const std::string& senha) {
    Query api(conexaoPrincipal(), "UPDATE zanto_mat.integracao_api SET url = :URL, usuario = "
                                  ":USUARIO, senha = :SENHA WHERE nome = 'ECOTRACE'");
    api.bind("URL", Value(url))
        .bind("USUARIO", Value(teste::kEmailPlataforma))
        .bind("SENHA", Value(senha));
    if (api.executar() != 1) throw std::runtime_error("no ECOTRACE row in the database");
    Query recursos(conexaoPrincipal(),
                   "UPDATE zanto_mat.integracao_recurso SET stored_procedure = :URL || '/api/' || "
                   "nome_recurso WHERE nome_recurso <> 'ConsultaSequencial'");
    recursos.bind("URL", Value(url));
    recursos.executar();
}

// Both labels after the commit, through the screen's label printing; the statements of each
// label are counted.
class RegrasBenchEtiquetas : public RegrasBench {
  public:
    RegrasBenchEtiquetas(CheckpointView& v) : RegrasBench(v), etiquetas(*this, v) {}
    ImpressaoEtiquetas etiquetas;
    long long statementsIdentificacao = 0, statementsCouro = 0;

    void EmitirEtiquetaIdentificacao() override {
        const long long antes = conexaoPrincipal().statementsSent();
        etiquetas.EmitirEtiquetaIdentificacao();
        statementsIdentificacao += conexaoPrincipal().statementsSent() - antes;
    }
    void EmitirEtiquetaCouro() override {
        const long long antes = conexaoPrincipal().statementsSent();
        etiquetas.EmitirEtiquetaCouro();
        statementsCouro += conexaoPrincipal().statementsSent() - antes;
    }
};

struct Animal {
    Value idDia, numero, sexo, meses, idRaca, idIdade, codigoIdade;
};

// What a row's timed region holds, shown as its label.
std::string descricao(Plataforma modo, bool comEtiquetas) {
    std::string texto = "timed: F12 to outcome in the controller, no painting; labels: ";
    texto += comEtiquetas ? "identification (ZPL) + hide (field list) to files" : "none";
    texto += "; platform: ";
    switch (modo) {
        case Plataforma::Nenhuma: return texto + "none";
        case Plataforma::Entregue: return texto + "stand-in on loopback, kept connection";
        case Plataforma::RespostasDivididas:
            return texto + "loopback stand-in splitting its replies (no TCP_NODELAY)";
        case Plataforma::ForaDoAr: return texto + "refused, until rolled back";
        case Plataforma::Travada: return texto + "silent, until rolled back";
        case Plataforma::Goteja: return texto + "trickling, until rolled back";
        case Plataforma::Distante: return texto + "TLS one round trip away, kept connection";
        case Plataforma::DistanteRitmoDaLinha:
            return texto +
                   "TLS one round trip away, line pace: connections released, idle for the "
                   "platform's idle limit, connection opened at the ear tag (untimed)";
        case Plataforma::DistanteRitmoDaLinhaSemAbrirAntes:
            return texto +
                   "TLS one round trip away, line pace: connections released, idle for the "
                   "platform's idle limit, nothing opened ahead (a cold connection)";
    }
    return texto;
}

void medirConfirmacoes(benchmark::State& state, Plataforma modo, bool comEtiquetas) {
    state.SetLabel(descricao(modo, comEtiquetas));
    const char* conexao = std::getenv("ZANTO_BENCH_CONNECTION");
    if (!conexao) {
        state.SkipWithError("ZANTO_BENCH_CONNECTION is not set");
        return;
    }
    const char* distante = std::getenv("ZANTO_BENCH_DISTANT_PLATFORM");
    const char* senhaDistante = std::getenv("ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD");
    const bool ritmoDaLinha = modo == Plataforma::DistanteRitmoDaLinha ||
                              modo == Plataforma::DistanteRitmoDaLinhaSemAbrirAntes;
    const bool longe = modo == Plataforma::Distante || ritmoDaLinha;
    // The platform's idle limit (the stand-in's --keep-alive-timeout) and the operator's moment
    // between the ear tag and F12, for the line-pace rows.
    const auto milissegundos = [](const char* nome, long padrao) {
        const char* texto = std::getenv(nome);
        return std::chrono::milliseconds(texto && *texto ? std::atol(texto) : padrao);
    };
    const auto ocioso = milissegundos("ZANTO_BENCH_PLATFORM_IDLE_MS", 1000);
    const auto pausaOperador = milissegundos("ZANTO_BENCH_OPERATOR_PAUSE_MS", 500);
    if (longe && (!distante || !*distante || !senhaDistante)) {
        state.SkipWithError(
            "no distant platform stand-in: ZANTO_BENCH_DISTANT_PLATFORM and "
            "ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD are not set (bench/distance.sh sets them up)");
        return;
    }
    Library::instancia().iniciar();
    Library::instancia().DBSyncXE(conexao);
    std::unique_ptr<teste::PlataformaSimulada> simulada;
    if (longe) {
        apontarPlataforma(distante, senhaDistante);
    } else if (modo != Plataforma::Nenhuma) {
        std::vector<std::string> falha;
        if (modo == Plataforma::ForaDoAr) falha = {"--fault", "refuse"};
        if (modo == Plataforma::Travada) falha = {"--fault", "hang"};
        if (modo == Plataforma::Goteja) falha = {"--fault", "trickle"};
        if (modo == Plataforma::RespostasDivididas) falha = {"--split-replies"};
        simulada = std::make_unique<teste::PlataformaSimulada>(falha);
        apontarPlataforma(simulada->url(), teste::kSenhaPlataforma);
    }
    const bool deveConfirmar = modo == Plataforma::Nenhuma || modo == Plataforma::Entregue ||
                               modo == Plataforma::RespostasDivididas ||
                               longe;

    // The company's lot with most animals left, and those animals.
    ResultSet lote = Query(conexaoPrincipal(), R"(
        SELECT l.id_lote_abate, l.data, d.sigla, d.exigencia_cronologia, d.mes_maximo_cronologia,
               d.motivo_desclass_cronologia,
               (SELECT min(ir.id_recebimento_gado)
                  FROM zanto_pec.lote_abate_curral lc
                  JOIN zanto_pec.item_recebimento_gado ir
                    ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
                 WHERE lc.id_lote_abate = l.id_lote_abate) AS recebimento
          FROM zanto_pec.lote_abate l
          JOIN zanto_pec.ordem_compra_gado oc ON oc.id_ordem_compra_gado = l.id_ordem_compra_gado
          LEFT JOIN zanto_pec.destino_abate d ON d.id_destino_abate = l.id_destino_abate
         WHERE oc.codigo_empresa = 1
         ORDER BY (SELECT count(*) FROM zanto_pec.gta g JOIN zanto_pec.dia dd ON dd.id_gta = g.id_gta
                    WHERE g.id_lote_abate = l.id_lote_abate
                      AND NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate r
                                       WHERE r.id_dia = dd.id_dia)) DESC
         LIMIT 1)")
                         .abrir();
    Query qa(conexaoPrincipal(), R"(
        SELECT d.id_dia, d.numero_dia, d.sexo, d.idade_meses, COALESCE(d.id_raca, 1) AS id_raca,
               i.id_idade, i.codigo_idade
          FROM zanto_pec.gta g
          JOIN zanto_pec.dia d ON d.id_gta = g.id_gta
          LEFT JOIN zanto_pec.idade i ON d.idade_meses BETWEEN i.meses_inicio AND i.meses_fim
         WHERE g.id_lote_abate = :L AND d.sexo IN ('M', 'F')
           AND NOT EXISTS (SELECT 1 FROM zanto_pec.registro_abate r WHERE r.id_dia = d.id_dia)
         ORDER BY d.id_dia)");
    qa.bind("L", lote.campo("ID_LOTE_ABATE"));
    std::vector<Animal> animais;
    for (ResultSet r = qa.abrir(); !r.eof(); r.proximo())
        animais.push_back({r.campo("ID_DIA"), r.campo("NUMERO_DIA"), r.campo("SEXO"),
                           r.campo("IDADE_MESES"), r.campo("ID_RACA"), r.campo("ID_IDADE"),
                           r.campo("CODIGO_IDADE")});

    teste::MemoryView view;
    RegrasBenchEtiquetas regras(view);
    regras.plataforma = modo != Plataforma::Nenhuma;
    // The device files: in ZANTO_BENCH_LABEL_DIR when given (kept, e.g. to look at the last
    // labels), else in a temporary folder removed afterwards.
    const char* pastaDada = std::getenv("ZANTO_BENCH_LABEL_DIR");
    char temporaria[] = "/tmp/zanto-bench-labels.XXXXXX";
    std::string pasta = pastaDada ? pastaDada : "";
    if (!pastaDada && comEtiquetas) {
        if (mkdtemp(temporaria) == nullptr) {
            state.SkipWithError("cannot create a folder for the labels");
            Library::instancia().LibExit();
            return;
        }
        pasta = temporaria;
    }
    auto& p = regras.Parametros;
    // Identification label from the ZPL layout 2, hide label from the field-list layout 3.
    p.idLayoutEtqIdentificaAbate = Value(2);
    p.layout_etiqueta_ativo = Value(1);
    p.novo_layout = Value(1);
    p.portaImpressora = pasta + "/identificacao.prn";
    p.layout_etiqueta_couro = Value(3);
    p.layout_etiqueta_couro_ativo = Value(1);
    p.novo_layout_etiqueta_couro = Value(0);
    p.portaImpressoraCouro = pasta + "/couro.prn";
    p.defaultCompany = Value(1);
    p.pontoLeituraCracha = Value(1);
    // "E": the identification label is printed after the commit.
    p.metodoIdentificaAnimalAbate = Value(comEtiquetas ? "E" : "C");
    p.imprimir_etiqueta_couro_p1 = Value(comEtiquetas ? 1 : 0);
    p.modoDesclassificacaoRastreab = Value(2);
    p.obriga_raca_primeiro_ponto = Value(1);
    p.informa_genero_primeiro_ponto = Value(1);
    p.informar_veiculo_ponto1 = Value(1);
    p.utiliza_tolerancia_descl_idade = Value(1);
    p.tolerancia_mes = Value(2);
    p.ponto_desclass_cronologia = Value("CAL");
    p.tipo_leitor = Value("S");
    auto& reg = regras.RegistroAbate;
    reg.anomalias.definirMotivosAutomaticos();
    reg.idLoteAbate = lote.campo("ID_LOTE_ABATE");
    reg.destino.siglaDestinoAbate = lote.campo("SIGLA");
    reg.destino.exigenciaCronologia = lote.campo("EXIGENCIA_CRONOLOGIA");
    reg.destino.mesMaximoCronologia = lote.campo("MES_MAXIMO_CRONOLOGIA");
    reg.destino.motivoDesclassCronologia = lote.campo("MOTIVO_DESCLASS_CRONOLOGIA");
    regras.dataAbate = lote.campo("DATA").toDateTime();
    regras.operacaoTela.selecionouLoteAbate = true;
    regras.consultas.CarregarSiglasRastreabilidade(reg.idLoteAbate);
    regras.quantidades.CarregarQuantidadesGta();
    regras.desclassificacao.ValidarMotivosDestino();
    reg.ImprimirEtiquetaCouro = comEtiquetas ? 1 : 0;
    const Value recebimento = lote.campo("RECEBIMENTO");

    std::vector<double> tempos;
    long long statements = 0;
    std::size_t proximo = 0;
    for (auto _ : state) {
        if (proximo >= animais.size()) {
            state.SkipWithError("no animals left in the lot");
            break;
        }
        const Animal& a = animais[proximo++];
        // The animal as the ear-tag reading and the operator leave it.
        reg.numeroBrinco = a.numero;
        reg.numeroCracha = Value("B" + a.idDia.toString());
        reg.DIA.idDIA = a.idDia;
        reg.DIA.sexo.value = reg.sexo.value = a.sexo;
        reg.DIA.idade.idFaixa = reg.idade.idFaixa = a.idIdade;
        reg.DIA.idade.meses = reg.idade.meses = a.meses;
        reg.DIA.Raca.idRaca = reg.raca.idRaca = a.idRaca;
        reg.especie.idEspecieGado = Value(a.sexo == Value("M") ? 1 : 2);
        reg.id_recebimento_gado = recebimento;
        regras.operacaoTela.leuBrinco = regras.operacaoTela.leuCracha = true;
        view.definirTexto(Campo::Sexo, a.sexo.toString());
        view.definirTexto(Campo::Idade, a.codigoIdade.toString());
        view.linhaMensagem = {};
        if (ritmoDaLinha) {
            http::liberarConexoes();
            std::this_thread::sleep_for(ocioso);
            if (modo == Plataforma::DistanteRitmoDaLinha) regras.AquecerPlataforma();
            std::this_thread::sleep_for(pausaOperador);
        }

        const long long antes = conexaoPrincipal().statementsSent();
        const auto inicio = std::chrono::steady_clock::now();
        regras.Confirmar();
        const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(tempo.count());
        statements += conexaoPrincipal().statementsSent() - antes;
        tempos.push_back(tempo.count() * 1000);
        const bool confirmou = view.linhaMensagem.texto == "CONFIRMADO!";
        const bool desfez = view.linhaMensagem.texto ==
                                "Falha na Integração Ecotrace - Correlacionamento" &&
                            !conexaoPrincipal().emTransacao();
        if (deveConfirmar ? !confirmou : !desfez) {
            state.SkipWithError(
                ("unexpected: " + view.linhaMensagem.texto + " " + view.linhaTecnica.texto)
                    .c_str());
            break;
        }
    }
    if (!tempos.empty()) {
        std::sort(tempos.begin(), tempos.end());
        const auto percentil = [&](double fracao) {
            return tempos[std::min(tempos.size() - 1, std::size_t(fracao * double(tempos.size())))];
        };
        state.counters["p50_ms"] = percentil(0.50);
        state.counters["p95_ms"] = percentil(0.95);
        state.counters["max_ms"] = tempos.back();
        const double n = double(tempos.size());
        state.counters["statements"] = double(statements) / n;
        if (comEtiquetas) {
            state.counters["stmts_ident_zpl"] = double(regras.statementsIdentificacao) / n;
            state.counters["stmts_hide_fields"] = double(regras.statementsCouro) / n;
        }
    }
    Library::instancia().LibExit();
    if (comEtiquetas && !pastaDada) {
        std::error_code erro;
        std::filesystem::remove_all(pasta, erro);
    }
}

void BM_Confirmacao(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::Nenhuma, false);
}
void BM_ConfirmacaoComEtiquetas(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::Nenhuma, true);
}
void BM_ConfirmacaoPlataformaEntregue(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::Entregue, false);
}
// Down and stalled: the time until the screen is given back with the registration rolled back.
// A platform whose replies leave in two writes without TCP_NODELAY, as many real servers send
// them: on a kept connection each reply's second piece waits for the station's delayed ACK.
void BM_ConfirmacaoPlataformaRespostasDivididas(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::RespostasDivididas, false);
}
void BM_ConfirmacaoPlataformaForaDoAr(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::ForaDoAr, false);
}
void BM_ConfirmacaoPlataformaTravada(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::Travada, false);
}
// A platform that answers a byte every 0.4 s: bounded by the submission's deadline.
void BM_ConfirmacaoPlataformaGoteja(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::Goteja, false);
}
// The report to a stand-in one round trip (100 ms by default) away, over TLS.
void BM_ConfirmacaoPlataformaDistante(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::Distante, false);
}
// The same at line pace: idle before each animal, the connection opened when its ear tag is read.
void BM_ConfirmacaoPlataformaDistanteRitmoDaLinha(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::DistanteRitmoDaLinha, false);
}
// At line pace without opening the connection ahead: what every confirmation cost before.
void BM_ConfirmacaoPlataformaDistanteRitmoDaLinhaSemAbrirAntes(benchmark::State& state) {
    medirConfirmacoes(state, Plataforma::DistanteRitmoDaLinhaSemAbrirAntes, false);
}
BENCHMARK(BM_Confirmacao)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaEntregue)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaRespostasDivididas)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaForaDoAr)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaTravada)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaGoteja)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaDistante)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaDistanteRitmoDaLinha)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoPlataformaDistanteRitmoDaLinhaSemAbrirAntes)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfirmacaoComEtiquetas)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

BENCHMARK_MAIN();
