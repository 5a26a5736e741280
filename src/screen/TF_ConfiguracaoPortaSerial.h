#pragma once

#include <QDialog>
#include <string>

#include "system/SerialPort.h"

class QComboBox;

namespace zanto {

// The serial setup dialog of a reader port: port, baud rate, data bits, stop bits, parity and
// flow control.
class TF_ConfiguracaoPortaSerial : public QDialog {
    Q_OBJECT
  public:
    TF_ConfiguracaoPortaSerial(QWidget* pai, const std::string& porta,
                               const ParametrosSerial& parametros);

    std::string porta() const;
    // The edited settings; a baud rate that is no positive number keeps the one given.
    ParametrosSerial parametros() const;

    QComboBox* cbPorta = nullptr;
    QComboBox* cbTaxa = nullptr;
    QComboBox* cbBitsDados = nullptr;
    QComboBox* cbBitsParada = nullptr;
    QComboBox* cbParidade = nullptr;
    QComboBox* cbFluxo = nullptr;

  private:
    ParametrosSerial original_;
};

// The reader ports' warning box (title ".:: Advertência ::.") over the active window.
void avisoPadrao(const std::string& texto);

// Shows the dialog modally; on confirmation copies the choices into porta and parametros.
bool editarConfiguracaoPorta(QWidget* pai, std::string& porta, ParametrosSerial& parametros);

}  // namespace zanto
