// One ear-tag scan at the checkpoint screen (a 15-digit reading from the barcode reader, with a
// lot selected) against a plant-scale host database (scripts/generate-scale-data.sh).
//   ZANTO_BENCH_SERVER    server and database: "host:port/database" (host may be a socket folder)
//   ZANTO_BENCH_USER      login role of the library (db/create-login.sql)
//   ZANTO_BENCH_PASSWORD  its password
//   ZANTO_BENCH_COMPANY   DEFAULT COMPANY of the connection (default 1)
//   ZANTO_ROLE_PASSWORD   application role password, read through the installation settings as
//                         the library does (or [database] role_password of ZANTO_SETTINGS)
//   ClientName            station whose parameters the screen loads (default DEMO-STATION)
//   ZANTO_BENCH_ITERATIONS scans per case (default 500; a few are enough to capture plans)
// The screen is shown on an in-memory view, the slaughter date is set to the lot's day
// (Shift+Ctrl+D) and the lot is picked with F3, as an operator would. Each iteration presses F2
// (not timed) and times one reader packet. Counters: p50 and p95 of the scan in milliseconds and
// the statements the scan sent. The tags of each case are shuffled so that consecutive scans do
// not touch neighbouring index pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "checkpoint/CheckpointController.h"
#include "data/GlobalLibrary.h"
#include "host/Library.h"
#include "platform/Query.h"
#include "support/MemoryView.h"

