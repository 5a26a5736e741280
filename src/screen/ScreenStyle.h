#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <string>

#include "state/CheckpointView.h"

// Colours, fonts and text conversion shared by the checkpoint screen's source files.
namespace zanto::estiloTela {

inline const QColor kDestaque(247, 234, 164);  // highlighted function-key cue
inline const QColor kPrata(192, 192, 192);     // cue not attended
inline const QColor kFaixaMensagem(96, 96, 96);

inline QString q(const std::string& texto) { return QString::fromStdString(texto); }

inline QString corCss(Cor cor) {
    switch (cor) {
        case Cor::Branco: return "white";
        case Cor::Vermelho: return "red";
        case Cor::Azul: return "blue";
        case Cor::Preto: return "black";
    }
    return "black";
}

// Gives the widget a style sheet only when it differs from the one it has: setting a sheet
// repolishes the widget and its children (a list's popup, scroll bars) and repaints it even when
// the text is the same, and the screen sets the same colours over and over on every reading.
inline void definirEstilo(QWidget* w, const QString& estilo) {
    if (w->styleSheet() != estilo) w->setStyleSheet(estilo);
}

inline QFont fonte(int pontos, bool negrito) {
    QFont f = QApplication::font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace zanto::estiloTela
