#pragma once

class QWidget;

// The library's user-interface application object. A host that already runs Qt keeps its own
// QApplication; otherwise the library creates one and owns it until finalizar().
namespace zanto::aplicacao {

// Makes sure the application object and its hidden main window exist; throws a clear error when
// no display is available instead of letting the platform plugin abort the process.
QWidget* janelaPrincipal();

// Destroys the hidden main window (and every window it owns), then the application object when
// the library created it.
void finalizar();

// Lets pending paint events run without handling any key or mouse input.
void processarPinturas();

}  // namespace zanto::aplicacao
