#pragma once

#include <QDialog>

class QAbstractItemView;
class QFrame;
class QKeyEvent;
class QVBoxLayout;

namespace zanto {

class TBarraFerramentas;

// Base of every window of the library: fixed single-line frame centred on the screen, a white
// strip at the top with the tool bar, the content area below it, screen-level key handling and
// Enter-key navigation.
//
// Screen-level key handling (keyPreview, on by default): the window sees every key pressed in
// any of its controls before the control does. FormKeyDown runs first (return true to swallow
// the key); then, for a key that types a character, FormKeyPress, which may replace the
// character or swallow it. With keyPreview off keys go straight to the focused control.
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
  public:
    explicit TCF_Global_Form7(QWidget* dono = nullptr);
    ~TCF_Global_Form7() override;

    bool keyPreview() const { return FKeyPreview; }
    void setKeyPreview(bool ligado) { FKeyPreview = ligado; }

    TBarraFerramentas& barraFerramentas() const { return *FBarra; }
    // The white strip holding the tool bar (subclasses without tool bar may hide it).
    QFrame* faixaSuperior() const { return FFaixa; }
    // The area below the strip, for the window's own controls.
    QWidget* areaConteudo() const { return FConteudo; }

    // Key code and modifiers of a key pressed anywhere in the window. True swallows the key.
    virtual bool FormKeyDown(QKeyEvent* evento);
    // A character typed anywhere in the window. The base handling is the Enter-key navigation:
    // on Enter in a data grid the grid's current column moves to the next one (wrapping from the
    // last to the first) and the Enter goes on to the grid; on Enter anywhere else the focus
    // moves to the next control in tab order and the Enter is swallowed, leaving the null
    // character in `tecla`. A focused push button keeps its Enter (it presses the button).
    // Other characters pass unchanged. Overrides call this first.
    virtual bool FormKeyPress(QChar& tecla);

  protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

  private:
    bool tratarTecla(QWidget* alvo, QKeyEvent* evento);
    void centralizar();

    bool FKeyPreview = true;
    bool FReenviando = false;
    bool FCentralizado = false;
    TBarraFerramentas* FBarra;
    QFrame* FFaixa;
    QWidget* FConteudo;
};

// Moves the current column of an item view to the next visible one, wrapping from the last to
// the first; with no current cell it goes to the first visible column of the first row.
void AvancarColuna(QAbstractItemView& grade);

}  // namespace zanto
