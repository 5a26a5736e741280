#pragma once

#include "dialogs/TCF_Global_Form7.h"

class QAction;
class QMenu;
class QToolButton;

namespace zanto {

// The base window with a close button: tool-bar button "&Sair" (Tag 0) and the context menu
// "Localizar" (F9), "Limpar Filtro" (F10), "&Sair" (Ctrl+F4). The menu's shortcuts work from
// any control of the window, also while screen-level key handling is off.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
  public:
    explicit TCF_Single_Form7(QWidget* dono = nullptr);

    // Creation step of the window, run by the constructor. The two search entries only serve a
    // navigation bar with search and filter commands, which no window of this library has, so
    // they are hidden (a hidden entry also leaves its shortcut key free). Subclasses that
    // override it call this first; running it again changes nothing.
    virtual void FormCreate();

    QToolButton* btnSair() const { return FBtnSair; }
    QMenu* PopupMenu() const { return FMenu; }
    QAction* actLocalizar() const { return FLocalizar; }
    QAction* actLimparFiltro() const { return FLimparFiltro; }
    QAction* actSair() const { return FSair; }

  private:
    QToolButton* FBtnSair;
    QMenu* FMenu;
    QAction* FLocalizar;
    QAction* FLimparFiltro;
    QAction* FSair;
};

}  // namespace zanto
