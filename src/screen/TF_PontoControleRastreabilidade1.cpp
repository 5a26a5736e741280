#include "screen/TF_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "devices/LeitoresSerie.h"
#include "dialogs/AbortoSilencioso.h"
#include "dialogs/TBarraFerramentas.h"
#include "screen/BarraEstado.h"
#include "screen/TComLed.h"
#include "screen/TF_ConfiguracaoPortaSerial.h"
#include "system/ScreenTrace.h"

namespace zanto {

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* dono)
    : TCF_Single_Form7(dono),
      controlador_(std::make_unique<CheckpointController>(*this)),
      leitores_(std::make_unique<TLeitoresSerie>()) {
    setObjectName("F_PontoControleRastreabilidade1");
    setWindowTitle("Ponto de Controle da Rastreabilidade #1");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timerMensagem_ = new QTimer(this);
    timerMensagem_->setSingleShot(true);
    controlador_->filaLeituras.aoFalhar = [this](const std::exception& erro) { mostrarErro(erro); };
    // The tick waits, like a reading, for the operation it fires in.
    connect(timerMensagem_, &QTimer::timeout, this, [this] {
        controlador_->filaLeituras.receber([this] { controlador_->aoDispararTimerMensagem(); });
    });
    montarBarra();
    montarTela();
    // The status line goes under the frame; the window grows by its height, so the areas above
    // keep their sizes.
    barraEstado_ = new BarraEstado(this);
    if (auto* raiz = qobject_cast<QVBoxLayout*>(layout())) raiz->addWidget(barraEstado_);

    // The reader ports warn the operator in the warning box and edit their settings in the
    // serial setup dialog, both over the active window.
    leitores_->avisar = avisoPadrao;
    leitores_->editarPorta = [](std::string& porta, ParametrosSerial& parametros) {
        return editarConfiguracaoPorta(QApplication::activeWindow(), porta, parametros);
    };
    leitores_->aoReceberLeitura = [this](const std::string& pacote) {
        ++leiturasRecebidas_;
        controlador_->receberPacoteCodigoBarras(pacote);
    };
    leitores_->aoReceberLeituraRFID = [this](const std::string& pacote) {
        ++leiturasRecebidas_;
        controlador_->receberPacoteRFID(pacote);
    };
    // The trace says when every reading received so far has been handled, so that a driver
    // knows when the screen has answered what it sent.
    controlador_->filaLeituras.aoFicarOciosa = [this] {
        if (leiturasRecebidas_ == leiturasOciosas_) return;
        leiturasOciosas_ = leiturasRecebidas_;
        rastrearTela("ocioso", std::to_string(leiturasRecebidas_));
    };
    leitores_->aoMudarEstadoLeitor = [this](bool aceso) {
        lampadaCodigoBarras_->setAceso(aceso);
        if (aceso) controlador_->linhaEstado.leitorAberto(1, leitores_->ComPort.Port);
    };
    leitores_->aoMudarEstadoLeitorRFID = [this](bool aceso) {
        lampadaRFID_->setAceso(aceso);
        if (aceso) controlador_->linhaEstado.leitorAberto(2, leitores_->ComPortRFID.Port);
    };
    leitores_->aoFalharLeitor = [this](int leitor, const std::string& porta, bool perdida) {
        if (perdida) {
            controlador_->linhaEstado.leitorPerdido(leitor, porta);
            controlador_->diario.leitorPerdido(leitor, porta);
        } else {
            controlador_->linhaEstado.leitorIndisponivel(leitor, porta);
        }
    };
    controlador_->abrirLeitores = [this](const TParametrizacaoPeriferico& p) { leitores_->abrir(p); };
    controlador_->fecharLeitores = [this] { leitores_->fechar(); };
    controlador_->FormCreate();
    resize(1000, 742 + barraEstado_->sizeHint().height());
}

TF_PontoControleRastreabilidade1::~TF_PontoControleRastreabilidade1() {
    fechando_ = true;
    if (leitores_) leitores_->fechar();
    // The fields call back into this screen on focus changes: remove them while it is whole.
    if (QWidget* foco = focusWidget()) foco->clearFocus();
    delete lstMotivos_;
    for (QWidget* filho : areaConteudo()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete filho;
}

void TF_PontoControleRastreabilidade1::mostrarErro(const std::exception& erro) {
    // A routine that ends with the silent abort has told the operator already.
    if (dynamic_cast<const AbortoSilencioso*>(&erro) != nullptr) return;
    // A lost database connection goes to the technical line instead of a box that stops the line.
    if (controlador_->relatarFalhaConexao(erro)) return;
    rastrearTela("caixa", erro.what());
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(erro.what()));
}

bool TF_PontoControleRastreabilidade1::FormKeyDown(QKeyEvent* evento) {
    if (TCF_Single_Form7::FormKeyDown(evento)) return true;
    bool tratada = false;
    const Tecla t = teclaDoEvento(*evento);
    executar([&] { tratada = controlador_->FormKeyDown(t); });
    return tratada;
}

bool TF_PontoControleRastreabilidade1::FormKeyPress(QChar& tecla) {
    const bool base = TCF_Single_Form7::FormKeyPress(tecla);
    char32_t caractere = tecla.unicode();
    bool engolida = false;
    executar([&] { engolida = controlador_->FormKeyPress(caractere); });
    return base || engolida;
}

void TF_PontoControleRastreabilidade1::showEvent(QShowEvent* evento) {
    TCF_Single_Form7::showEvent(evento);
    if (evento->spontaneous()) return;
    executar([this] { controlador_->FormShow(); });
    // The parameters change the screen's size: keep it centred.
    if (QScreen* tela = screen(); tela && !isMaximized()) {
        QRect area = frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        move(area.topLeft());
    }
}

void TF_PontoControleRastreabilidade1::closeEvent(QCloseEvent* evento) {
    fechando_ = true;
    executar([this] { controlador_->FormClose(); });
    fechando_ = false;
    TCF_Single_Form7::closeEvent(evento);
}

}  // namespace zanto
