/*
 * Lets the operator choose the port name held in the port file: each show loads the stored name
 * into the combo box, and OK passes through confirmar, which writes the name and accepts the
 * dialog, or reports an empty one and leaves it open.
 */
#include "screen/TF_PortaImpressao7.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "labels/CargaGRF.h"
#include "screen/GradeGRF.h"

namespace zanto {

TF_PortaImpressao7::TF_PortaImpressao7(QWidget* dono) : TCF_Single_Form7(dono) {
    setWindowTitle(QString::fromUtf8("Porta Impressão"));
    auto* layout = new QVBoxLayout(areaConteudo());
    auto* grupo = new QGroupBox(QStringLiteral("Porta"), areaConteudo());
    auto* layoutGrupo = new QVBoxLayout(grupo);
    ComboBox1 = new QComboBox(grupo);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Otherwise pressing Enter on a typed name would add it to the offered list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(
        {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"});
    // Filling the list selects its first entry, PRN; clearing it makes the operator choose when no
    // port is stored.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    layoutGrupo->addWidget(ComboBox1);
    layout->addWidget(grupo);
    btnOK = new QPushButton(QStringLiteral("&OK"), areaConteudo());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    connect(btnOK, &QPushButton::clicked, this,
            [this] { executarNaJanela(this, [this] { confirmar(); }); });
}

void TF_PortaImpressao7::showEvent(QShowEvent* evento) {
    TCF_Single_Form7::showEvent(evento);
    if (const std::optional<std::string> porta = LerPortaArquivo())
        ComboBox1->setEditText(QString::fromStdString(*porta));
    ComboBox1->setFocus();
}

void TF_PortaImpressao7::confirmar() {
    // Blanks alone count as empty, and " LPT1 " is stored as "LPT1".
    const QString porta = ComboBox1->currentText().trimmed();
    if (porta.isEmpty()) {
        QMessageBox::critical(this, windowTitle(),
                              QString::fromUtf8("A porta de impressão não foi selecionada!"));
        return;
    }
    GravarPortaArquivo(porta.toStdString());
    accept();
}

}  // namespace zanto
