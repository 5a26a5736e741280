/*
 * Translates between key presses and characters in both directions, keeping no state.
 * caractereDaTecla settles named keys and Ctrl+letter first and uses the event's own text for the
 * rest; codigoDaTecla maps a character back to a key code, without modifiers.
 */
#include "dialogs/Teclado.h"

#include <QKeyEvent>

namespace zanto {

QChar caractereDaTecla(const QKeyEvent& evento) {
    const int tecla = evento.key();
    switch (tecla) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(u'\r');
        case Qt::Key_Backspace:
            return QChar(u'\b');
        case Qt::Key_Escape:
            return QChar(u'\x1b');
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return QChar();  // focus navigation, never a typed character
        default:
            break;
    }
    // The keypad flag is dropped so that it can't defeat the exact comparison below; Ctrl+Shift+C
    // still fails it and goes on to the event's text.
    const Qt::KeyboardModifiers mods = evento.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && tecla >= Qt::Key_A && tecla <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(tecla - Qt::Key_A + 1));
    const QString texto = evento.text();
    if (texto.isEmpty()) return QChar();
    const QChar c = texto.at(0);
    // Text of keys that type nothing visible (Delete, function keys on some platforms).
    if (c.unicode() == 0x7F || (c.category() == QChar::Other_Control && c.unicode() >= 0x80))
        return QChar();
    return c;
}

int codigoDaTecla(QChar c) {
    switch (c.unicode()) {
        case u'\r':
            return Qt::Key_Return;
        case u'\b':
            return Qt::Key_Backspace;
        case 0x1B:
            return Qt::Key_Escape;
        case u'\t':
            return Qt::Key_Tab;
        default:
            break;
    }
    // Return, Backspace and Tab (13, 8, 9) have already left in the switch; 3 gives Key_A + 2,
    // which is Key_C.
    if (c.unicode() >= 1 && c.unicode() <= 26) return Qt::Key_A + c.unicode() - 1;
    if (c.unicode() >= 0x20 && c.unicode() < 0x7F) return c.toUpper().unicode();
    return Qt::Key_unknown;
}

}  // namespace zanto
