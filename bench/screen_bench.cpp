// What the operator feels of one ear-tag scan: from the reader's packet written into the serial
// port to the checkpoint screen having painted the resulting message line. The real Qt screen
// runs on the offscreen platform, its barcode reader (the station's COM1) is a pseudo-terminal,
// and the database is the plant-scale one of scripts/bench.sh. Environment: see BenchScan.h.
//
// The slaughter date is set with Shift+Ctrl+D and the lot is picked with F3 through the screen's
// own dialogs. Each iteration presses F2 (not timed), lets the screen settle, then writes one
// packet and stops the clock right after the message label's paint event has painted the
// expected text ("Brinco OK", or "Brinco já foi lido" for a registered tag). Counters, in ms:
// p50, p95 and max to the paint; p95 until the screen is idle again (the reading's handler has
// returned); the part of the time to the paint spent waiting for the database, and the share
// outside it; statements per scan. Where the time goes, from the event loop's own events (p50 and
// p95 of each): read_ (packet written to the reader port's notifier firing: pty, kernel, wake-up),
// handle_ (from there to the screen's last update request before the paint, less the database:
// framing, queue, controller, widget updates), paint_ (from that update request to the message
// label painted: the window's repaint up to the label).
//   ZANTO_BENCH_TIMELINE=FILE  appends, for every scan, each event the application delivered
//                              between the packet and the paint, with its time and receiver
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchScan.h"
#include "devices/DevicesSupport.h"
#include "host/Library.h"
#include "screen/TF_PontoControlePesquisaLote.h"
#include "screen/TF_PontoControleRastreabilidade1.h"

namespace zanto {
namespace {

using namespace bench;
using Relogio = std::chrono::steady_clock;

// Stops the clock after the label has painted the wanted text: the filter lets the label paint
// itself, then takes the time and the database's share up to that moment.
class FimDaPintura : public QObject {
public:
    explicit FimDaPintura(QLabel& rotulo) : rotulo_(rotulo) { rotulo_.installEventFilter(this); }

    void armar(const QString& esperado) {
        esperado_ = esperado;
        pintado_ = false;
    }
    bool pintado() const { return pintado_; }
    Relogio::time_point quando() const { return quando_; }
    std::chrono::nanoseconds bancoAtePintar() const { return banco_; }
    QEventLoop laco;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (alvo != &rotulo_ || evento->type() != QEvent::Paint || pintado_ ||
            rotulo_.text() != esperado_)
            return false;
        static_cast<QObject&>(rotulo_).event(evento);
        quando_ = Relogio::now();
        banco_ = conexaoPrincipal().tempoNoServidor();
        pintado_ = true;
        laco.quit();  // returns once the reading's handler, which holds the paint, has returned
        return true;
    }

private:
    QLabel& rotulo_;
    QString esperado_;
    bool pintado_ = false;
    Relogio::time_point quando_;
    std::chrono::nanoseconds banco_{0};
};

// Takes the times of the events that mark a reading's way to the screen: the reader port's
// socket notifier firing, and the screen's update requests (each one a repaint of the window).
// Watches every event of the application while armed, until the message label has painted.
class Etapas : public QObject {
public:
    Etapas(const QWidget& tela, const FimDaPintura& pintura, std::FILE* linhaDoTempo)
        : tela_(tela), pintura_(pintura), linhaDoTempo_(linhaDoTempo) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Etapas() override { QCoreApplication::instance()->removeEventFilter(this); }

    void armar(Relogio::time_point inicio) {
        inicio_ = inicio;
        lido_.reset();
        atualizacao_.reset();
        armado_ = true;
        if (linhaDoTempo_) std::fprintf(linhaDoTempo_, "== scan\n");
    }
    void desarmar() { armado_ = false; }
    std::optional<Relogio::time_point> lido() const { return lido_; }
    std::optional<Relogio::time_point> atualizacao() const { return atualizacao_; }
    std::chrono::nanoseconds bancoNaAtualizacao() const { return bancoNaAtualizacao_; }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (!armado_ || pintura_.pintado()) return false;
        const auto agora = Relogio::now();
        if (evento->type() == QEvent::SockAct && !lido_) lido_ = agora;
        if (evento->type() == QEvent::UpdateRequest && alvo == &tela_) {
            atualizacao_ = agora;
            bancoNaAtualizacao_ = conexaoPrincipal().tempoNoServidor();
        }
        if (linhaDoTempo_)
            std::fprintf(linhaDoTempo_, "%9.3f ms  db %9.3f ms  event %4d  %s %s\n",
                         std::chrono::duration<double, std::milli>(agora - inicio_).count(),
                         std::chrono::duration<double, std::milli>(
                             conexaoPrincipal().tempoNoServidor())
                             .count(),
                         int(evento->type()), alvo->metaObject()->className(),
                         alvo->objectName().toUtf8().constData());
        return false;
    }

private:
    const QWidget& tela_;
    const FimDaPintura& pintura_;
    std::FILE* linhaDoTempo_;
    bool armado_ = false;
    Relogio::time_point inicio_;
    std::optional<Relogio::time_point> lido_, atualizacao_;
    std::chrono::nanoseconds bancoNaAtualizacao_{0};
};

