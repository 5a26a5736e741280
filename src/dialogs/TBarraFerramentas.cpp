/*
 * Keeps a list of tagged widgets whose order is independent of their x positions on the bar. The
 * adding methods all end in inserirItem, which takes ownership by reparenting and places the
 * widget at the right end. A widget deleted elsewhere leaves a null QPointer behind; the lookups
 * skip it, so indices count live items, and the next insertion sweeps it out. OrdenarBotoesBarra
 * works from outside through the public methods and rewrites positions, not list order.
 */
#include "dialogs/TBarraFerramentas.h"

#include <QFrame>
#include <QToolButton>
#include <algorithm>

namespace zanto {

TBarraFerramentas::TBarraFerramentas(QWidget* dono) : QWidget(dono) {
    setFixedHeight(AlturaBotao);
}

void TBarraFerramentas::adicionarItem(QWidget* item, int tag) {
    inserirItem(static_cast<int>(FItens.size()), item, tag);
}

void TBarraFerramentas::inserirItem(int indice, QWidget* item, int tag) {
    if (item == nullptr) return;
    // Removing the item's own entry first keeps it from being listed twice, and indice then counts
    // in the shortened list: with A, B, C, inserting A at 2 gives B, C, A.
    std::erase_if(FItens, [item](const Item& i) { return i.widget.isNull() || i.widget == item; });
    // Measured before reparenting, over the other items, hidden ones included.
    const int x = direitaMaxima();
    // Reparenting hides a widget; keep hidden only what the caller hid.
    const bool ocultado = item->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
                          item->testAttribute(Qt::WA_WState_Hidden);
    item->setParent(this);
    item->move(x, 0);
    item->setVisible(!ocultado);
    // A negative index inserts first and one past the end inserts last. The adding methods rely on
    // this, because the size they pass may count entries erased above.
    indice = std::clamp(indice, 0, static_cast<int>(FItens.size()));
    FItens.insert(FItens.begin() + indice, Item{item, tag});
    updateGeometry();
}

QToolButton* TBarraFerramentas::adicionarBotao(const QString& texto, const QString& dica, int tag) {
    return inserirBotao(static_cast<int>(FItens.size()), texto, dica, tag);
}

QToolButton* TBarraFerramentas::inserirBotao(int indice, const QString& texto, const QString& dica,
                                             int tag) {
    auto* botao = new QToolButton;
    botao->setText(texto);
    botao->setToolTip(dica);
    botao->setToolButtonStyle(Qt::ToolButtonTextOnly);
    botao->setAutoRaise(true);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setFixedSize(LarguraBotao, AlturaBotao);
    inserirItem(indice, botao, tag);
    return botao;
}

QWidget* TBarraFerramentas::adicionarSeparador(int tag) {
    auto* separador = new QFrame;
    separador->setFrameShape(QFrame::VLine);
    separador->setFrameShadow(QFrame::Sunken);
    separador->setFixedSize(LarguraSeparador, AlturaBotao);
    adicionarItem(separador, tag);
    return separador;
}

int TBarraFerramentas::quantidade() const {
    return static_cast<int>(std::count_if(FItens.begin(), FItens.end(),
                                          [](const Item& i) { return !i.widget.isNull(); }));
}

QWidget* TBarraFerramentas::item(int indice) const {
    int n = 0;
    // The counter advances for live widgets alone, because the null test comes first.
    for (const Item& i : FItens)
        if (i.widget && n++ == indice) return i.widget;
    return nullptr;
}

int TBarraFerramentas::tag(int indice) const {
    int n = 0;
    for (const Item& i : FItens)
        if (i.widget && n++ == indice) return i.tag;
    // An index out of range gives 0, which is also the default Tag, so the result does not tell
    // the two apart.
    return 0;
}

void TBarraFerramentas::definirTag(QWidget* item, int tag) {
    for (Item& i : FItens)
        if (i.widget == item) i.tag = tag;
}

int TBarraFerramentas::indiceDe(const QWidget* item) const {
    int n = 0;
    for (const Item& i : FItens) {
        if (!i.widget) continue;
        if (i.widget == item) return n;
        ++n;
    }
    return -1;
}

QSize TBarraFerramentas::sizeHint() const {
    return {direitaMaxima(), AlturaBotao};
}

int TBarraFerramentas::direitaMaxima() const {
    int direita = 0;
    for (const Item& i : FItens)
        if (i.widget) direita = std::max(direita, i.widget->x() + i.widget->width());
    return direita;
}

void OrdenarBotoesBarra(TBarraFerramentas& barra) {
    // Tags from n upwards, and negative ones, are not looked up by the loop below.
    const int n = barra.quantidade();
    int x = 0;
    for (int t = 0; t < n; ++t) {
        int primeiro = -1;
        for (int i = 0; i < n && primeiro < 0; ++i)
            if (barra.tag(i) == t) primeiro = i;
        // A missing Tag leaves no gap. With Tags 0 and 2 on widths 70 and 8 among three items, the
        // second lands at x 70.
        if (primeiro < 0) continue;
        QWidget* w = barra.item(primeiro);
        // isVisibleTo also works before the bar itself is on screen, when isVisible would be false
        // for its items. A hidden item takes no room, and a later item sharing its Tag is not
        // tried instead.
        if (!w->isVisibleTo(&barra)) continue;
        w->move(x, w->y());
        x += w->width();
    }

    // Items left in place (a Tag shared with an earlier item, or out of range) may now sit under
    // a placed item; with absolute positions that would hide them. Walk the visible items from
    // left to right (item order on a tie) and push each one clear of the previous.
    std::vector<int> visiveis;
    for (int i = 0; i < n; ++i)
        if (barra.item(i)->isVisibleTo(&barra)) visiveis.push_back(i);
    std::stable_sort(visiveis.begin(), visiveis.end(),
                     [&](int a, int b) { return barra.item(a)->x() < barra.item(b)->x(); });
    // Right edge of what has been passed so far. If placed items fill 0 to 148 and a later
    // unmatched item sits at x 78, it moves to 148; an item already clear of the edge keeps its
    // place and any gap before it.
    int direita = 0;
    for (int i : visiveis) {
        QWidget* w = barra.item(i);
        if (w->x() < direita) w->move(direita, w->y());
        direita = std::max(direita, w->x() + w->width());
    }
    barra.updateGeometry();
}

}  // namespace zanto
