// What the user waits for when a search dialog opens on a large result: from the call that opens
// the dialog to its grid having painted the rows, with 100,000 rows of a generated query (ear
// tag, date, weight and name columns) on the library's connection to the plant-scale database of
// scripts/bench.sh (environment: see BenchScan.h). The real Qt dialogs run on the offscreen
// platform; each iteration opens one, waits for the grid's first paint with every row, and
// cancels it (not timed). A title click orders the rows held by the single-value dialog.
// Counters, in ms: p50, p95 and max; statements per operation.
//   ZANTO_BENCH_SEARCH_ROWS   rows of the generated query (default 100000)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchScan.h"
#include "dialogs/TF_PesquisaGlobal7.h"
#include "dialogs/TF_PesquisaGlobal7Report.h"
#include "dialogs/TModeloPesquisa.h"
#include "host/Library.h"

namespace zanto {
namespace {

using namespace bench;
using Relogio = std::chrono::steady_clock;

int linhasPesquisa() {
    const char* valor = std::getenv("ZANTO_BENCH_SEARCH_ROWS");
    const int n = valor ? std::atoi(valor) : 0;
    return n > 0 ? n : 100000;
}

std::string consultaGerada(int linhas) {
    return "SELECT g AS id, lpad(g::text, 15, '1053500') AS brinco, "
           "DATE '2026-01-01' + (g % 365) AS data_abate, (g % 700 + 180.5)::numeric(10,2) AS "
           "peso, 'Animal ' || (g * 7919 % 100003) AS nome FROM "
           "generate_series(1, " +
           std::to_string(linhas) + ") g";
}

// Stops the clock at the grid's first paint that shows every row, then cancels the dialog.
class PrimeiraPintura : public QObject {
  public:
    PrimeiraPintura(QDialog& dialogo, QTableView& grade, int linhas)
        : dialogo_(dialogo), grade_(grade), linhas_(linhas) {
        grade_.viewport()->installEventFilter(this);
    }
    ~PrimeiraPintura() override { grade_.viewport()->removeEventFilter(this); }
    void armar() { pintado_ = false; }
    bool pintado() const { return pintado_; }
    Relogio::time_point quando() const { return quando_; }

  protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo != grade_.viewport() || evento->type() != QEvent::Paint || pintado_ ||
            grade_.model()->rowCount() != linhas_)
            return false;
        static_cast<QObject*>(grade_.viewport())->event(evento);
        quando_ = Relogio::now();
        pintado_ = true;
        QTimer::singleShot(0, &dialogo_, [this] { dialogo_.reject(); });
        return true;
    }

  private:
    QDialog& dialogo_;
    QTableView& grade_;
    int linhas_;
    bool pintado_ = false;
    Relogio::time_point quando_;
};

// A dialog that never paints all the rows is cancelled after this long.
void vigiarAbertura(QDialog& dialogo, const PrimeiraPintura& pintura) {
    QTimer::singleShot(30000, &dialogo, [&dialogo, &pintura] {
        if (!pintura.pintado()) dialogo.reject();
    });
}

void registrar(benchmark::State& state, std::vector<double>& tempos, long long statements) {
    if (tempos.empty()) return;
    state.counters["p50_ms"] = percentil(tempos, 0.50);
    state.counters["p95_ms"] = percentil(tempos, 0.95);
    state.counters["max_ms"] = percentil(tempos, 1.0);
    state.counters["statements"] = double(statements) / double(tempos.size());
}

class Conexao {
  public:
    Conexao() {
        Library::instancia().iniciar();
        Library::instancia().DBSyncXE(textoConexao());
    }
    ~Conexao() { Library::instancia().LibExit(); }
};

