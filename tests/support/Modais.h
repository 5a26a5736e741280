#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

namespace zanto::teste {

// How a modal window names itself in a failure message: a message box by its text, any other
// window by its title or object name.
inline std::string descreverModal(QWidget* modal) {
    if (modal == nullptr) return "(none)";
    if (auto* caixa = qobject_cast<QMessageBox*>(modal))
        return "message box \"" + caixa->text().toStdString() + "\"";
    const QString titulo = modal->windowTitle();
    return "window \"" + (titulo.isEmpty() ? modal->objectName() : titulo).toStdString() + "\"";
}

// Closes every modal window that is open, the innermost first (rejecting dialogs), so that each
// modal loop returns to the code that opened it.
inline void fecharModais() {
    for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (auto* dialogo = qobject_cast<QDialog*>(modal))
            dialogo->reject();
        else
            modal->close();
    }
}

// Failed checks of the running test so far.
inline int falhasDoTeste() {
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    if (teste == nullptr) return 0;
    const ::testing::TestResult* resultado = teste->result();
    int falhas = 0;
    for (int i = 0; i < resultado->total_part_count(); ++i)
        falhas += resultado->GetTestPartResult(i).failed();
    return falhas;
}

// Runs the checks and actions of a call-back that answers a modal window (from a timer, while
// the window's modal loop runs). When one of its checks fails (an ASSERT that left the
// call-back early, an EXPECT) or it throws, every modal window is closed at once: the test then
// reports the failure with its message instead of waiting on a modal loop until its time-out.
// Returns false when it closed them.
inline bool executarNoModal(const std::function<void()>& passos) {
    const int falhasAntes = falhasDoTeste();
    try {
        passos();
    } catch (const std::exception& erro) {
        ADD_FAILURE() << "exception in a modal window's call-back: " << erro.what();
    } catch (...) {
        ADD_FAILURE() << "unknown exception in a modal window's call-back";
    }
    if (falhasDoTeste() == falhasAntes) return true;
    fecharModais();
    return false;
}

}  // namespace zanto::teste
