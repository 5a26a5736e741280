/*
 * Builds a modal notice box and runs it for callers that just want a message shown. MostrarAviso
 * creates the box, sets its text, font, sound flag and visible buttons, and then calls exec().
 * Showing the box reaches showEvent, which reads the flag, so DisparaSomErro has to be set before
 * exec(). The three buttons end in responder, which records the answer and closes the box.
 */
#include "dialogs/TF_Aviso.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "dialogs/Application.h"
#include "dialogs/Sound.h"
#include "system/InstallationSettings.h"

namespace zanto {

TF_Aviso::TF_Aviso(QWidget* dono) : TCF_Global_Form7(dono) {
    setObjectName(QStringLiteral("F_Aviso"));
    setWindowTitle(QStringLiteral("Aviso"));
    faixaSuperior()->hide();

    auto* layout = new QVBoxLayout(areaConteudo());
    layout->setContentsMargins(8, 8, 8, 8);

    pnlAviso = new QFrame(areaConteudo());
    pnlAviso->setObjectName(QStringLiteral("pnlAviso"));
    pnlAviso->setFrameShape(QFrame::StyledPanel);
    auto* layoutPainel = new QVBoxLayout(pnlAviso);
    lblAviso = new QLabel(pnlAviso);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setAlignment(Qt::AlignCenter);
    lblAviso->setWordWrap(true);
    // Plain text keeps QLabel from detecting markup, so a message holding "<b>" appears exactly as
    // written.
    lblAviso->setTextFormat(Qt::PlainText);
    lblAviso->setMinimumWidth(420);
    QFont fonte = lblAviso->font();
    fonte.setBold(true);
    lblAviso->setFont(fonte);
    QPalette paleta = lblAviso->palette();
    paleta.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    lblAviso->setPalette(paleta);
    layoutPainel->addWidget(lblAviso);
    layout->addWidget(pnlAviso, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), areaConteudo());
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnSim = new QPushButton(QStringLiteral("Sim"), areaConteudo());
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnNao = new QPushButton(QStringLiteral("Não"), areaConteudo());
    btnNao->setObjectName(QStringLiteral("btnNao"));
    for (QPushButton* b : {btnOk, btnSim, btnNao}) botoes->addWidget(b);
    botoes->addStretch(1);
    layout->addLayout(botoes);

    connect(btnOk, &QPushButton::clicked, this, [this] { responder(mrOk); });
    connect(btnSim, &QPushButton::clicked, this, [this] { responder(mrYes); });
    connect(btnNao, &QPushButton::clicked, this, [this] { responder(mrNo); });

    PlayerErro = new som::TReprodutorSom(this);
    // A failure the player reports through its signal ends in the same beep as a false return from
    // tocar.
    connect(PlayerErro, &som::TReprodutorSom::falhou, this, [] { som::bipar(); });
}

// Reading the settings may throw; the error becomes an empty path here, which tocarSomErro hands
// to the player like any other.
QString TF_Aviso::arquivoSomErro() {
    try {
        return QString::fromStdString(configuracaoInstalacao().arquivoSom);
    } catch (const std::exception&) {
        return {};
    }
}

void TF_Aviso::responder(int resultado) {
    // Stored before done(), because done() ends exec() and the caller may read resposta right
    // after it.
    resposta = resultado;
    done(resultado);
}

void TF_Aviso::showEvent(QShowEvent* evento) {
    TCF_Global_Form7::showEvent(evento);
    if (DisparaSomErro) tocarSomErro();
}

void TF_Aviso::tocarSomErro() {
    // A missing file, a missing sound device or a file that cannot be played all fall back to
    // the default beep; nothing here may stop the notice from showing.
    try {
        if (!PlayerErro->tocar(arquivoSomErro())) som::bipar();
    } catch (...) {
    }
    aplicacao::processarPinturas();
}

void MostrarAviso(const QString& mensagem, int tamanhoFonte, bool somErro) {
    // Owned by the active window while shown, so it stays above it; released here unless the
    // owner took it down meanwhile.
    QPointer<TF_Aviso> aviso = new TF_Aviso(QApplication::activeWindow());
    // QFont needs a point size above zero, so zero or a negative value keeps the font chosen in
    // the constructor.
    if (tamanhoFonte > 0) {
        QFont fonte = aviso->lblAviso->font();
        fonte.setPointSize(tamanhoFonte);
        aviso->lblAviso->setFont(fonte);
    }
    aviso->lblAviso->setText(mensagem.trimmed());
    aviso->DisparaSomErro = somErro;
    aviso->btnSim->hide();
    aviso->btnNao->hide();
    aviso->btnOk->show();
    aviso->btnOk->setDefault(true);
    aviso->btnOk->setFocus();
    aviso->exec();
    // If the owner destroyed the box during exec(), the QPointer is null by now and deleting null
    // does nothing.
    delete aviso.data();
}

}  // namespace zanto
