#include "screen/BarraEstado.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace zanto {

namespace {

QPixmap lampada(EstadoIndicador estado) {
    QColor cor;
    switch (estado) {
        case EstadoIndicador::Ok:
            cor = QColor(0x22, 0xaa, 0x33);
            break;
        case EstadoIndicador::Alerta:
            cor = QColor(0xee, 0xbb, 0x00);
            break;
        case EstadoIndicador::Falha:
            cor = QColor(0xdd, 0x22, 0x22);
            break;
        case EstadoIndicador::Desligado:
            cor = QColor(0x99, 0x99, 0x99);
            break;
    }
    QPixmap imagem(12, 12);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(cor.darker(140));
    pintor.setBrush(cor);
    pintor.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    return imagem;
}

}  // namespace

BarraEstado::BarraEstado(QWidget* pai) : QWidget(pai) {
    setObjectName(QStringLiteral("linhaEstado"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    const Indicador ordem[] = {Indicador::Banco, Indicador::Leitor1, Indicador::Leitor2,
                               Indicador::Etiquetas, Indicador::Plataforma, Indicador::Painel};
    bool primeiro = true;
    for (Indicador indicador : ordem) {
        if (!primeiro) {
            auto* separador = new QFrame;
            separador->setFrameShape(QFrame::VLine);
            separador->setFrameShadow(QFrame::Sunken);
            layout->addWidget(separador);
        }
        primeiro = false;
        Item item;
        item.lampada = new QLabel;
        item.lampada->setPixmap(lampada(EstadoIndicador::Desligado));
        item.texto = new QLabel;
        layout->addWidget(item.lampada);
        layout->addWidget(item.texto, indicador == Indicador::Plataforma ? 1 : 0);
        itens_[indicador] = item;
    }
}

void BarraEstado::mostrar(Indicador indicador, EstadoIndicador estado, const QString& texto,
                          const QString& dica) {
    Item& item = itens_.at(indicador);
    item.estado = estado;
    item.lampada->setPixmap(lampada(estado));
    item.texto->setText(texto);
    item.texto->setToolTip(dica);
    item.lampada->setToolTip(dica);
}

QString BarraEstado::texto(Indicador indicador) const {
    return itens_.at(indicador).texto->text();
}

EstadoIndicador BarraEstado::estado(Indicador indicador) const {
    return itens_.at(indicador).estado;
}

}  // namespace zanto
