// The checkpoint screen's part of label printing: the reprint-sequence entry and the label
// dialogs (reprint selection, printer choice, printer graphics upload).
#include <QCheckBox>
#include <QFrame>
#include <QMessageBox>
#include <QPalette>

#include "dialogs/TF_Impressora.h"
#include "dialogs/TF_PontoControleRastreabilidade1SelecionarEtiqueta.h"
#include "dialogs/TNumEdit.h"
#include "screen/TF_ImpressaoGRF7.h"
#include "screen/TF_PontoControleRastreabilidade1.h"

namespace zanto {

// Handles the screen's side of label printing: the entry where a slaughter sequence is typed for a
// reprint, and the dialogs for labels, ports and graphics. montarLinhaSexoIdade builds the entry
// hidden, so it has to be shown before it can really hold the focus. After a label dialog returns,
// the screen's window is activated again to get the keyboard back.
void TF_PontoControleRastreabilidade1::mostrarSequenciaReimpressao(bool visivel) {
    PanelSequenciaAbate_->setVisible(visivel);
}

void TF_PontoControleRastreabilidade1::focarSequenciaReimpressao() {
    QPalette p = edtSequenciaAbate_->palette();
    p.setColor(QPalette::Text, Qt::blue);
    edtSequenciaAbate_->setPalette(p);
    edtSequenciaAbate_->setFocus();
}

void TF_PontoControleRastreabilidade1::limparSequenciaReimpressao() { edtSequenciaAbate_->clear(); }

// Returns the characters as they stand, so an empty entry can be told from a typed number.
std::string TF_PontoControleRastreabilidade1::textoSequenciaReimpressao() const {
    return edtSequenciaAbate_->text().toStdString();
}

double TF_PontoControleRastreabilidade1::valorSequenciaReimpressao() const {
    return edtSequenciaAbate_->Value();
}

void TF_PontoControleRastreabilidade1::mensagemSimples(const std::string& texto) {
    QMessageBox::information(this, windowTitle(), QString::fromStdString(texto));
}

CheckpointView::SelecaoEtiquetas TF_PontoControleRastreabilidade1::selecionarEtiquetasReimpressao() {
    TF_PontoControleRastreabilidade1SelecionarEtiqueta dialogo(this);
    dialogo.exec();
    activateWindow();
    // The boxes are read while dialogo still exists. The braces fill SelecaoEtiquetas by position,
    // identification before hide, so the order must match its fields.
    return {dialogo.chkEtiquetaIdentificacao->isChecked(), dialogo.chkEtiquetaCouro->isChecked()};
}

// porta is a reference into the caller's string, which is how a choice can come back.
void TF_PontoControleRastreabilidade1::escolherPortaImpressora(std::string& porta) {
    TF_Impressora::escolher(this, porta);
    activateWindow();
}

void TF_PontoControleRastreabilidade1::escolherPortasImpressora(std::string& portaIdentificacao,
                                                                std::string& portaCouro) {
    TF_ImpressoraCouro::escolher(this, portaIdentificacao, portaCouro);
    activateWindow();
}

void TF_PontoControleRastreabilidade1::carregarArquivosGRF() {
    TF_ImpressaoGRF7 dialogo(this);
    dialogo.exec();
    activateWindow();
}

}  // namespace zanto
