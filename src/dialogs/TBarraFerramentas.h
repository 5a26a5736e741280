#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QToolButton;

namespace zanto {

// A tool bar whose items (buttons, separators, lamps: any widget) carry an integer Tag and sit at
// absolute x positions on one line. Items keep the order they were added in; a new item goes
// just right of the rightmost item. The bar does not move items by itself: OrdenarBotoesBarra
// arranges them.
class TBarraFerramentas : public QWidget {
    Q_OBJECT
  public:
    static constexpr int AlturaBotao = 26;
    static constexpr int LarguraBotao = 70;
    static constexpr int LarguraSeparador = 8;

    explicit TBarraFerramentas(QWidget* dono = nullptr);

    // Adds (or inserts at indice) a widget as an item; the bar becomes its parent. An item
    // already on the bar is moved to the new index.
    void adicionarItem(QWidget* item, int tag = 0);
    void inserirItem(int indice, QWidget* item, int tag = 0);
    // A tool button 70 x 26 with caption and hint, added last or inserted at indice.
    QToolButton* adicionarBotao(const QString& texto, const QString& dica, int tag = 0);
    QToolButton* inserirBotao(int indice, const QString& texto, const QString& dica, int tag = 0);
    QWidget* adicionarSeparador(int tag = 0);

    int quantidade() const;
    QWidget* item(int indice) const;
    int tag(int indice) const;
    void definirTag(QWidget* item, int tag);
    int indiceDe(const QWidget* item) const;

    QSize sizeHint() const override;

  private:
    struct Item {
        QPointer<QWidget> widget;
        int tag;
    };
    int direitaMaxima() const;

    std::vector<Item> FItens;
};

// Arranges the items by Tag: x starts at 0; for each Tag t from 0 to the number of items - 1,
// the first item whose Tag is t, when visible, is placed at x and x grows by its width. Items no
// Tag matches keep their place, unless a placed item now covers them: then they (and whatever
// they would cover in turn) move right just enough to stand clear, in left-to-right order.
void OrdenarBotoesBarra(TBarraFerramentas& barra);

}  // namespace zanto
