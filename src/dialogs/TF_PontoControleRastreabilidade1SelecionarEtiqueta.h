#pragma once

#include "dialogs/TCF_Single_Form7.h"

class QCheckBox;
class QPushButton;

namespace zanto {

// Which labels a reprint covers: the identification label (ticked) and the hide label.
class TF_PontoControleRastreabilidade1SelecionarEtiqueta : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    explicit TF_PontoControleRastreabilidade1SelecionarEtiqueta(QWidget* dono = nullptr);

    QCheckBox* chkEtiquetaIdentificacao;
    QCheckBox* chkEtiquetaCouro;
    QPushButton* btnOK;

  protected:
    void showEvent(QShowEvent* evento) override;
};

}  // namespace zanto
