#pragma once

#include <string>

#include "dialogs/TF_PesquisaBase.h"
#include "system/Value.h"

namespace zanto {

// The generic search dialog: offers the rows of a query and returns one value of the chosen row.
class TF_PesquisaGlobal7 : public TF_PesquisaBase {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal7(QWidget* dono = nullptr);

    // Shows the rows of SQL modally. ResultField is the 1-based column of the value returned;
    // DefaultField and DefaultOperator the 1-based chooser entries selected at opening; OrderField
    // a column to order by (empty: none). Returns the value, or null when the user cancels.
    // Errors of the statement are thrown before the dialog shows.
    Value Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
               pgStyle Style, const std::string& OrderField);

  protected:
    void showEvent(QShowEvent* evento) override;

  private:
    // Orders the rows by the column of a grid title (ascending) and reopens them.
    void ordenarPorColuna(int coluna);

    pgStyle FStyle = pgStyle::pgWordSearch;
};

// The one instance, created with the library and freed by LibExit; null outside that span.
extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

}  // namespace zanto