// Opens the dialog once per iteration and times the call to `abrir` up to the first painting of
// every row. `preparar` runs before the clock starts.
template <typename Preparar, typename Abrir>
void medirAberturas(benchmark::State& state, QDialog& dialogo, QTableView& grade, int linhas,
                    Preparar preparar, Abrir abrir) {
    PrimeiraPintura pintura(dialogo, grade, linhas);
    std::vector<double> tempos;
    long long statements = 0;
    for (auto _ : state) {
        pintura.armar();
        vigiarAbertura(dialogo, pintura);
        preparar();
        const long long antes = conexaoPrincipal().statementsSent();
        const auto inicio = Relogio::now();
        abrir();
        if (!pintura.pintado()) {
            state.SkipWithError("the dialog never painted every row");
            break;
        }
        const std::chrono::duration<double> tempo = pintura.quando() - inicio;
        state.SetIterationTime(tempo.count());
        tempos.push_back(tempo.count() * 1000);
        statements += conexaoPrincipal().statementsSent() - antes;
    }
    registrar(state, tempos, statements);
}

// The single-value dialog with word search, opened on the whole result.
void BM_PesquisaAbrir100k(benchmark::State& state) {
    Conexao conexao;
    const int linhas = linhasPesquisa();
    const std::string sql = consultaGerada(linhas);
    TF_PesquisaGlobal7& dialogo = *F_PesquisaGlobal7;
    medirAberturas(
        state, dialogo, *dialogo.Grade, linhas, [] {},
        [&] { dialogo.Open(sql, 1, 2, 3, pgStyle::pgWordSearch, ""); });
}

// The multi-value dialog: the statement is described at opening and read by the search that
// runs when the dialog shows.
void BM_PesquisaReportAbrir100k(benchmark::State& state) {
    Conexao conexao;
    const int linhas = linhasPesquisa();
    const std::string sql = consultaGerada(linhas);
    TF_PesquisaGlobal7Report& dialogo = *F_PesquisaGlobal7Report;
    medirAberturas(
        state, dialogo, *dialogo.Grade, linhas, [&] { dialogo.parametrosPesquisa.Sql = sql; },
        [&] { dialogo.Open(); });
}

// A click on a column title of the single-value dialog holding every row.
void BM_PesquisaOrdenarTitulo100k(benchmark::State& state) {
    Conexao conexao;
    const int linhas = linhasPesquisa();
    TF_PesquisaGlobal7& dialogo = *F_PesquisaGlobal7;
    std::vector<double> tempos;
    long long statements = 0;
    QTimer::singleShot(0, &dialogo, [&] {
        QHeaderView& titulos = *dialogo.Grade->horizontalHeader();
        const int colunas[] = {dialogo.modelo().indiceColuna("NOME"),
                               dialogo.modelo().indiceColuna("PESO"),
                               dialogo.modelo().indiceColuna("ID")};
        std::size_t i = 0;
        for (auto _ : state) {
            const long long antes = conexaoPrincipal().statementsSent();
            const auto inicio = Relogio::now();
            emit titulos.sectionClicked(colunas[i++ % 3]);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            const std::chrono::duration<double> tempo = Relogio::now() - inicio;
            state.SetIterationTime(tempo.count());
            tempos.push_back(tempo.count() * 1000);
            statements += conexaoPrincipal().statementsSent() - antes;
        }
        dialogo.reject();
    });
    dialogo.Open(consultaGerada(linhas), 1, 2, 3, pgStyle::pgWordSearch, "");
    registrar(state, tempos, statements);
}

benchmark::IterationCount aberturas() {
    const char* valor = std::getenv("ZANTO_BENCH_ITERATIONS");
    const long long n = valor ? std::atoll(valor) : 0;
    return n > 0 ? n : 20;
}

BENCHMARK(BM_PesquisaAbrir100k)
    ->UseManualTime()
    ->Iterations(aberturas())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaReportAbrir100k)
    ->UseManualTime()
    ->Iterations(aberturas())
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaOrdenarTitulo100k)
    ->UseManualTime()
    ->Iterations(aberturas())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

int main(int argc, char** argv) {
    return zanto::bench::executarComTelas(argc, argv);
}