void tecla(QWidget* alvo, int codigo, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
    QKeyEvent pressiona(QEvent::KeyPress, codigo, modificadores);
    QApplication::sendEvent(alvo, &pressiona);
    QKeyEvent solta(QEvent::KeyRelease, codigo, modificadores);
    QApplication::sendEvent(alvo, &solta);
}

// Answers the screen's dialogs as the operator would: the date prompt with the lot's day, the
// lot picker with the lot's row. Anything else modal is closed and reported.
class Operador : public QObject {
public:
    Operador(std::string data, QString numeroLote)
        : data_(std::move(data)), numeroLote_(std::move(numeroLote)) {
        vigia_.setInterval(10);
        connect(&vigia_, &QTimer::timeout, this, [this] { responder(); });
        vigia_.start();
    }
    std::string inesperado;

private:
    void responder() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* prompt = qobject_cast<QInputDialog*>(modal)) {
            prompt->setTextValue(QString::fromStdString(data_));
            prompt->accept();
        } else if (auto* picker = qobject_cast<TF_PontoControlePesquisaLote*>(modal)) {
            auto* grade = picker->findChild<QTableWidget*>();
            for (int linha = 0; grade && linha < grade->rowCount(); ++linha)
                if (grade->item(linha, 1) && grade->item(linha, 1)->text() == numeroLote_)
                    grade->selectRow(linha);
            for (auto* botao : picker->findChildren<QToolButton*>())
                if (botao->text() == "<F12> &Ok") botao->click();
        } else {
            inesperado = modal->windowTitle().toStdString();
            modal->close();
        }
    }

    std::string data_;
    QString numeroLote_;
    QTimer vigia_;
};

