#pragma once

#include <cstddef>

#include "dialogs/TCF_Single_Form7.h"
#include "system/Query.h"

class QTableWidget;

namespace zanto {

// The lot picker "Pesquisa Lote": a read-only grid over the lots of the slaughter date.
// Enter or a double click confirms, Esc cancels.
class TF_PontoControlePesquisaLote : public TCF_Single_Form7 {
    Q_OBJECT
public:
    TF_PontoControlePesquisaLote(const ResultSet& lotes, QWidget* dono);
    // Row of the lot query under the grid's cursor.
    std::size_t linhaEscolhida() const;

protected:
    bool FormKeyDown(QKeyEvent* evento) override;

private:
    QTableWidget* grade_;
    QToolButton* btnOk_;
    QToolButton* btnCancela_;
};

}  // namespace zanto
