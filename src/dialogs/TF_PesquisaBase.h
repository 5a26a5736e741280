#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ConsultaPesquisa.h"
#include "dialogs/TCF_Global_Form7.h"

class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace zanto {

class Connection;
class TModeloPesquisa;

// What the two search dialogs share: the word field, the column and operator choosers, the case
// options, OK / Cancela / Localizar, the pop-up menus and keys (F3 searches, Enter confirms or,
// in the word field, searches, Esc cancels), the statement held as lines with the two marker
// lines, and the search step.
class TF_PesquisaBase : public TCF_Global_Form7 {
    Q_OBJECT
  public:
    explicit TF_PesquisaBase(QWidget* dono = nullptr);
    ~TF_PesquisaBase() override;

    QLineEdit* Word_Search;
    QComboBox* ComboBox1;  // columns
    QComboBox* ComboBox2;  // operators
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QPushButton* B_OK;
    QPushButton* B_Cancela;
    QPushButton* B_Localiza;
    QFrame* pnlPesquisa;
    QTableView* Grade;
    QMenu* PopupMenu1;  // grid and form
    QAction* mnuLocalizar;
    QAction* mnuOK;
    QAction* mnuCancela;
    QMenu* PopupMenu2;  // word field
    QAction* mnuLocalizarPalavra;

    TModeloPesquisa& modelo() const { return *FModelo; }
    const TLinhasConsulta& consulta() const { return FConsulta; }
    TCaixaPesquisa caixa() const;

    // The search step: builds the condition, reopens the rows (hourglass cursor meanwhile), then
    // confirms when exactly one row was found and fecharComUmaLinha is set, or stays on the
    // first row. Errors are shown in an error box and the dialog stays open.
    void Localizar(bool fecharComUmaLinha = true);

    // How long one of the dialog's statements may run; a longer one is cancelled by the server
    // and reported with mensagemPesquisaDemorada, the dialog staying open.
    std::chrono::milliseconds limitePesquisa() const { return FLimitePesquisa; }
    void definirLimitePesquisa(std::chrono::milliseconds limite) { FLimitePesquisa = limite; }

  protected:
    bool FormKeyDown(QKeyEvent* evento) override;

    // Runs a step of the dialog, showing any error in the standard error box.
    void executar(const std::function<void()>& passo);

    void definirConsulta(TLinhasConsulta consulta) { FConsulta = std::move(consulta); }
    TLinhasConsulta& consultaEditavel() { return FConsulta; }
    // Runs the statement (binding the word when the condition uses it) into the grid, within
    // the time limit.
    void abrirLinhas();
    // The statement's columns, from the server's description of it: no row is read.
    void descreverColunas();
    // Which grid columns show after the rows are (re)opened; "ROWID" columns never do.
    virtual void ajustarColunasGrade();
    void irParaPrimeiraLinha();
    // The grid's current row; the first row when none is current; -1 without rows.
    int linhaAtual() const;
    // Fills the column chooser with the result's column names (each entry remembers its column).
    void preencherColunas();
    void removerColuna(std::string_view nome);
    // Selects a 1-based chooser entry; out of range selects nothing.
    static void selecionarEntrada(QComboBox* combo, int entrada);
    // The condition lines for the chosen column, operator, case option and word.
    std::vector<std::string> linhasCondicao();

    // Hooks of the search step: false stops it before anything runs; extra condition lines.
    virtual bool antesDaPesquisa() { return true; }
    virtual std::vector<std::string> linhasExtrasCondicao() { return {}; }
    // A row was double-clicked.
    virtual void grelhaDuploClique();

    // The dialog's rows and layout: the search panel's second line, the rows above the grid.
    QHBoxLayout* linhaOpcoes() const { return FLinhaOpcoes; }
    QHBoxLayout* linhaAcimaGrade() const { return FLinhaAcimaGrade; }

  private:
    TModeloPesquisa* FModelo;
    TLinhasConsulta FConsulta;
    Value FValorPalavra;
    std::chrono::milliseconds FLimitePesquisa = kLimitePesquisaPadrao;
    QHBoxLayout* FLinhaOpcoes;
    QHBoxLayout* FLinhaAcimaGrade;
};

// Hourglass cursor for the life of the object.
class TCursorEspera {
  public:
    TCursorEspera();
    ~TCursorEspera();
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};

}  // namespace zanto
