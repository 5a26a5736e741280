/*
 * Builds a small dialog that asks which labels to reprint: two check boxes, the first ticked at
 * construction, above an OK button that accepts the dialog. The ticks are set only in the
 * constructor, so the same instance shown again keeps the user's last choice.
 */
#include "dialogs/TF_PontoControleRastreabilidade1SelecionarEtiqueta.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zanto {

TF_PontoControleRastreabilidade1SelecionarEtiqueta::
    TF_PontoControleRastreabilidade1SelecionarEtiqueta(QWidget* dono)
    : TCF_Single_Form7(dono) {
    setWindowTitle(QString::fromUtf8("Selecionar a Etiqueta para Reimpressão"));
    auto* layout = new QVBoxLayout(areaConteudo());
    chkEtiquetaIdentificacao =
        new QCheckBox(QString::fromUtf8("Etiqueta Identificação"), areaConteudo());
    chkEtiquetaIdentificacao->setObjectName(QStringLiteral("chkEtiquetaIdentificacao"));
    chkEtiquetaIdentificacao->setChecked(true);
    layout->addWidget(chkEtiquetaIdentificacao);
    chkEtiquetaCouro = new QCheckBox(QStringLiteral("Etiqueta Couro"), areaConteudo());
    chkEtiquetaCouro->setObjectName(QStringLiteral("chkEtiquetaCouro"));
    layout->addWidget(chkEtiquetaCouro);
    btnOK = new QPushButton(QStringLiteral("&OK"), areaConteudo());
    btnOK->setObjectName(QStringLiteral("btnOK"));
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_PontoControleRastreabilidade1SelecionarEtiqueta::showEvent(QShowEvent* evento) {
    // Zero is QDialog::Rejected: it replaces the code left by an earlier OK, so a reused instance
    // does not start out as accepted.
    setResult(0);
    TCF_Single_Form7::showEvent(evento);
    chkEtiquetaIdentificacao->setFocus();
}

}  // namespace zanto
