#pragma once

#include <string>
#include <vector>

#include "dialogs/TCF_Single_Form7.h"
#include "labels/CargaGRF.h"

class QPlainTextEdit;
class QTableWidget;
class QToolButton;

namespace zanto {

// The graphics files of the chosen packages, each ticked, sent to the port with "&Enviar".
class TF_ImpressaoGRF7_Enviar : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    TF_ImpressaoGRF7_Enviar(std::string porta, std::vector<ArquivoGRF> arquivos,
                            QWidget* dono = nullptr);

    QToolButton* btnEnviar;
    QTableWidget* grdArquivos;
    QPlainTextEdit* mmLog;

    const std::vector<ArquivoGRF>& arquivos() const { return FArquivos; }

  private:
    void enviar();
    void mostrarArquivos();
    void lerMarcas();

    std::string FPorta;
    std::vector<ArquivoGRF> FArquivos;
    EnvioGRF FEnvio;
};

}  // namespace zanto
