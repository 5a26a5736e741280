#pragma once

#include "dialogs/TCF_Single_Form7.h"

class QComboBox;
class QPushButton;

namespace zanto {

// The port of the graphics upload, kept in the port file of the current folder. Any port name
// may be typed besides the ones offered.
class TF_PortaImpressao7 : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    explicit TF_PortaImpressao7(QWidget* dono = nullptr);

    QComboBox* ComboBox1;
    QPushButton* btnOK;

  protected:
    void showEvent(QShowEvent* evento) override;

  private:
    void confirmar();
};

}  // namespace zanto