void assentar() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void BM_PacoteAteTela(benchmark::State& state, Caso caso) {
    if (!std::getenv("ClientName")) setenv("ClientName", "DEMO-STATION", 1);
    teste::Pty leitor;
    // The demo station's barcode reader is COM1: packets end with CR.
    teste::AmbienteSerial ambiente("COM1=" + leitor.escravo);
    try {
        Library::instancia().iniciar();
        Library::instancia().DBSyncXE(textoConexao());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const ResultSet lote = escolherLote(caso);
    const std::vector<Animal> animais =
        lote.vazio() ? std::vector<Animal>{}
                     : animaisDoLote(lote.campo("ID_LOTE_ABATE"), caso, true);
    const QString esperado = QString::fromUtf8(
        caso == Caso::NaoRegistrado ? "Brinco OK" : "Brinco já foi lido");

    auto tela = std::make_unique<TF_PontoControleRastreabilidade1>(nullptr);
    tela->show();
    tela->activateWindow();
    QApplication::setActiveWindow(tela.get());
    assentar();
    auto* mensagem = tela->findChild<QLabel*>("lblMensagem");
    auto& op = tela->controlador().operacaoTela;
    if (animais.empty()) {
        state.SkipWithError("no lot of the company has animals for this case");
    } else {
        Operador operador(lote.campo("DATA").toString(), QString::fromStdString(lote.campo("NUMERO_LOTE").toString()));
        tecla(tela.get(), Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
        tecla(tela.get(), Qt::Key_F3);
        assentar();
        if (!operador.inesperado.empty())
            state.SkipWithError(("unexpected dialog: " + operador.inesperado).c_str());
        else if (!op.selecionouLoteAbate || tela->controlador().loteEsgotado())
            state.SkipWithError("the lot could not be selected");
    }

    // Made after the screen's label and destroyed before it (the label drops its filters then).
    FimDaPintura pintura(*mensagem);
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &pintura.laco, &QEventLoop::quit);
    std::FILE* linhaDoTempo = nullptr;
    if (const char* arquivo = std::getenv("ZANTO_BENCH_TIMELINE"); arquivo && *arquivo)
        linhaDoTempo = std::fopen(arquivo, "a");
    Etapas etapas(*tela, pintura, linhaDoTempo);
    std::vector<double> atePintar, ateOcioso, noBanco, leitura, tratamento, repintura;
    long long statements = 0;
    std::size_t proximo = 0;
    for (auto _ : state) {
        if (animais.empty() || !op.selecionouLoteAbate) break;
        const Animal& animal = animais[proximo++ % animais.size()];
        tecla(tela.get(), Qt::Key_F2);
        // The previous scan's text would count as this one's paint: the line starts blank.
        if (mensagem->text() == esperado) mensagem->clear();
        assentar();

        pintura.armar(esperado);
        const long long statementsAntes = conexaoPrincipal().statementsSent();
        const auto bancoAntes = conexaoPrincipal().tempoNoServidor();
        const auto inicio = Relogio::now();
        etapas.armar(inicio);
        if (!leitor.escrever(animal.leitura + "\r")) {
            state.SkipWithError("cannot write into the pseudo-terminal");
            break;
        }
        limite.start(3000);
        pintura.laco.exec();
        const auto ocioso = Relogio::now();
        limite.stop();
        etapas.desarmar();
        if (!pintura.pintado()) {
            state.SkipWithError(("no paint of \"" + esperado.toStdString() + "\" for " +
                                 animal.leitura + ": " + mensagem->text().toStdString())
                                    .c_str());
            break;
        }
        const std::chrono::duration<double> tempo = pintura.quando() - inicio;
        state.SetIterationTime(tempo.count());
        atePintar.push_back(tempo.count() * 1000);
        ateOcioso.push_back(std::chrono::duration<double>(ocioso - inicio).count() * 1000);
        noBanco.push_back(
            std::chrono::duration<double>(pintura.bancoAtePintar() - bancoAntes).count() * 1000);
        statements += conexaoPrincipal().statementsSent() - statementsAntes;
        if (etapas.lido() && etapas.atualizacao()) {
            const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
            leitura.push_back(ms(*etapas.lido() - inicio));
            tratamento.push_back(ms(*etapas.atualizacao() - *etapas.lido()) -
                                 ms(etapas.bancoNaAtualizacao() - bancoAntes));
            repintura.push_back(ms(pintura.quando() - *etapas.atualizacao()));
        }
        const bool aceito = caso == Caso::NaoRegistrado
                                ? op.leuBrinco &&
                                      tela->controlador().RegistroAbate.DIA.idDIA == animal.idDia
                                : !op.leuBrinco;
        if (!aceito) {
            state.SkipWithError(("unexpected state after " + animal.leitura).c_str());
            break;
        }
    }
    if (!atePintar.empty()) {
        double total = 0, banco = 0;
        for (std::size_t i = 0; i < atePintar.size(); ++i) {
            total += atePintar[i];
            banco += noBanco[i];
        }
        const double n = double(atePintar.size());
        state.counters["p50_ms"] = percentil(atePintar, 0.50);
        state.counters["p95_ms"] = percentil(atePintar, 0.95);
        state.counters["max_ms"] = percentil(atePintar, 1.0);
        state.counters["idle_p95_ms"] = percentil(ateOcioso, 0.95);
        state.counters["db_mean_ms"] = banco / n;
        state.counters["outside_db_pct"] = total > 0 ? 100 * (total - banco) / total : 0;
        state.counters["statements"] = double(statements) / n;
        state.counters["read_p50_ms"] = percentil(leitura, 0.50);
        state.counters["read_p95_ms"] = percentil(leitura, 0.95);
        state.counters["handle_p50_ms"] = percentil(tratamento, 0.50);
        state.counters["handle_p95_ms"] = percentil(tratamento, 0.95);
        state.counters["paint_p50_ms"] = percentil(repintura, 0.50);
        state.counters["paint_p95_ms"] = percentil(repintura, 0.95);
    }
    if (linhaDoTempo) std::fclose(linhaDoTempo);
    tela->close();
    tela.reset();
    Library::instancia().LibExit();
}

// At least 300 scans per case.
benchmark::IterationCount scans() { return std::max<benchmark::IterationCount>(300, iteracoes()); }

BENCHMARK_CAPTURE(BM_PacoteAteTela, nao_registrado, Caso::NaoRegistrado)
    ->UseManualTime()
    ->Iterations(scans())
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PacoteAteTela, ja_registrado, Caso::JaRegistrado)
    ->UseManualTime()
    ->Iterations(scans())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

int main(int argc, char** argv) {
    return zanto::bench::executarComTelas(argc, argv);
}
