#pragma once

#include <QString>

#include "dialogs/TCF_Global_Form7.h"

class QFrame;
class QLabel;
class QPushButton;

namespace zanto {

namespace som {
class TReprodutorSom;
}

// Modal results, with the values the host's framework uses.
enum TResultadoModal : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The notice box: one message in large bold dark-red letters, the buttons OK, Sim and Não, and
// an optional error sound when it shows. Each button stores its result in `resposta` and closes
// the box; exec() returns the same value.
class TF_Aviso : public TCF_Global_Form7 {
    Q_OBJECT
  public:
    explicit TF_Aviso(QWidget* dono = nullptr);

    QFrame* pnlAviso;
    QLabel* lblAviso;
    QPushButton* btnOk;
    QPushButton* btnSim;
    QPushButton* btnNao;
    som::TReprodutorSom* PlayerErro;
    int resposta = mrNone;
    bool DisparaSomErro = false;

    // The sound file played for an error: the installation setting, empty when unset or
    // unreadable.
    static QString arquivoSomErro();

  protected:
    void showEvent(QShowEvent* evento) override;

  private:
    void responder(int resultado);
    void tocarSomErro();
};

// Shows the message (trimmed) modally with OK only, the message font at tamanhoFonte points,
// and the error sound (or the default beep when it cannot be played) when somErro is set.
// Returns when the box is closed.
void MostrarAviso(const QString& mensagem, int tamanhoFonte, bool somErro);

}  // namespace zanto
