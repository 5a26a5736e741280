#pragma once

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include "checkpoint/CheckpointController.h"
#include "state/CheckpointView.h"

namespace zanto {

class TF_PontoControleRastreabilidade1;

// Virtual-key code of a Qt key event (F1..F12 = 112..123, Enter = 13, keypad digits 96..105).
Tecla teclaDoEvento(const QKeyEvent& evento);

// A field of the screen with rules for entering and leaving it.
class CampoComFoco {
public:
    virtual ~CampoComFoco() = default;
    virtual void aoEntrar() = 0;
    virtual void aoSair() = 0;
};

// Runs the fields' enter and exit rules only when the operator's focus really moves from one
// field to another: a notice, an error box, a prompt, the lot picker, another window or a list's
// own pop-up taking the focus and giving it back is no move.
class FocoCampos {
public:
    void recebeu(QWidget& campo);
    void perdeu(QWidget& campo, Qt::FocusReason motivo);

private:
    QPointer<QWidget> atual_;  // the field entered last and not left since
};

// A widget whose focus events go to the screen's FocoCampos.
template <typename Widget>
class CampoFocavel : public Widget, public CampoComFoco {
public:
    CampoFocavel(QWidget* dono, FocoCampos& foco) : Widget(dono), foco_(foco) {}

protected:
    void focusInEvent(QFocusEvent* evento) override {
        Widget::focusInEvent(evento);
        foco_.recebeu(*this);
    }
    void focusOutEvent(QFocusEvent* evento) override {
        Widget::focusOutEvent(evento);
        foco_.perdeu(*this, evento->reason());
    }

private:
    FocoCampos& foco_;
};

// An edit field of the screen whose focus, keys and text changes go to the controller.
class CampoTela : public CampoFocavel<QLineEdit> {
    Q_OBJECT
public:
    CampoTela(TF_PontoControleRastreabilidade1& tela, Area area);
    void aoEntrar() override;
    void aoSair() override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    TF_PontoControleRastreabilidade1& tela_;
    Area area_;
};

// A single-choice list of the screen; keys, focus and close-up go to the registration rules.
class ListaTela : public CampoFocavel<QComboBox> {
    Q_OBJECT
public:
    ListaTela(TF_PontoControleRastreabilidade1& tela, Lista lista);
    void hidePopup() override;
    void aoEntrar() override;
    void aoSair() override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    TF_PontoControleRastreabilidade1& tela_;
    Lista lista_;
};

// The manual disqualification check list's drop-down.
class ListaMotivosTela : public CampoFocavel<QListWidget> {
    Q_OBJECT
public:
    explicit ListaMotivosTela(TF_PontoControleRastreabilidade1& tela);
    void aoEntrar() override;
    void aoSair() override;

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    TF_PontoControleRastreabilidade1& tela_;
};

}  // namespace zanto
