#pragma once

#include <QWidget>

namespace zanto {

// A reader's indicator light: green while its port is open, dark otherwise; hint
// "Leitor Ativado".
class TComLed : public QWidget {
    Q_OBJECT
  public:
    explicit TComLed(QWidget* pai = nullptr);

    bool aceso() const { return aceso_; }
    void setAceso(bool aceso);

    QSize sizeHint() const override { return {18, 18}; }

  protected:
    void paintEvent(QPaintEvent* evento) override;

  private:
    bool aceso_ = false;
};

}  // namespace zanto
