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
// BM_ConfirmacaoNaTelaCompleta times a whole confirmation on the same screen (see its comment);
// it needs the distant platform stand-in of bench/distance.sh (ZANTO_BENCH_DISTANT_PLATFORM,
// ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD, ZANTO_CA_FILE) and is skipped without it.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchScan.h"
#include "traceability/PlatformSupport.h"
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
    // Runs the event loop until the paint, or for `ms` at most; whether it was painted. A paint
    // that happened already (inside a handler called directly) ends it at once.
    bool esperar(int ms) {
        if (!pintado_) {
            QTimer limite;
            limite.setSingleShot(true);
            QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
            limite.start(ms);
            laco.exec();
        }
        return pintado_;
    }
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

std::unique_ptr<TF_PontoControleRastreabilidade1> mostrarTela() {
    auto tela = std::make_unique<TF_PontoControleRastreabilidade1>(nullptr);
    tela->show();
    tela->activateWindow();
    QApplication::setActiveWindow(tela.get());
    assentar();
    return tela;
}

// Sets the slaughter date to the lot's day (Shift+Ctrl+D) and picks the lot (F3) through the
// screen's own dialogs. Empty when the screen stands on the lot, else what went wrong.
std::string escolherLoteNaTela(TF_PontoControleRastreabilidade1& tela, const ResultSet& lote) {
    Operador operador(lote.campo("DATA").toString(),
                      QString::fromStdString(lote.campo("NUMERO_LOTE").toString()));
    tecla(&tela, Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
    tecla(&tela, Qt::Key_F3);
    assentar();
    if (!operador.inesperado.empty()) return "unexpected dialog: " + operador.inesperado;
    if (!tela.controlador().operacaoTela.selecionouLoteAbate || tela.controlador().lote.loteEsgotado())
        return "the lot could not be selected";
    return {};
}

void BM_PacoteAteTela(benchmark::State& state, Caso caso) {
    state.SetLabel(
        "timed: reader packet written into the pty to the message line painted on the Qt screen; "
        "a scan only: no confirmation, labels or platform");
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

    auto tela = mostrarTela();
    auto* mensagem = tela->findChild<QLabel*>("lblMensagem");
    auto& op = tela->controlador().operacaoTela;
    if (animais.empty()) {
        state.SkipWithError("no lot of the company has animals for this case");
    } else if (const std::string erro = escolherLoteNaTela(*tela, lote); !erro.empty()) {
        state.SkipWithError(erro.c_str());
    }

    // Made after the screen's label and destroyed before it (the label drops its filters then).
    FimDaPintura pintura(*mensagem);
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
        pintura.esperar(3000);
        const auto ocioso = Relogio::now();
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
            const auto ms = [](auto d) {
                return std::chrono::duration<double, std::milli>(d).count();
            };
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

// The run's label printers: a print spooler of its own (scripts/private-spooler.sh) whose default
// queue, where the identification label's port TSPRN prints, passes raw jobs to the label-printer
// stand-in on 127.0.0.1 (bin/zanto-label-printer, capturing to a file), and a device file for the
// hide label. Both processes are stopped by their ids when the object goes.
class Impressoras {
public:
    Impressoras() {
        char modelo[] = "/tmp/zanto-bench-printers.XXXXXX";
        if (!mkdtemp(modelo)) throw std::runtime_error("cannot create a folder for the printers");
        pasta_ = modelo;
        try {
            const std::string endereco = iniciarImpressora();
            spooler("start '" + pasta_ + "' 'socket://" + endereco + "'");
            spooler("default '" + pasta_ + "'");
        } catch (...) {
            parar();
            throw;
        }
        // This process prints through the private spooler only.
        setenv("CUPS_SERVER", (pasta_ + "/cups.sock").c_str(), 1);
        unsetenv("LPDEST");
        unsetenv("PRINTER");
    }
    ~Impressoras() {
        parar();
        unsetenv("CUPS_SERVER");
    }
    Impressoras(const Impressoras&) = delete;
    Impressoras& operator=(const Impressoras&) = delete;

    std::string arquivoCouro() const { return pasta_ + "/couro.prn"; }
    // Bytes of the identification labels the label printer has received.
    std::uintmax_t recebidos() const {
        std::error_code erro;
        const auto n = std::filesystem::file_size(pasta_ + "/capture.prn", erro);
        return erro ? 0 : n;
    }

private:
    // Starts the label printer on a free port; its first line says where it listens.
    std::string iniciarImpressora() {
        std::error_code erro;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
        const std::string programa =
            (exe.parent_path().parent_path() / "bin" / "zanto-label-printer").string();
        const std::string captura = pasta_ + "/capture.prn";
        int saida[2];
        if (pipe(saida) != 0) throw std::runtime_error("pipe failed");
        impressora_ = fork();
        if (impressora_ == 0) {
            dup2(saida[1], STDOUT_FILENO);
            ::close(saida[0]);
            execl(programa.c_str(), programa.c_str(), "--listen", "0", "--capture", captura.c_str(),
                  "--quiet", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(saida[1]);
        std::string linha;
        char c;
        while (::read(saida[0], &c, 1) == 1 && c != '\n') linha.push_back(c);
        ::close(saida[0]);
        const std::string prefixo = "listen ";
        if (linha.rfind(prefixo, 0) != 0)
            throw std::runtime_error("the label printer did not start: " + programa);
        return linha.substr(prefixo.size());
    }

    void spooler(const std::string& argumentos) const {
        const std::string linha =
            std::string(ZANTO_SOURCE_DIR) + "/scripts/private-spooler.sh " + argumentos;
        if (std::system(linha.c_str()) != 0) throw std::runtime_error("failed: " + linha);
    }

    void parar() {
        if (std::filesystem::exists(pasta_ + "/cupsd.pid")) {
            try {
                spooler("stop '" + pasta_ + "'");
            } catch (const std::exception&) {
            }
        }
        if (impressora_ > 0) {
            kill(impressora_, SIGTERM);
            waitpid(impressora_, nullptr, 0);
            impressora_ = -1;
        }
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }

    std::string pasta_;
    pid_t impressora_ = -1;
};

// Company 1 set up as a station that prints both labels after the commit (identification method
// "E": the identification label at TSPRN, the hide label at the given file, for the lot's purchase
// order too) and asks at confirmation for nothing beyond the DIA's data (no gender, no stamp); the
// ECOTRACE configuration pointed at the platform. Everything changed is put back at the end.
class ParametrosConfirmacao {
public:
    ParametrosConfirmacao(const Value& idLote, const std::string& arquivoCouro,
                          const std::string& urlPlataforma, const std::string& senhaPlataforma) {
        guardar("zanto_pec.parametros", "codigo_empresa = 1",
                {"metodo_identifica_animal_abate", "informa_genero_primeiro_ponto",
                 "informar_veiculo_ponto1", "imprimir_etiqueta_couro_p1",
                 "porta_impressao_ponto1_couro"});
        guardar("zanto_pec.ordem_compra_gado",
                "id_ordem_compra_gado = (SELECT id_ordem_compra_gado FROM zanto_pec.lote_abate "
                "WHERE id_lote_abate = " + idLote.toString() + ")",
                {"imprimir_etiqueta_couro"});
        guardar("zanto_mat.integracao_api", "nome = 'ECOTRACE'", {"url", "usuario", "senha"});
        guardar("zanto_mat.integracao_recurso", "nome_recurso <> 'ConsultaSequencial'",
                {"id_integracao_recurso", "stored_procedure"}, "id_integracao_recurso");

        Query p(conexaoPrincipal(), R"(
            UPDATE zanto_pec.parametros SET metodo_identifica_animal_abate = 'E',
                   informa_genero_primeiro_ponto = 0, informar_veiculo_ponto1 = 0,
                   imprimir_etiqueta_couro_p1 = 1, porta_impressao_ponto1_couro = :PORTA
             WHERE codigo_empresa = 1)");
        p.bind("PORTA", Value(arquivoCouro)).executar();
        Query oc(conexaoPrincipal(), R"(
            UPDATE zanto_pec.ordem_compra_gado SET imprimir_etiqueta_couro = 1
             WHERE id_ordem_compra_gado = (SELECT id_ordem_compra_gado FROM zanto_pec.lote_abate
                                            WHERE id_lote_abate = :LOTE))");
        oc.bind("LOTE", idLote).executar();
        Query api(conexaoPrincipal(), "UPDATE zanto_mat.integracao_api SET url = :URL, usuario = "
                                      ":USUARIO, senha = :SENHA WHERE nome = 'ECOTRACE'");
        api.bind("URL", Value(urlPlataforma))
            .bind("USUARIO", Value(teste::kEmailPlataforma))
            .bind("SENHA", Value(senhaPlataforma));
        if (api.executar() != 1) throw std::runtime_error("no ECOTRACE row in the database");
        Query recursos(conexaoPrincipal(),
                       "UPDATE zanto_mat.integracao_recurso SET stored_procedure = :URL || '/api/' "
                       "|| nome_recurso WHERE nome_recurso <> 'ConsultaSequencial'");
        recursos.bind("URL", Value(urlPlataforma)).executar();
    }
    ~ParametrosConfirmacao() {
        for (const auto& [sql, valores] : desfazer_) {
            try {
                Query q(conexaoPrincipal(), sql);
                for (const auto& [nome, valor] : valores) q.bind(nome, valor);
                q.executar();
            } catch (const std::exception&) {
                // The database is the benchmark's own and dropped after the run.
            }
        }
    }
    ParametrosConfirmacao(const ParametrosConfirmacao&) = delete;
    ParametrosConfirmacao& operator=(const ParametrosConfirmacao&) = delete;

private:
    // Keeps the columns' values of the rows that match, as UPDATEs that put them back (one per
    // row, keyed by `chave` when several rows match).
    void guardar(const std::string& tabela, const std::string& onde,
                 const std::vector<std::string>& colunas, const std::string& chave = {}) {
        std::string lista;
        for (const auto& c : colunas) lista += (lista.empty() ? "" : ", ") + c;
        for (ResultSet r = Query(conexaoPrincipal(), "SELECT " + lista + " FROM " + tabela +
                                                         " WHERE " + onde).abrir();
             !r.eof(); r.proximo()) {
            std::string sql = "UPDATE " + tabela + " SET ";
            std::vector<std::pair<std::string, Value>> valores;
            bool primeira = true;
            for (const auto& c : colunas) {
                if (c == chave) continue;
                sql += (primeira ? "" : ", ") + c + " = :" + c;
                primeira = false;
                valores.emplace_back(c, r.campo(c));
            }
            sql += " WHERE " + (chave.empty() ? onde : chave + " = :" + chave);
            if (!chave.empty()) valores.emplace_back(chave, r.campo(chave));
            desfazer_.emplace_back(sql, std::move(valores));
        }
    }

    std::vector<std::pair<std::string, std::vector<std::pair<std::string, Value>>>> desfazer_;
};

// What a row's timed region holds, shown as its label.
constexpr const char* kRegiaoConfirmacao =
    "timed: F12 to \"CONFIRMADO!\" painted on the Qt screen; labels: identification (ZPL, print "
    "spooler) + hide (field list, device file), both printed before it; platform: TLS stand-in "
    "at a distance (bench/distance.sh), kept connection";

// Everything the operator waits for after F12, on the real Qt screen: the registration's
// transaction, the report to the platform stand-in at a distance, the commit, both labels printed
// and "CONFIRMADO!" painted. Each iteration reads an unregistered animal's ear tag from the reader
// (not timed, waiting for "Brinco OK" painted), then presses F12 and stops the clock when the
// message line has painted "CONFIRMADO!". Skipped without the distant stand-in (set up by
// bench/distance.sh, as for confirmation_bench's BM_ConfirmacaoPlataformaDistante).
void BM_ConfirmacaoNaTelaCompleta(benchmark::State& state) {
    state.SetLabel(kRegiaoConfirmacao);
    const char* url = std::getenv("ZANTO_BENCH_DISTANT_PLATFORM");
    const char* senha = std::getenv("ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD");
    if (!url || !*url || !senha) {
        state.SkipWithError(
            "no distant platform stand-in: ZANTO_BENCH_DISTANT_PLATFORM and "
            "ZANTO_BENCH_DISTANT_PLATFORM_PASSWORD are not set (bench/distance.sh sets them up)");
        return;
    }
    if (!std::getenv("ClientName")) setenv("ClientName", "DEMO-STATION", 1);
    teste::Pty leitor;
    teste::AmbienteSerial ambiente("COM1=" + leitor.escravo);
    std::unique_ptr<Impressoras> impressoras;
    try {
        impressoras = std::make_unique<Impressoras>();
        Library::instancia().iniciar();
        Library::instancia().DBSyncXE(textoConexao());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const ResultSet lote = escolherLote(Caso::NaoRegistrado);
    const std::vector<Animal> animais =
        lote.vazio() ? std::vector<Animal>{}
                     : animaisDoLote(lote.campo("ID_LOTE_ABATE"), Caso::NaoRegistrado, true, true);
    {
        std::unique_ptr<ParametrosConfirmacao> parametros;
        if (!lote.vazio())
            parametros = std::make_unique<ParametrosConfirmacao>(
                lote.campo("ID_LOTE_ABATE"), impressoras->arquivoCouro(), url, senha);
        auto tela = mostrarTela();
        auto* mensagem = tela->findChild<QLabel*>("lblMensagem");
        auto* tecnica = tela->findChild<QLabel*>("lblMensagemTecnica");
        if (animais.empty()) {
            state.SkipWithError("no lot of the company has complete DIAs to confirm");
        } else if (const std::string erro = escolherLoteNaTela(*tela, lote); !erro.empty()) {
            state.SkipWithError(erro.c_str());
        }
        FimDaPintura pintura(*mensagem);
        std::vector<double> tempos;
        long long statements = 0;
        std::size_t proximo = 0;
        const auto falhar = [&](const std::string& texto) {
            state.SkipWithError((texto + ": " + mensagem->text().toStdString() + " " +
                                 tecnica->text().toStdString())
                                    .c_str());
        };
        for (auto _ : state) {
            if (animais.empty() || !tela->controlador().operacaoTela.selecionouLoteAbate) break;
            if (proximo >= animais.size()) {
                state.SkipWithError("no animals left in the lot");
                break;
            }
            const Animal& animal = animais[proximo++];
            tecla(tela.get(), Qt::Key_F2);
            mensagem->clear();
            assentar();
            pintura.armar("Brinco OK");
            if (!leitor.escrever(animal.leitura + "\r") || !pintura.esperar(3000)) {
                falhar("no \"Brinco OK\" for " + animal.leitura);
                break;
            }
            std::filesystem::remove(impressoras->arquivoCouro());
            mensagem->clear();
            assentar();

            pintura.armar("CONFIRMADO!");
            const long long statementsAntes = conexaoPrincipal().statementsSent();
            const auto inicio = Relogio::now();
            // Posted like a key from the keyboard, so that the confirmation runs in the loop
            // the paint ends.
            for (const auto tipo : {QEvent::KeyPress, QEvent::KeyRelease})
                QApplication::postEvent(tela.get(),
                                        new QKeyEvent(tipo, Qt::Key_F12, Qt::NoModifier));
            if (!pintura.esperar(10000)) {
                falhar("no \"CONFIRMADO!\" for " + animal.leitura);
                break;
            }
            const std::chrono::duration<double> tempo = pintura.quando() - inicio;
            state.SetIterationTime(tempo.count());
            tempos.push_back(tempo.count() * 1000);
            statements += conexaoPrincipal().statementsSent() - statementsAntes;
            std::error_code semArquivo;
            const auto couro = std::filesystem::file_size(impressoras->arquivoCouro(), semArquivo);
            if (semArquivo || couro == 0) {
                falhar("no hide label printed for " + animal.leitura);
                break;
            }
        }
        if (!tempos.empty()) {
            state.counters["p50_ms"] = percentil(tempos, 0.50);
            state.counters["p95_ms"] = percentil(tempos, 0.95);
            state.counters["max_ms"] = percentil(tempos, 1.0);
            state.counters["samples"] = double(tempos.size());
            state.counters["statements"] = double(statements) / double(tempos.size());
            // The spooler passes the identification labels on after the screen has moved on:
            // each one must reach the printer.
            for (int i = 0; i < 100 && impressoras->recebidos() == 0; ++i)
                QThread::msleep(100);
            if (impressoras->recebidos() == 0)
                state.SkipWithError("no identification label reached the label printer");
        }
        tela->close();
    }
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
// 200 confirmations: a p95 of 100 samples would be their top five alone.
BENCHMARK(BM_ConfirmacaoNaTelaCompleta)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanto

int main(int argc, char** argv) {
    return zanto::bench::executarComTelas(argc, argv);
}
