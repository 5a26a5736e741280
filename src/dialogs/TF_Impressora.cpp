/*
 * Lets the user pick printer ports in two small dialogs, one with a single port and one with two,
 * both built from the same helpers. Each escolher creates its dialog on the stack, selects the
 * entries matching the caller's strings, runs it modally and writes the strings back only on
 * acceptance. The combo index -1 stands for "no port" and corresponds to an empty string on the
 * way out.
 */
#include "dialogs/TF_Impressora.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zanto {

namespace {

const char* const kPortas[] = {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"};

// Builds what both dialogs share and hands the empty form layout back through the reference, so
// the constructor can add its own rows above the OK button. The button accepts the dialog, which
// is what escolher tests for.
QPushButton* montar(TCF_Single_Form7& janela, QFormLayout*& formulario) {
    janela.setWindowTitle(QString::fromUtf8("Configurações de Impressão"));
    auto* layout = new QVBoxLayout(janela.areaConteudo());
    formulario = new QFormLayout;
    layout->addLayout(formulario);
    auto* ok = new QPushButton(QStringLiteral("&OK"), janela.areaConteudo());
    ok->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(ok, 0, Qt::AlignRight);
    QObject::connect(ok, &QPushButton::clicked, &janela, &QDialog::accept);
    return ok;
}

}  // namespace

QComboBox* novaEscolhaPorta(QWidget* dono) {
    auto* escolha = new QComboBox(dono);
    escolha->setEditable(false);
    for (const char* porta : kPortas) escolha->addItem(QString::fromLatin1(porta));
    // Adding the first item to an empty combo box makes it current; without this reset PRN would
    // look like the user's choice.
    escolha->setCurrentIndex(-1);
    return escolha;
}

void selecionarPorta(QComboBox& escolha, const std::string& porta) {
    // findText gives -1 when nothing matches, which clears the choice. "lpt1" selects index 2,
    // while "LPT9" selects nothing, and pressing OK then yields an empty port.
    escolha.setCurrentIndex(escolha.findText(QString::fromStdString(porta), Qt::MatchFixedString));
}

std::string portaEscolhida(const QComboBox& escolha) {
    return escolha.currentIndex() < 0 ? std::string() : escolha.currentText().toStdString();
}

TF_Impressora::TF_Impressora(QWidget* dono) : TCF_Single_Form7(dono) {
    QFormLayout* formulario = nullptr;
    btnOK = montar(*this, formulario);
    cbPortaImpressao = novaEscolhaPorta(areaConteudo());
    cbPortaImpressao->setObjectName(QStringLiteral("cbPortaImpressao"));
    formulario->addRow(QStringLiteral("Porta"), cbPortaImpressao);
}

void TF_Impressora::showEvent(QShowEvent* evento) {
    // Clears the result of any earlier showing before this one starts.
    setResult(0);
    TCF_Single_Form7::showEvent(evento);
    cbPortaImpressao->setFocus();
}

void TF_Impressora::escolher(QWidget* dono, std::string& porta) {
    TF_Impressora dialogo(dono);
    selecionarPorta(*dialogo.cbPortaImpressao, porta);
    if (dialogo.exec() == QDialog::Accepted) porta = portaEscolhida(*dialogo.cbPortaImpressao);
}

TF_ImpressoraCouro::TF_ImpressoraCouro(QWidget* dono) : TCF_Single_Form7(dono) {
    QFormLayout* formulario = nullptr;
    btnOK = montar(*this, formulario);
    cbPortaImpressao = novaEscolhaPorta(areaConteudo());
    cbPortaImpressao->setObjectName(QStringLiteral("cbPortaImpressao"));
    formulario->addRow(QString::fromUtf8(" Etiqueta Identificação"), cbPortaImpressao);
    cbPortaImpressaoEtqCouro = novaEscolhaPorta(areaConteudo());
    cbPortaImpressaoEtqCouro->setObjectName(QStringLiteral("cbPortaImpressaoEtqCouro"));
    formulario->addRow(QStringLiteral("Etiqueta Couro"), cbPortaImpressaoEtqCouro);
}

void TF_ImpressoraCouro::showEvent(QShowEvent* evento) {
    setResult(0);
    TCF_Single_Form7::showEvent(evento);
    cbPortaImpressao->setFocus();
}

void TF_ImpressoraCouro::escolher(QWidget* dono, std::string& portaIdentificacao,
                                  std::string& portaCouro) {
    TF_ImpressoraCouro dialogo(dono);
    selecionarPorta(*dialogo.cbPortaImpressao, portaIdentificacao);
    selecionarPorta(*dialogo.cbPortaImpressaoEtqCouro, portaCouro);
    // Both strings are replaced together or, when the dialog is not accepted, neither is touched.
    if (dialogo.exec() != QDialog::Accepted) return;
    portaIdentificacao = portaEscolhida(*dialogo.cbPortaImpressao);
    portaCouro = portaEscolhida(*dialogo.cbPortaImpressaoEtqCouro);
}

}  // namespace zanto
