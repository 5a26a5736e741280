// The screen's fields: key codes, the controller's field rules and the focus moves that run them.
#include "screen/ScreenFields.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "dialogs/Teclado.h"
#include "screen/TF_PontoControleRastreabilidade1.h"

namespace zanto {

// Feeds key presses, text edits and focus moves of the screen's fields to the controller and lets
// Qt carry on where the rules allow. A key press becomes a Tecla, goes to the controller inside
// executar, and then reaches the Qt base class or stops there. Focus events of the three field
// classes meet in one shared FocoCampos, whose atual_ pairs the calls: aoSair of the field left
// runs before aoEntrar of the field reached.
Tecla teclaDoEvento(const QKeyEvent& evento) {
    Tecla t;
    t.shift = evento.modifiers() & Qt::ShiftModifier;
    t.ctrl = evento.modifiers() & Qt::ControlModifier;
    const int k = evento.key();
    // F-keys map by offset: F5 is Qt::Key_F1 + 4 and gives 116. Further down, a digit keeps its Qt
    // value unless it comes from the keypad: 7 on the top row gives 55, on the keypad 96 + 7 =
    // 103.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        t.codigo = 112 + (k - Qt::Key_F1);
    else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        t.codigo = tecla::Enter;
    else if (k == Qt::Key_Backspace)
        t.codigo = tecla::Backspace;
    else if (k == Qt::Key_Escape)
        t.codigo = 27;
    else if (k == Qt::Key_Tab)
        t.codigo = 9;
    else if (k == Qt::Key_Left)
        t.codigo = 37;
    else if (k == Qt::Key_Up)
        t.codigo = 38;
    else if (k == Qt::Key_Right)
        t.codigo = 39;
    else if (k == Qt::Key_Down)
        t.codigo = 40;
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        t.codigo = (evento.modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    else if (k >= Qt::Key_A && k <= Qt::Key_Z)
        t.codigo = k;
    else
        t.codigo = k & 0xFF;
    return t;
}

void FocoCampos::recebeu(QWidget& campo) {
    if (atual_ == &campo) return;  // the focus came back from a dialog, a window or a pop-up
    // A field left while the window was inactive never saw its exit: it runs now.
    if (QPointer<QWidget> anterior = atual_) {
        // Cleared before aoSair runs, so a focus change caused by the exit rules does not run the
        // same exit again. The QPointer also turns null if the field was destroyed, and then no
        // exit runs.
        atual_ = nullptr;
        if (auto* regras = dynamic_cast<CampoComFoco*>(anterior.data())) regras->aoSair();
    }
    // Set before aoEntrar: if the entry rules send the focus elsewhere, perdeu must already know
    // this field as the current one to run its exit.
    atual_ = &campo;
    if (auto* regras = dynamic_cast<CampoComFoco*>(&campo)) regras->aoEntrar();
}

void FocoCampos::perdeu(QWidget& campo, Qt::FocusReason motivo) {
    // atual_ is kept for these two reasons, so the focus coming back to the same field ends at the
    // first test of recebeu.
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return;
    if (atual_ != &campo) return;
    atual_ = nullptr;
    if (auto* regras = dynamic_cast<CampoComFoco*>(&campo)) regras->aoSair();
}

CampoTela::CampoTela(TF_PontoControleRastreabilidade1& tela, Area area)
    : CampoFocavel(&tela, tela.focoCampos_), tela_(tela), area_(area) {
    // textEdited comes from the operator's editing and not from setText, so texts written by the
    // program do not return to the controller as changes.
    connect(this, &QLineEdit::textEdited, this,
            [this] { tela_.executar([this] { tela_.controlador().aoMudarTexto(area_); }); });
}

void CampoTela::aoEntrar() {
    tela_.executar([this] { tela_.controlador().aoEntrarCampo(area_); });
}

void CampoTela::aoSair() {
    if (!tela_.fechando_) tela_.executar([this] { tela_.controlador().aoSairCampo(area_); });
}

void CampoTela::keyPressEvent(QKeyEvent* evento) {
    const Tecla t = teclaDoEvento(*evento);
    const QChar c = caractereDaTecla(*evento);
    bool recusada = false;
    // The rules see the key before the edit does. When teclaCampo returns true the key ends here
    // and the text stays as it was.
    tela_.executar([&] { recusada = tela_.controlador().teclaCampo(area_, t, c.unicode()); });
    if (recusada) return;
    if (area_ == Area::Brinco) {
        // The ear tag is upper case.
        const QString texto = evento->text().toUpper();
        if (texto != evento->text()) {
            // The replacement keeps key and modifiers and differs only in its text: typing a
            // inserts A. Keys whose text has no lower-case letter take the ordinary path below.
            QKeyEvent maiuscula(evento->type(), evento->key(), evento->modifiers(), texto);
            QLineEdit::keyPressEvent(&maiuscula);
            return;
        }
    }
    QLineEdit::keyPressEvent(evento);
}

ListaTela::ListaTela(TF_PontoControleRastreabilidade1& tela, Lista lista)
    : CampoFocavel(&tela, tela.focoCampos_), tela_(tela), lista_(lista) {
    setMaxVisibleItems(10);
}

void ListaTela::hidePopup() {
    // The pop-up closes first, so aoFecharLista runs with the list already shut.
    QComboBox::hidePopup();
    tela_.executar([this] { tela_.controlador().aoFecharLista(lista_); });
}

void ListaTela::aoEntrar() {
    tela_.executar([this] { tela_.controlador().aoEntrarLista(lista_); });
}

void ListaTela::aoSair() {
    if (!tela_.fechando_) tela_.executar([this] { tela_.controlador().aoSairLista(lista_); });
}

void ListaTela::keyPressEvent(QKeyEvent* evento) {
    const Tecla t = teclaDoEvento(*evento);
    tela_.executar([&] { tela_.controlador().teclaLista(lista_, t.codigo); });
    // Arrows still move the selection; every other key is the rules' (incremental search).
    if (t.codigo >= 37 && t.codigo <= 40) QComboBox::keyPressEvent(evento);
}

ListaMotivosTela::ListaMotivosTela(TF_PontoControleRastreabilidade1& tela)
    : CampoFocavel(&tela, tela.focoCampos_), tela_(tela) {}

void ListaMotivosTela::aoEntrar() {
    tela_.executar([this] { tela_.controlador().aoEntrarMotivos(); });
}

void ListaMotivosTela::aoSair() {
    if (!tela_.fechando_)
        tela_.executar([this] { tela_.controlador().aoSairMotivos(); });
}

void ListaMotivosTela::keyPressEvent(QKeyEvent* evento) {
    const Tecla t = teclaDoEvento(*evento);
    if (evento->key() == Qt::Key_Space) {
        // Space ticks or unticks the current reason, as in any check list.
        if (QListWidgetItem* item = currentItem())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        // Space stops here, so neither teclaMotivos nor QListWidget handles it as well.
        return;
    }
    tela_.executar([&] { tela_.controlador().teclaMotivos(t.codigo); });
    if (t.codigo >= 37 && t.codigo <= 40) QListWidget::keyPressEvent(evento);
}

}  // namespace zanto
