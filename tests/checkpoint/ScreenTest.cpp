// The real Qt screen, offscreen: layout rules, tool-bar arrangement, and typing into it.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "devices/DevicesSupport.h"
#include "devices/LeitoresSerie.h"
#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TF_Aviso.h"
#include "screen/BarraEstado.h"
#include "screen/TComLed.h"
#include "screen/TF_PontoControlePesquisaLote.h"
#include "screen/TF_PontoControleRastreabilidade1.h"
#include "support/Connected.h"
#include "support/EnvironmentGuard.h"
#include "support/Modais.h"

namespace zanto::teste {
namespace {

class TelaReal : public Conectado {
protected:
    void SetUp() override {
        Conectado::SetUp();
        // No serial device is opened by these tests.
        banco.admin("UPDATE zanto_pcp.parametro_balanca SET terminal_sem_porta_serial = 1");
    }
    void TearDown() override {
        tela.reset();
        Conectado::TearDown();
    }
    void abrir() {
        tela = std::make_unique<TF_PontoControleRastreabilidade1>(nullptr);
        tela->show();
        tela->activateWindow();
        QApplication::setActiveWindow(tela.get());
        QApplication::processEvents();
    }
    template <typename T = QWidget>
    T* componente(const char* nome) {
        T* achado = tela->findChild<T*>(nome);
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    bool visivel(const char* nome) { return componente(nome)->isVisibleTo(tela.get()); }
    void digitar(QWidget* alvo, int tecla, const QString& texto = {}) {
        QKeyEvent pressiona(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(alvo, &pressiona);
        QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(alvo, &solta);
    }
    // F3 opens the lot picker, whose Ok takes the first lot of the schedule. Any other box that
    // shows meanwhile is closed and reported.
    void escolherPrimeiroLote() {
        QTimer vigia;
        std::vector<std::string> inesperados;
        vigia.setInterval(20);
        QObject::connect(&vigia, &QTimer::timeout, [&vigia, &inesperados] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* picker = qobject_cast<TF_PontoControlePesquisaLote*>(modal);
            if (!picker) {
                if (auto* caixa = qobject_cast<QMessageBox*>(modal)) {
                    inesperados.push_back(caixa->text().toStdString());
                    caixa->close();
                }
                return;
            }
            vigia.stop();
            // Without its Ok button the picker would stay open until the test's time-out.
            executarNoModal([&] {
                bool clicou = false;
                for (auto* botao : picker->findChildren<QToolButton*>())
                    if (botao->text() == "<F12> &Ok") {
                        botao->click();
                        clicou = true;
                    }
                ASSERT_TRUE(clicou) << "the lot picker has no \"<F12> &Ok\" button";
            });
        });
        vigia.start();
        digitar(tela.get(), Qt::Key_F3);
        EXPECT_TRUE(inesperados.empty()) << inesperados.front();
    }
    void digitarTexto(QWidget* alvo, const QString& texto) {
        for (QChar c : texto) digitar(alvo, c.toUpper().unicode(), QString(c));
    }

    VariavelAmbiente estacao{"ClientName", "DEMO-STATION"};
    std::unique_ptr<TF_PontoControleRastreabilidade1> tela;
};

TEST_F(TelaReal, LayoutPelosParametrosDaEstacao) {
    struct Caso {
        const char* sql;
        bool rfid, genero, carimbo, classificacao;
        int altura;
    } casos[] = {
        {"", false, true, true, true, 742},
        {"UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 1, tipo_leitor_2 = 'N'; "
         "UPDATE zanto_pec.parametros SET informa_genero_primeiro_ponto = 0, "
         "nao_altera_classif_ponto_ant = 0",
         true, false, true, false, 664},
        {"UPDATE zanto_pcp.parametro_balanca SET ativa_leitor_2 = 0; "
         "UPDATE zanto_pec.parametros SET informa_genero_primeiro_ponto = 1, "
         "informar_veiculo_ponto1 = 0, nao_altera_classif_ponto_ant = 1",
         false, true, false, true, 742},
    };
    for (const auto& caso : casos) {
        if (*caso.sql) banco.admin(caso.sql);
        abrir();
        EXPECT_EQ(tela->windowTitle(), "Ponto de Controle da Rastreabilidade #1");
        EXPECT_EQ(visivel("pnlRFID"), caso.rfid) << caso.sql;
        EXPECT_EQ(visivel("btnLeitorRFID"), caso.rfid) << caso.sql;
        EXPECT_EQ(visivel("ledLeitorRFID"), caso.rfid) << caso.sql;
        EXPECT_EQ(visivel("pnlGenero"), caso.genero) << caso.sql;
        EXPECT_EQ(visivel("pnlCarimbo"), caso.carimbo) << caso.sql;
        EXPECT_EQ(visivel("pnlClassificacao"), caso.classificacao) << caso.sql;
        // The screen's own height; the status line sits under it.
        const BarraEstado& linha = tela->barraEstado();
        EXPECT_EQ(tela->height() - linha.height(), caso.altura) << caso.sql;
        EXPECT_EQ(linha.y(), tela->areaConteudo()->geometry().bottom() + 1) << caso.sql;
        EXPECT_EQ(linha.texto(Indicador::Banco).left(18), "Banco: conectado (") << caso.sql;
        EXPECT_TRUE(visivel("pnlSequenciaGerada"));
        // The tool bar closes the gap of a hidden button: the visible buttons and lamps follow
        // one another by tag without holes (only the untagged separator keeps its own place).
        TBarraFerramentas& barra = tela->barraFerramentas();
        std::vector<QWidget*> visiveis;
        for (int i = 0; i < barra.quantidade(); ++i) {
            QWidget* item = barra.item(i);
            const bool separadorSemTag = barra.tag(i) == 0 && item->objectName().isEmpty();
            if (item->isVisibleTo(&barra) && !separadorSemTag) visiveis.push_back(item);
        }
        std::sort(visiveis.begin(), visiveis.end(),
                  [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        for (std::size_t i = 1; i < visiveis.size(); ++i)
            EXPECT_EQ(visiveis[i]->x(), visiveis[i - 1]->x() + visiveis[i - 1]->width())
                << visiveis[i]->objectName().toStdString();
        tela->close();
    }
}

TEST_F(TelaReal, OperadorDigitaLoteBrincoECracha) {
    abrir();
    ASSERT_EQ(tela->controlador().operacaoTela.atalhoAcionado, atalho::F3);
    auto* brinco = componente<QLineEdit>("edtBrinco");
    auto* mensagem = componente<QLabel>("lblMensagem");
    escolherPrimeiroLote();
    EXPECT_TRUE(tela->controlador().operacaoTela.selecionouLoteAbate);
    EXPECT_EQ(componente<QLabel>("lblAtalhoBrinco")->text(), "F2");
    // F2 enters the ear-tag field: type a 15-digit tag and Enter.
    digitar(tela.get(), Qt::Key_F2);
    ASSERT_TRUE(brinco->isEnabled());
    EXPECT_TRUE(brinco->hasFocus());
    digitarTexto(brinco, "105350001001084");
    digitar(brinco, Qt::Key_Return, "\r");
    EXPECT_EQ(brinco->text(), "0105350001001084");
    EXPECT_EQ(mensagem->text(), "Brinco OK");
    EXPECT_EQ(tela->controlador().operacaoTela.atalhoAcionado, atalho::F4);
    // A letter in the ear tag is refused.
    digitar(tela.get(), Qt::Key_F2);
    brinco->clear();
    digitarTexto(brinco, "12A4");
    digitar(brinco, Qt::Key_Return, "\r");
    EXPECT_EQ(mensagem->text(), "NÚMERO DO BRINCO INVÁLIDO!");
    tela->close();
}

// The colours the controller gives the message lines and a field take effect at each step, also
// when a step repeats the colour before it or returns to an earlier one.
TEST_F(TelaReal, CoresDasLinhasDeMensagemEDosCamposSeguemCadaPasso) {
    abrir();
    auto* mensagem = componente<QLabel>("lblMensagem");
    auto* tecnica = componente<QLabel>("lblMensagemTecnica");
    auto* brinco = componente<QLineEdit>("edtBrinco");
    const auto cor = [](QWidget* w, QPalette::ColorRole papel) {
        w->ensurePolished();
        return w->palette().color(papel);
    };
    // A red field is white on red; otherwise the field's text takes the colour.
    const struct {
        Cor cor;
        QColor texto;
    } passos[] = {
        {Cor::Vermelho, Qt::red}, {Cor::Vermelho, Qt::red}, {Cor::Branco, Qt::white},
        {Cor::Azul, Qt::blue},    {Cor::Vermelho, Qt::red}, {Cor::Branco, Qt::white},
    };
    const QColor fundoNormal = cor(brinco, QPalette::Base);
    int passo = 0;
    for (const auto& p : passos) {
        SCOPED_TRACE(passo++);
        tela->mensagem("texto", p.cor);
        tela->mensagemTecnica("tecnica", p.cor, 0);
        tela->colorirCampo(Area::Brinco, p.cor);
        EXPECT_EQ(cor(mensagem, QPalette::WindowText), p.texto);
        EXPECT_EQ(cor(tecnica, QPalette::WindowText), p.texto);
        if (p.cor == Cor::Vermelho) {
            EXPECT_EQ(cor(brinco, QPalette::Base), QColor(Qt::red));
            EXPECT_EQ(cor(brinco, QPalette::Text), QColor(Qt::white));
        } else {
            EXPECT_EQ(cor(brinco, QPalette::Base), fundoNormal);
            EXPECT_EQ(cor(brinco, QPalette::Text), p.texto);
        }
    }
}

TEST_F(TelaReal, PacoteDoLeitorSerialChegaATela) {
    AmbienteSerial ambiente;
    Pty leitor;
    ASSERT_FALSE(leitor.escravo.empty());
    banco.admin("UPDATE zanto_pcp.parametro_balanca SET terminal_sem_porta_serial = 0, "
                "tipo_leitor = 'S', porta_leitor = '" + leitor.escravo +
                "', string_inicio_leitor = NULL, string_fim_leitor = E'\\r', ativa_leitor_2 = 0");
    abrir();
    EXPECT_TRUE(componente<TComLed>("ledLeitor")->aceso());
    EXPECT_EQ(tela->barraEstado().texto(Indicador::Leitor1).toStdString(),
              "Leitor 1: aberto (" + leitor.escravo + ")");
    escolherPrimeiroLote();
    auto* mensagem = componente<QLabel>("lblMensagem");
    ASSERT_TRUE(leitor.escrever("0105350001001073\r"));
    EXPECT_TRUE(esperarAte([&] { return mensagem->text() == "Brinco OK"; }))
        << mensagem->text().toStdString();
    EXPECT_EQ(componente<QLineEdit>("edtBrinco")->text(), "0105350001001073");
    // Closing the screen closes the reader port and keeps its settings in PORT.INI.
    tela->close();
    EXPECT_FALSE(componente<TComLed>("ledLeitor")->aceso());
    EXPECT_TRUE(std::filesystem::exists(ambiente.pastaTrabalho() + "PORT.INI"));
}

// The reader ports hold no widget: the screen gives them its warning box, so a reader on a port
// that does not exist is told to the operator in a box when the screen shows.
TEST_F(TelaReal, LeitorIndisponivelAvisaNaCaixa) {
    AmbienteSerial ambiente;
    const std::string porta = ambiente.pastaTrabalho() + "sem-leitor";
    banco.admin("UPDATE zanto_pcp.parametro_balanca SET terminal_sem_porta_serial = 0, "
                "tipo_leitor = 'S', porta_leitor = '" + porta + "', ativa_leitor_2 = 0");
    std::vector<std::string> caixas;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&caixas] {
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            caixas.push_back(caixa->windowTitle().toStdString() + " " +
                             caixa->text().toStdString());
            caixa->close();
        }
    });
    vigia.start();
    abrir();
    esperarAte([&] { return !caixas.empty(); });
    EXPECT_EQ(caixas,
              std::vector<std::string>{".:: Advertência ::. " + textoPortaIndisponivel(porta)});
    EXPECT_FALSE(componente<TComLed>("ledLeitor")->aceso());
}

// The F4 notice "the badge is read at checkpoint #2" holds the screen, opened by a scanned F4 or
// by the key. An ear-tag packet written into the port while it is open (back to back) gives the
// same screen as the packet written after it closed (far apart).
TEST_F(TelaReal, PacoteDuranteOutraOperacaoEsperaPorElaSemEsperarOutroPacote) {
    banco.admin("UPDATE zanto_pec.parametros SET ponto_leitura_cracha_rastreab = 2 "
                "WHERE codigo_empresa = 1");
    const std::string brinco = "0105350001001073";
    struct Estado {
        std::string mensagem, brinco, cracha;
        int atalho = 0;
        bool leuBrinco = false, leuCracha = false;
    };
    const auto rodar = [&](bool pelaTecla, bool seguidos) {
        AmbienteSerial ambiente;
        Pty leitor;
        banco.admin("UPDATE zanto_pcp.parametro_balanca SET terminal_sem_porta_serial = 0, "
                    "tipo_leitor = 'S', porta_leitor = '" + leitor.escravo +
                    "', string_inicio_leitor = NULL, string_fim_leitor = E'\\r', ativa_leitor_2 = 0");
        abrir();
        escolherPrimeiroLote();
        QTimer vigia;
        int avisos = 0;
        vigia.setInterval(100);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto* aviso = qobject_cast<TF_Aviso*>(QApplication::activeModalWidget());
            if (!aviso) return;
            if (seguidos && avisos++ == 0) {
                EXPECT_TRUE(leitor.escrever(brinco + "\r"));
                return;  // the next tick closes it, once the port has had time to deliver
            }
            aviso->accept();
        });
        vigia.start();
        auto& op = tela->controlador().operacaoTela;
        if (pelaTecla)
            digitar(tela.get(), Qt::Key_F4);
        else
            EXPECT_TRUE(leitor.escrever("F4\r"));
        EXPECT_TRUE(esperarAte([&] {
            return componente<QLabel>("lblMensagem")->text().startsWith(
                       QString::fromUtf8("É necessário")) ||
                   op.leuBrinco;
        }));
        if (!seguidos) {
            EXPECT_TRUE(leitor.escrever(brinco + "\r"));
        }
        esperarAte([&] { return op.leuBrinco; }, 2000);
        girarEventos(100);
        Estado estado{componente<QLabel>("lblMensagem")->text().toStdString(),
                      componente<QLineEdit>("edtBrinco")->text().toStdString(),
                      componente<QLineEdit>("edtCracha")->text().toStdString(),
                      op.atalhoAcionado, op.leuBrinco, op.leuCracha};
        tela->close();
        tela.reset();
        return estado;
    };
    for (bool pelaTecla : {false, true}) {
        SCOPED_TRACE(pelaTecla ? "F4 key" : "scanned F4");
        const Estado separados = rodar(pelaTecla, false);
        EXPECT_EQ(separados.mensagem, "Brinco OK");
        EXPECT_EQ(separados.brinco, brinco);
        EXPECT_TRUE(separados.leuBrinco);
        const Estado seguidos = rodar(pelaTecla, true);
        EXPECT_EQ(seguidos.mensagem, separados.mensagem);
        EXPECT_EQ(seguidos.brinco, separados.brinco);
        EXPECT_EQ(seguidos.cracha, separados.cracha);
        EXPECT_EQ(seguidos.atalho, separados.atalho);
        EXPECT_EQ(seguidos.leuBrinco, separados.leuBrinco);
        EXPECT_EQ(seguidos.leuCracha, separados.leuCracha);
    }
}

