// One ear-tag scan at the checkpoint screen (a 15-digit reading from the barcode reader, with a
// lot selected) against a plant-scale host database (scripts/generate-scale-data.sh).
// Environment: see BenchScan.h; ClientName is the station whose parameters the screen loads
// (default DEMO-STATION).
// The screen is shown on an in-memory view, the slaughter date is set to the lot's day
// (Shift+Ctrl+D) and the lot is picked with F3, as an operator would. Each iteration presses F2
// (not timed) and times one reader packet. Counters: p50 and p95 of the scan in milliseconds and
// the statements the scan sent. The tags of each case are shuffled so that consecutive scans do
// not touch neighbouring index pages.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchScan.h"
#include "checkpoint/CheckpointController.h"
#include "host/Library.h"
#include "support/MemoryView.h"

namespace zanto {
namespace {

using namespace bench;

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
        if (!tela.operacaoTela.selecionouLoteAbate || tela.lote.loteEsgotado())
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
