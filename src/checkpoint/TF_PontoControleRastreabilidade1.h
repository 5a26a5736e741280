#pragma once

#include <QDialog>

namespace zanto {

// The checkpoint screen. Shown modally (destroyed afterwards) or non-modally (closing hides it).
class TF_PontoControleRastreabilidade1 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PontoControleRastreabilidade1(QWidget* dono);
};

}  // namespace zanto
