/*
 * Creates the Qt application object on demand and keeps one hidden main window. janelaPrincipal()
 * builds whatever is missing, and finalizar() takes both down again; they share the two variables
 * below, so a later janelaPrincipal() starts afresh.
 */
#include "dialogs/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace zanto::aplicacao {

namespace {

// Stays empty when the host runs its own QApplication, so finalizar() leaves that one alone.
std::unique_ptr<QApplication> aplicacaoPropria;
QPointer<QWidget> principal;

bool haTela() {
    for (const char* variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* valor = std::getenv(variavel);
        if (valor && *valor) return true;
    }
    return false;
}

}  // namespace

QWidget* janelaPrincipal() {
    if (!QApplication::instance()) {
        if (!haTela())
            throw std::runtime_error(
                "Não há tela gráfica disponível (DISPLAY não definido); execute sob xvfb-run "
                "ou com QT_QPA_PLATFORM=offscreen.");
        // QApplication keeps references to argc and argv, so they must outlive this call.
        static int argc = 1;
        static char nome[] = "zanto-checkpoint";
        static char* argv[] = {nome, nullptr};
        aplicacaoPropria = std::make_unique<QApplication>(argc, argv);
        // The library's windows close and hide without ending the host's process.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (!principal) {
        principal = new QWidget(nullptr, Qt::Window);
        principal->setObjectName("Application");
        principal->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return principal;
}

void finalizar() {
    // Widgets must be destroyed while the application object still exists, hence this order.
    delete principal.data();
    principal = nullptr;
    aplicacaoPropria.reset();
}

void processarPinturas() {
    if (QApplication::instance())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zanto::aplicacao
