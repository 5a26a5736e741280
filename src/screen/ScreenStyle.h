#pragma once

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QString>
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

inline QFont fonte(int pontos, bool negrito) {
    QFont f = QApplication::font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace zanto::estiloTela
