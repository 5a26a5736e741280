/*
 * Paints a round light whose shade follows one flag; changing the flag schedules the repaint, and
 * painting derives everything else from the widget's current size.
 */
#include "screen/TComLed.h"

#include <QPainter>

namespace zanto {

TComLed::TComLed(QWidget* pai) : QWidget(pai) {
    setToolTip(QStringLiteral("Leitor Ativado"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TComLed::setAceso(bool aceso) {
    if (aceso_ == aceso) return;
    aceso_ = aceso;
    update();
}

void TComLed::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The 2 pixels taken off leave a margin for the outline: at 40 by 18, lado is 16 and the
    // circle's square starts at (12, 1).
    const int lado = std::min(width(), height()) - 2;
    const QRectF area((width() - lado) / 2.0, (height() - lado) / 2.0, lado, lado);
    // The highlight's focus sits a third in from the top left, off the centre, which makes the
    // disc look lit from above.
    QRadialGradient brilho(area.center(), lado / 2.0,
                           area.topLeft() + QPointF(lado / 3.0, lado / 3.0));
    const QColor cor = aceso_ ? QColor(0, 220, 0) : QColor(0, 70, 0);
    brilho.setColorAt(0, cor.lighter(aceso_ ? 170 : 130));
    brilho.setColorAt(1, cor);
    pintor.setPen(QPen(QColor(40, 40, 40), 1));
    pintor.setBrush(brilho);
    pintor.drawEllipse(area);
}

}  // namespace zanto
