#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLocale>
#include <QWidget>

#include "dialogs/Sound.h"

namespace zanto::teste {

// Sends a key press and release to a widget, as the keyboard would to the focused control.
inline void teclar(QWidget* alvo, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier,
                   const QString& texto = {}) {
    QKeyEvent press(QEvent::KeyPress, tecla, mods, texto);
    QCoreApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, mods, texto);
    QCoreApplication::sendEvent(alvo, &release);
}

// Types a character into the focused control of the application (or the given widget).
inline void digitar(QWidget* alvo, QChar c) {
    int tecla = c.unicode();
    if (c >= u'a' && c <= u'z') tecla = c.toUpper().unicode();
    teclar(alvo, tecla, Qt::NoModifier, QString(c));
}

inline void digitar(QWidget* alvo, const QString& texto) {
    for (QChar c : texto) digitar(alvo, c);
}

inline QWidget* foco() {
    return QApplication::focusWidget();
}

// Shows a window and waits until it is the active one, so that focus changes and shortcuts
// behave as on a desktop.
inline bool mostrarAtiva(QWidget& janela) {
    janela.show();
    janela.activateWindow();
    QElapsedTimer relogio;
    relogio.start();
    while (QApplication::activeWindow() != &janela && relogio.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == &janela;
}

// Counts beeps instead of sounding them, for the life of the object.
class BipeContado {
  public:
    BipeContado() {
        FAnterior = som::definirBipe([this] { ++bipes; });
    }
    ~BipeContado() { som::definirBipe(FAnterior); }
    BipeContado(const BipeContado&) = delete;
    BipeContado& operator=(const BipeContado&) = delete;
    int bipes = 0;

  private:
    som::FuncaoBipe FAnterior;
};

// Brazilian number format (decimal ",", group ".") for the life of the object.
class LocalidadeBrasil {
  public:
    LocalidadeBrasil() : FAnterior(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    ~LocalidadeBrasil() { QLocale::setDefault(FAnterior); }
    LocalidadeBrasil(const LocalidadeBrasil&) = delete;
    LocalidadeBrasil& operator=(const LocalidadeBrasil&) = delete;

  private:
    QLocale FAnterior;
};

}  // namespace zanto::teste