namespace zanto {
namespace {

std::string variavel(const char* nome, const char* padrao = nullptr) {
    const char* valor = std::getenv(nome);
    if (valor && *valor) return valor;
    if (padrao) return padrao;
    throw std::runtime_error(std::string(nome) + " is not set (see bench/scan_bench.cpp)");
}

std::string textoConexao() {
    return "SERVER NAME=" + variavel("ZANTO_BENCH_SERVER") +
           "\r\nUSER NAME=" + variavel("ZANTO_BENCH_USER") +
           "\r\nPASSWORD=" + variavel("ZANTO_BENCH_PASSWORD") +
           "\r\nDEFAULT COMPANY=" + variavel("ZANTO_BENCH_COMPANY", "1");
}

// The lot picker answers with the row of the wanted lot.
class TelaBench : public teste::MemoryView {
  public:
    Value loteDesejado;
    std::optional<std::size_t> escolherLote(const ResultSet& lotes) override {
        ResultSet linhas = lotes;
        for (linhas.primeiro(); !linhas.eof(); linhas.proximo())
            if (linhas.campo("ID_LOTE_ABATE") == loteDesejado) return linhas.linhaAtual();
        return std::nullopt;
    }
};

struct Animal {
    std::string leitura;  // the 15 digits the reader sends
    Value idDia;
};

enum class Caso { NaoRegistrado, JaRegistrado };

// The company's lot for the case: for unregistered tags the one with most open heads (most
// distinct tags); for registered tags the open lot with most registrations on its day (a lot
// with every head registered refuses any scan).
ResultSet escolherLote(Caso caso) {
    const char* ordem =
        caso == Caso::NaoRegistrado ? "CABECAS - REGISTRADOS DESC" : "REGISTRADOS DESC";
    Query q(conexaoPrincipal(), std::string(R"(
        WITH LOTES AS (
          SELECT L.ID_LOTE_ABATE, L.DATA,
                 (SELECT COALESCE(SUM(LC.QUANTIDADE), 0) FROM zanto_pec.lote_abate_curral LC
                   WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) AS CABECAS,
                 (SELECT COUNT(*) FROM zanto_pec.registro_abate R
                   WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.SEQUENCIA_ABATE IS NOT NULL
                     AND R.DATA_ABATE = L.DATA) AS REGISTRADOS
            FROM zanto_pec.lote_abate L
            JOIN zanto_pec.ordem_compra_gado OC
              ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
           WHERE OC.CODIGO_EMPRESA = pkg_zanto.get_empresa())
        SELECT * FROM LOTES WHERE REGISTRADOS < CABECAS
         ORDER BY )") + ordem + ", ID_LOTE_ABATE LIMIT 1");
    return q.abrir();
}

// 16-character DIAs of the lot (those a 15-digit reading stands for) in the case's state.
std::vector<Animal> animaisDoLote(const Value& idLote, Caso caso) {
    Query q(conexaoPrincipal(), std::string(R"(
        SELECT SUBSTR(D.NUMERO_DIA, 2) AS LEITURA, D.ID_DIA
          FROM zanto_pec.dia D
          JOIN zanto_pec.gta G ON G.ID_GTA = D.ID_GTA
         WHERE G.ID_RECEBIMENTO_GADO IN (
                 SELECT IR.ID_RECEBIMENTO_GADO
                   FROM zanto_pec.item_recebimento_gado IR
                   JOIN zanto_pec.lote_abate_curral LC
                     ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO
                  WHERE LC.ID_LOTE_ABATE = :LOTE)
           AND LENGTH(D.NUMERO_DIA) = 16 AND D.NUMERO_DIA LIKE '0%'
           AND )") + (caso == Caso::NaoRegistrado ? "NOT " : "") +
                                    R"(EXISTS (
                 SELECT 1 FROM zanto_pec.registro_abate R
                  WHERE R.ID_DIA = D.ID_DIA AND R.ID_LOTE_ABATE = :LOTE)
         ORDER BY D.ID_DIA)");
    q.bind("LOTE", idLote);
    std::vector<Animal> animais;
    for (ResultSet r = q.abrir(); !r.eof(); r.proximo())
        animais.push_back({r.campo("LEITURA").toString(), r.campo("ID_DIA")});
    std::shuffle(animais.begin(), animais.end(), std::mt19937(4242));
    return animais;
}

double percentil(std::vector<double> tempos, double fracao) {
    std::sort(tempos.begin(), tempos.end());
    return tempos[std::min(tempos.size() - 1, std::size_t(fracao * double(tempos.size())))];
}

void BM_LeituraBrinco(benchmark::State& state, Caso caso) {
    if (!std::getenv("ClientName")) setenv("ClientName", "DEMO-STATION", 1);
    std::string conexao;
    try {
        conexao = textoConexao();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    Library::instancia().iniciar();
    Library::instancia().DBSyncXE(conexao);

    const ResultSet lote = escolherLote(caso);
    const std::vector<Animal> animais =
        lote.vazio() ? std::vector<Animal>{} : animaisDoLote(lote.campo("ID_LOTE_ABATE"), caso);
    TelaBench view;
    CheckpointController tela(view);
    if (animais.empty()) {
        state.SkipWithError("no lot of the company has animals for this case");
    } else {
        tela.FormCreate();
        tela.FormShow();
        view.respostas.push_back(lote.campo("DATA").toString());
        tela.FormKeyDown(Tecla{'D', true, true});
        view.loteDesejado = lote.campo("ID_LOTE_ABATE");
        tela.FormKeyDown(Tecla{atalho::F3});
        if (!tela.operacaoTela.selecionouLoteAbate || tela.loteEsgotado())
            state.SkipWithError("the lot could not be selected");
    }

    std::vector<double> tempos;
    long long statements = 0;
    std::size_t proximo = 0;
    for (auto _ : state) {
        if (animais.empty() || !tela.operacaoTela.selecionouLoteAbate) break;
        const Animal& animal = animais[proximo++ % animais.size()];
        tela.FormKeyDown(Tecla{atalho::F2});

        const long long antes = conexaoPrincipal().statementsSent();
        const auto inicio = std::chrono::steady_clock::now();
        tela.pacoteLeitorCodigoBarras(animal.leitura);
        const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(tempo.count());
        statements += conexaoPrincipal().statementsSent() - antes;
        tempos.push_back(tempo.count() * 1000);

        const bool aceito =
            caso == Caso::NaoRegistrado
                ? tela.operacaoTela.leuBrinco && tela.RegistroAbate.DIA.idDIA == animal.idDia
                : !tela.operacaoTela.leuBrinco && view.linhaMensagem.texto == "Brinco já foi lido";
        if (!aceito) {
            state.SkipWithError(("unexpected result for " + animal.leitura + ": " +
                                 view.linhaMensagem.texto + " " + view.linhaTecnica.texto)
                                    .c_str());
            break;
        }
    }
    if (!tempos.empty()) {
        state.counters["p50_ms"] = percentil(tempos, 0.50);
        state.counters["p95_ms"] = percentil(tempos, 0.95);
        state.counters["max_ms"] = percentil(tempos, 1.0);
        state.counters["statements"] = double(statements) / double(tempos.size());
        state.counters["tags"] = double(std::min(animais.size(), tempos.size()));
        state.counters["lot"] = lote.campo("ID_LOTE_ABATE").toDouble();
    }
    tela.FormClose();
    Library::instancia().LibExit();
}

benchmark::IterationCount iteracoes() {
    const char* valor = std::getenv("ZANTO_BENCH_ITERATIONS");
    const long long n = valor ? std::atoll(valor) : 0;
    return n > 0 ? n : 500;
}

BENCHMARK_CAPTURE(BM_LeituraBrinco, nao_registrado, Caso::NaoRegistrado)
    ->UseManualTime()
    ->Iterations(iteracoes())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LeituraBrinco, ja_registrado, Caso::JaRegistrado)
    ->UseManualTime()
    ->Iterations(iteracoes())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

BENCHMARK_MAIN();
