#pragma once

#include <QChar>

class QKeyEvent;

namespace zanto {

// The character a key press types, as a character-level key handler sees it: the event's text,
// or for keys whose text the platform may leave empty, Enter as '\r', Backspace as '\b', Escape as
// 0x1B and Ctrl+letter as its control character (Ctrl+C = 0x03). A null character
// when the key types nothing (arrows, function keys, modifiers, Tab).
QChar caractereDaTecla(const QKeyEvent& evento);

// Key code of a synthetic key event typing the character c.
int codigoDaTecla(QChar c);

}  // namespace zanto
