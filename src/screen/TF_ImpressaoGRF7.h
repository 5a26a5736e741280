#pragma once

#include "dialogs/TCF_Single_Form7.h"
#include "labels/CargaGRF.h"

class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace zanto {

// The printer graphics upload: the packages (those of the layouts listed for it ticked), the
// layouts, the upload port and the choice of files to send.
class TF_ImpressaoGRF7 : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    explicit TF_ImpressaoGRF7(QWidget* dono = nullptr);

    QToolButton* btnArquivos;
    QToolButton* btnPorta;
    QTabWidget* pgcPaginas;
    QTableWidget* grdPacotes;
    QTableWidget* grdLayouts;
    QPushButton* btnSelecionarTodos;
    QPushButton* btnDesmarcarTodos;
    QPushButton* btnInverterSelecao;

    const CargaGRF& carga() const { return FCarga; }

    void done(int resultado) override;

  protected:
    void showEvent(QShowEvent* evento) override;

  private:
    void carregar();
    void mostrarPacotes();
    void lerMarcas();
    void arquivos();

    CargaGRF FCarga;
    bool FCarregado = false;
};

}  // namespace zanto
