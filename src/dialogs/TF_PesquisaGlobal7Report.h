#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogs/TF_PesquisaBase.h"
#include "system/Value.h"

class QCheckBox;

namespace zanto {

// What the caller fills before opening the multi-value search dialog.
struct TParametrosPesquisa {
    std::string Sql;
    Value ResultField = 1;       // 1-based column of the value returned
    Value DefaultField = 2;      // 1-based column chooser entry selected at opening
    Value DefaultOperator = 3;   // 1-based operator entry selected at opening ("Contendo")
    std::string nomeCampoAtivo;  // column holding 1 for active rows
    pgStyle Style = pgStyle::pgWordSearch;  // kept for the caller; word search is always offered
    bool utilizaMultiplasSelecao = false;
};

// The multi-value search dialog: offers the rows of parametrosPesquisa.Sql, optionally with
// selection marks (a "SEL" column of 0/1) and an active/inactive filter, and returns a list.
class TF_PesquisaGlobal7Report : public TF_PesquisaBase {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal7Report(QWidget* dono = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QPushButton* b_SelecionarTodos;
    QPushButton* b_DesmarcarTodos;
    QPushButton* b_InverterSelecao;

    // Shows the rows modally. OK gives the values of column ResultField: with multiple selection
    // of the only row when there is one row, otherwise of every marked row in row order; without
    // it, of the current row. Cancel gives no list. The parameters are reset afterwards; an error
    // of the statement is thrown, also after resetting them.
    std::optional<std::vector<std::string>> Open();

    // Restores the parameters' defaults.
    void LimparParametrosPesquisa();
    // "SELECT T.*  FROM (" Sql ") T " with the two marker lines.
    void MontarConsultaBase();

    bool filtroAtivoVisivel() const { return !parametrosPesquisa.nomeCampoAtivo.empty(); }

  protected:
    void showEvent(QShowEvent* evento) override;
    bool antesDaPesquisa() override;
    std::vector<std::string> linhasExtrasCondicao() override;
    void grelhaDuploClique() override;
    void ajustarColunasGrade() override;

  private:
    // Sets every row's mark: to 1, to 0, or to its opposite; the current row stays current.
    enum class Marcacao { Todos, Nenhum, Inverter };
    void marcarLinhas(Marcacao marcacao);
    std::vector<std::string> valoresEscolhidos() const;

    bool FMultipla = false;
    int FColunaResultado = 0;
    bool FDimensionarColunas = false;
};

// The one instance, created with the library and freed by LibExit; null outside that span.
extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

// The information shown when the active filter has neither box ticked.
inline constexpr const char* kMensagemSituacao =
    "Informe uma das situações, \"Ativo\" ou \"Inativo\" !";

}  // namespace zanto
