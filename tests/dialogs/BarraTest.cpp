#include <gtest/gtest.h>

#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

#include "dialogs/TBarraFerramentas.h"

using namespace zanto;

namespace {

struct ItemCaso {
    int tag;
    int largura;
    bool visivel;
};

struct CasoOrdenar {
    const char* nome;
    std::vector<ItemCaso> itens;  // in bar order
    std::vector<int> xEsperados;  // -1: hidden, not checked
};

class DialogsOrdenarBotoesBarra : public ::testing::TestWithParam<CasoOrdenar> {};

}  // namespace

TEST_P(DialogsOrdenarBotoesBarra, PlacesItemsByTag) {
    const CasoOrdenar& caso = GetParam();
    TBarraFerramentas barra;
    std::vector<QWidget*> widgets;
    for (const ItemCaso& i : caso.itens) {
        auto* w = new QWidget;
        w->setFixedSize(i.largura, TBarraFerramentas::AlturaBotao);
        if (!i.visivel) w->hide();
        barra.adicionarItem(w, i.tag);
        widgets.push_back(w);
    }
    OrdenarBotoesBarra(barra);
    for (size_t i = 0; i < widgets.size(); ++i) {
        EXPECT_EQ(widgets[i]->isVisibleTo(&barra), caso.itens[i].visivel) << "item " << i;
        if (caso.xEsperados[i] >= 0) {
            EXPECT_EQ(widgets[i]->x(), caso.xEsperados[i]) << "item " << i;
        }
    }
}

// Items are first added side by side in bar order (x = sum of the widths before them).
INSTANTIATE_TEST_SUITE_P(
    Casos, DialogsOrdenarBotoesBarra,
    ::testing::Values(
        CasoOrdenar{
            "TagOrderNotBarOrder", {{2, 70, true}, {0, 70, true}, {1, 8, true}}, {78, 0, 70}},
        CasoOrdenar{"HiddenItemLeavesNoGap",
                    {{0, 70, true}, {1, 70, false}, {2, 70, true}, {3, 70, true}},
                    {0, -1, 70, 140}},
        // Only the first item with a Tag counts: when it is hidden nothing takes that slot.
        CasoOrdenar{"FirstItemOfATagDecides",
                    {{0, 70, true}, {1, 70, false}, {2, 70, true}, {1, 70, true}},
                    {0, -1, 70, 210}},
        // Tag beyond the item count: keeps its place (a gap is no overlap).
        CasoOrdenar{"UnmatchedTagKeepsItsPlace",
                    {{0, 70, true}, {1, 70, false}, {7, 20, true}},
                    {0, -1, 140}},
        // The checkpoint's bar: Sair, the frame's separator (Tag 1), RFID button also Tag 1,
        // the other buttons, an untagged separator and two lamps. The RFID button, never
        // matched, would sit under "Leitor CodBar": it keeps its order and the rest moves right.
        // The lamps (Tags 9, 10) follow the last button; the untagged separator, left in
        // place, ends up after them.
        CasoOrdenar{"SharedTagDoesNotOverlap",
                    {{0, 70, true},
                     {1, 8, true},
                     {1, 70, true},
                     {2, 70, true},
                     {3, 70, true},
                     {4, 70, true},
                     {5, 70, true},
                     {6, 70, true},
                     {0, 8, true},
                     {9, 16, true},
                     {10, 16, true}},
                    {0, 70, 78, 148, 218, 288, 358, 428, 530, 498, 514}},
        CasoOrdenar{"SharedTagHiddenButtonClosesTheGap",
                    {{0, 70, true},
                     {1, 8, true},
                     {1, 70, false},
                     {2, 70, true},
                     {3, 70, true},
                     {4, 70, true},
                     {5, 70, true},
                     {6, 70, true},
                     {0, 8, true},
                     {9, 16, true},
                     {10, 16, true}},
                    {0, 70, -1, 78, 148, 218, 288, 358, 498, 428, 444}}),
    [](const auto& p) { return std::string(p.param.nome); });

TEST(DialogsBarraFerramentas, NewItemsGoRightOfTheLastAndCanBeMoved) {
    TBarraFerramentas barra;
    QWidget* separador = barra.adicionarSeparador(1);
    auto* botao = barra.inserirBotao(0, QStringLiteral("&Sair"), QStringLiteral("Fechar"), 0);
    EXPECT_EQ(barra.quantidade(), 2);
    EXPECT_EQ(barra.item(0), static_cast<QWidget*>(botao));
    EXPECT_EQ(botao->x(), TBarraFerramentas::LarguraSeparador);
    barra.adicionarItem(separador, 1);  // re-adding moves it, never duplicates it
    EXPECT_EQ(barra.quantidade(), 2);
    EXPECT_EQ(barra.indiceDe(separador), 1);
    OrdenarBotoesBarra(barra);
    EXPECT_EQ(botao->x(), 0);
    EXPECT_EQ(separador->x(), TBarraFerramentas::LarguraBotao);
    delete botao;
    EXPECT_EQ(barra.quantidade(), 1);
}
