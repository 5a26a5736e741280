#pragma once

#include <string>

#include "dialogs/TCF_Single_Form7.h"

class QComboBox;
class QPushButton;

namespace zanto {

// The printer port of the identification label, for the running screen.
class TF_Impressora : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    explicit TF_Impressora(QWidget* dono = nullptr);

    QComboBox* cbPortaImpressao;
    QPushButton* btnOK;

    // Shows the dialog with the port's entry chosen; on "&OK" the port takes the chosen entry
    // (empty when none). Closing otherwise changes nothing.
    static void escolher(QWidget* dono, std::string& porta);

  protected:
    void showEvent(QShowEvent* evento) override;
};

// The printer ports of the identification label and of the hide label.
class TF_ImpressoraCouro : public TCF_Single_Form7 {
    Q_OBJECT
  public:
    explicit TF_ImpressoraCouro(QWidget* dono = nullptr);

    QComboBox* cbPortaImpressao;
    QComboBox* cbPortaImpressaoEtqCouro;
    QPushButton* btnOK;

    static void escolher(QWidget* dono, std::string& portaIdentificacao, std::string& portaCouro);

  protected:
    void showEvent(QShowEvent* evento) override;
};

// A list-only port choice with the ports offered by the printer dialogs.
QComboBox* novaEscolhaPorta(QWidget* dono);
// Chooses the entry equal to the port, ignoring letter case, or none.
void selecionarPorta(QComboBox& escolha, const std::string& porta);
std::string portaEscolhida(const QComboBox& escolha);

}  // namespace zanto
