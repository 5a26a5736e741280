// The line panel's reads at plant scale: the home page's figures (one reading of the line, as
// the panel's reader does for every change), a trace answer by ear tag and by badge (the search
// and the page's answer: one story, or the list of a badge's days), and a lot's page.
// Counters: p50, p95 and max in milliseconds.
//   ZANTO_BENCH_SERVER          "host:port/database" (host may be a socket folder)
//   ZANTO_BENCH_PANEL_USER      a panel login (db/create-panel-login.sql)
//   ZANTO_BENCH_PANEL_PASSWORD  its password
//   ZANTO_BENCH_ITERATIONS      readings per case (default 200)
// bench/panel.sh prepares a database and runs it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "Banco.h"
#include "Consultas.h"

namespace {

std::string variavel(const char* nome) {
    const char* v = std::getenv(nome);
    if (!v || !*v) throw std::runtime_error(std::string(nome) + " is not set (see bench/panel_bench.cpp)");
    return v;
}

painel::Banco& banco() {
    static painel::Banco b([] {
        painel::Configuracao c;
        const std::string servidor = variavel("ZANTO_BENCH_SERVER");
        const auto barra = servidor.rfind('/');
        const auto doisPontos = servidor.rfind(':', barra);
        c.bancoHost = servidor.substr(0, doisPontos);
        c.bancoPorta = servidor.substr(doisPontos + 1, barra - doisPontos - 1);
        c.bancoNome = servidor.substr(barra + 1);
        c.bancoUsuario = variavel("ZANTO_BENCH_PANEL_USER");
        c.bancoSenha = variavel("ZANTO_BENCH_PANEL_PASSWORD");
        return c;
    }());
    return b;
}

benchmark::IterationCount iteracoes() {
    const char* v = std::getenv("ZANTO_BENCH_ITERATIONS");
    const long long n = v ? std::atoll(v) : 0;
    return n > 0 ? n : 200;
}

double percentil(std::vector<double> tempos, double p) {
    if (tempos.empty()) return 0;
    std::sort(tempos.begin(), tempos.end());
    return tempos[std::min(tempos.size() - 1, static_cast<std::size_t>(p * static_cast<double>(tempos.size())))];
}

// Keys of registrations spread over the whole history.
std::vector<std::string> chaves(const std::string& coluna) {
    const painel::Resultado r = banco().consultar(
        "SELECT " + coluna + " AS k FROM zanto_pec.registro_abate TABLESAMPLE SYSTEM (1) "
        "WHERE " + coluna + " IS NOT NULL LIMIT 500");
    std::vector<std::string> ks;
    for (std::size_t i = 0; i < r.linhas.size(); ++i) ks.push_back(r.valor(i, "k"));
    if (ks.empty()) throw std::runtime_error("no registrations to trace");
    return ks;
}

template <typename Passo>
void medir(benchmark::State& state, Passo passo) {
    std::vector<double> tempos;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        passo(i++);
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    state.counters["p50_ms"] = percentil(tempos, 0.50);
    state.counters["p95_ms"] = percentil(tempos, 0.95);
    state.counters["max_ms"] = tempos.empty() ? 0 : *std::max_element(tempos.begin(), tempos.end());
}

void BM_PaginaInicial(benchmark::State& state) {
    painel::Consultas c(banco());
    medir(state, [&](std::size_t) { benchmark::DoNotOptimize(c.linhaAgora()); });
}

void rastrear(benchmark::State& state, const std::string& coluna) {
    painel::Consultas c(banco());
    const std::vector<std::string> ks = chaves(coluna);
    medir(state, [&](std::size_t i) {
        const painel::Resposta r = c.responder(ks[i % ks.size()]);
        if (r.achados.registros.empty()) throw std::runtime_error("key not found: " + ks[i % ks.size()]);
        benchmark::DoNotOptimize(r);
    });
}

void BM_RastreioBrinco(benchmark::State& state) { rastrear(state, "numero_brinco"); }
void BM_RastreioCracha(benchmark::State& state) { rastrear(state, "cracha"); }

void BM_Lote(benchmark::State& state) {
    painel::Consultas c(banco());
    const std::vector<std::string> ks = chaves("id_lote_abate");
    medir(state, [&](std::size_t i) { benchmark::DoNotOptimize(c.lote(std::stoll(ks[i % ks.size()]))); });
}

BENCHMARK(BM_PaginaInicial)->Iterations(iteracoes())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RastreioBrinco)->Iterations(iteracoes())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RastreioCracha)->Iterations(iteracoes())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lote)->Iterations(iteracoes())->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
