#include "checkpoint/TF_PontoControleRastreabilidade1.h"

namespace zanto {

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* dono)
    : QDialog(dono, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint) {
    setObjectName("F_PontoControleRastreabilidade1");
    setWindowTitle("Ponto de Controle da Rastreabilidade #1");
    resize(1024, 700);
}

}  // namespace zanto