// A notice opened and closed over an attended field takes the focus away and gives it back: the
// field's enter and exit rules do not run, so nothing on screen or in the record changes.
TEST_F(TelaReal, AvisoSobreUmCampoNaoRodaAsRegrasDeEntradaESaida) {
    abrir();
    escolherPrimeiroLote();
    digitar(tela.get(), Qt::Key_F2);
    auto* brinco = componente<QLineEdit>("edtBrinco");
    digitarTexto(brinco, "0105350001001073");
    digitar(brinco, Qt::Key_Return, "\r");
    ASSERT_EQ(componente<QLabel>("lblMensagem")->text(), "Brinco OK");
    const auto retrato = [this] {
        std::string r;
        for (auto* edit : tela->findChildren<QLineEdit*>())
            if (!edit->objectName().isEmpty())
                r += edit->objectName().toStdString() + "=" + edit->text().toStdString() + "\n";
        for (auto* lista : tela->findChildren<QComboBox*>())
            if (!lista->objectName().isEmpty())
                r += lista->objectName().toStdString() + "#" +
                     std::to_string(lista->currentIndex()) + "\n";
        for (const char* nome : {"lblMensagem", "lblMensagemTecnica"})
            r += componente<QLabel>(nome)->text().toStdString() + "\n";
        const auto& c = tela->controlador();
        const auto& reg = c.RegistroAbate;
        r += std::to_string(c.operacaoTela.atalhoAcionado) + " " +
             std::to_string(c.operacaoTela.leuBrinco) + std::to_string(c.operacaoTela.leuCracha) +
             " sexo=" + reg.sexo.value.toString() + " idade=" + reg.idade.idFaixa.toString() +
             " raca=" + reg.raca.idRaca.toString() + " especie=" +
             reg.especie.idEspecieGado.toString() + "\n";
        QWidget* foco = QApplication::focusWidget();
        r += "foco=" + (foco ? foco->objectName().toStdString() : std::string("-"));
        return r;
    };
    struct Caso {
        int tecla;
        const char* campo;
        QString digitado;
    } casos[] = {
        {Qt::Key_F4, "edtCracha", "C9"}, {Qt::Key_F5, "edtSexo", {}},
        {Qt::Key_F6, "edtIdade", "3"},   {Qt::Key_F7, "edtRaca", {}},
        {Qt::Key_F9, "edtGenero", {}},   {Qt::Key_F10, "edtCarimbo", {}},
        {Qt::Key_F1, "edtTipificacao", {}}, {Qt::Key_F11, "edtQualidade", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.campo);
        // The key goes where the keyboard sends it: to the field that has the focus.
        QWidget* foco = QApplication::focusWidget();
        digitar(foco ? foco : tela.get(), caso.tecla);
        QApplication::processEvents();
        QWidget* campo = componente(caso.campo);
        ASSERT_EQ(QApplication::focusWidget(), campo)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("-"));
        if (!caso.digitado.isEmpty()) digitarTexto(campo, caso.digitado);
        const std::string antes = retrato();
        int avisos = 0;
        QTimer fechar;
        fechar.setInterval(30);
        QObject::connect(&fechar, &QTimer::timeout, [&avisos] {
            if (auto* aviso = qobject_cast<TF_Aviso*>(QApplication::activeModalWidget())) {
                ++avisos;
                aviso->accept();
            }
        });
        fechar.start();
        tela->notificar("Aviso sobre o campo", 15, false);
        // The window manager gives the screen back its activation (offscreen does not).
        tela->activateWindow();
        QApplication::setActiveWindow(tela.get());
        girarEventos(60);
        EXPECT_EQ(avisos, 1);  // no rule ran that opened another one
        EXPECT_EQ(retrato(), antes);
    }
    tela->close();
}

}  // namespace
}  // namespace zanto::teste
