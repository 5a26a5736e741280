#pragma once

#include <QWidget>
#include <map>

#include "state/CheckpointView.h"

class QLabel;

namespace zanto {

// The status line's widgets under the screen's frame: per indicator a round lamp and its text,
// the detail (an error) as the text's hint.
class BarraEstado : public QWidget {
    Q_OBJECT
  public:
    explicit BarraEstado(QWidget* pai = nullptr);
    void mostrar(Indicador indicador, EstadoIndicador estado, const QString& texto,
                 const QString& dica);
    QString texto(Indicador indicador) const;
    EstadoIndicador estado(Indicador indicador) const;

  private:
    struct Item {
        QLabel* lampada = nullptr;
        QLabel* texto = nullptr;
        EstadoIndicador estado = EstadoIndicador::Desligado;
    };
    std::map<Indicador, Item> itens_;
};

}  // namespace zanto
