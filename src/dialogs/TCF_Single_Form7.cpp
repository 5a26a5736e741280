/*
 * Adds a close button and a context menu to the base window. The menu's Sair action clicks the
 * button and the button closes the window, so both take one path; the two filter actions have no
 * handler connected here and start hidden.
 */
#include "dialogs/TCF_Single_Form7.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "dialogs/TBarraFerramentas.h"

namespace zanto {

TCF_Single_Form7::TCF_Single_Form7(QWidget* dono) : TCF_Global_Form7(dono) {
    TBarraFerramentas& barra = barraFerramentas();
    // The close button leads the bar, before the frame's separator.
    FBtnSair = barra.inserirBotao(0, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 0);
    FBtnSair->setObjectName(QStringLiteral("btnSair"));
    // The button was added at x 8, right of the separator; arranging by Tag puts it at 0 and the
    // separator at 70.
    OrdenarBotoesBarra(barra);
    connect(FBtnSair, &QToolButton::clicked, this, &QWidget::close);

    FMenu = new QMenu(this);
    FLocalizar = FMenu->addAction(QStringLiteral("Localizar"));
    FLocalizar->setShortcut(QKeySequence(Qt::Key_F9));
    FLimparFiltro = FMenu->addAction(QStringLiteral("Limpar Filtro"));
    FLimparFiltro->setShortcut(QKeySequence(Qt::Key_F10));
    FMenu->addSeparator();
    FSair = FMenu->addAction(QStringLiteral("&Sair"));
    FSair->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    // Going through click() means that disabling the button also stops the menu entry and Ctrl+F4.
    connect(FSair, &QAction::triggered, FBtnSair, &QToolButton::click);
    // Shortcuts of a menu that is not open only work through a widget of the window.
    for (QAction* acao : {FLocalizar, FLimparFiltro, FSair}) {
        acao->setShortcutContext(Qt::WindowShortcut);
        addAction(acao);
    }

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& ponto) { FMenu->popup(mapToGlobal(ponto)); });

    // Runs this class's own version; a subclass override is not reached from this constructor.
    TCF_Single_Form7::FormCreate();
}

void TCF_Single_Form7::FormCreate() {
    // An invisible action does not answer its shortcut either, so F9 and F10 do nothing until it
    // is shown.
    FLocalizar->setVisible(false);
    FLimparFiltro->setVisible(false);
}

}  // namespace zanto
