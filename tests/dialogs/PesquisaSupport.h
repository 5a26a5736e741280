#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/TF_PesquisaBase.h"
#include "dialogs/TModeloPesquisa.h"
#include "support/Connected.h"
#include "support/Modais.h"

namespace zanto::teste {

// Runs `passos` inside a dialog's modal loop once the dialog shows and is active. A dialog the
// steps leave open is cancelled, and a failed check of the steps closes every modal window at
// once, so that a failing step never hangs the test. A window left unanswered over the dialog
// (an unexpected error box) fails the test after a few seconds and is closed.
class ConduzDialogo {
  public:
    ConduzDialogo(QDialog& dialogo, std::function<void()> passos)
        : FDialogo(dialogo), FPassos(std::move(passos)) {
        FRelogio.start();
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { verificar(); });
        FTimer.start();
    }
    bool executou() const { return FExecutou; }

  private:
    void verificar() {
        vigiarOutrasJanelas();
        if (FExecutou) return;
        if (!FDialogo.isVisible() || QApplication::activeModalWidget() != &FDialogo) return;
        if (QApplication::activeWindow() != &FDialogo && FRelogio.elapsed() < 2000) return;
        FExecutou = true;
        QCoreApplication::processEvents();
        if (FDialogo.isVisible()) executarNoModal(FPassos);
        if (FDialogo.isVisible()) FDialogo.reject();
    }

    void vigiarOutrasJanelas() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == &FDialogo || !modal->isVisible()) {
            FOutra = nullptr;
            return;
        }
        if (modal != FOutra) {
            FOutra = modal;
            FDesde.start();
            return;
        }
        if (FDesde.elapsed() < 5000) return;
        ADD_FAILURE() << "unanswered " << descreverModal(modal) << " over "
                      << descreverModal(&FDialogo);
        FOutra = nullptr;
        fecharModais();
    }

    QDialog& FDialogo;
    std::function<void()> FPassos;
    QTimer FTimer;
    QElapsedTimer FRelogio;
    QElapsedTimer FDesde;
    QPointer<QWidget> FOutra;
    bool FExecutou = false;
};

// Answers every message box that shows with its default button, remembering its text.
class ResponderMensagens {
  public:
    ResponderMensagens() {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa) return;
            textos.push_back(caixa->text().toStdString());
            caixa->done(QMessageBox::Ok);
        });
        FTimer.start();
    }
    std::vector<std::string> textos;

  private:
    QTimer FTimer;
};

// Where the keyboard sends keys: the focused control, or the modal window without one.
inline QWidget* alvoDoTeclado() {
    QWidget* foco = QApplication::focusWidget();
    return foco != nullptr ? foco : QApplication::activeModalWidget();
}

// A key pressed and released on the focused control, as the keyboard does.
inline void teclaNoFoco(Qt::Key tecla) {
    QTest::keyClick(alvoDoTeclado(), tecla);
}

inline void digitarNoFoco(const QString& texto) {
    QTest::keyClicks(alvoDoTeclado(), texto);
}

// The values of one column of the rows the dialog holds, as text, in row order.
inline std::vector<std::string> valoresColuna(const TF_PesquisaBase& dialogo,
                                              std::string_view coluna) {
    const TModeloPesquisa& modelo = dialogo.modelo();
    const int indice = modelo.indiceColuna(coluna);
    std::vector<std::string> valores;
    if (indice < 0) return valores;
    for (int l = 0; l < modelo.quantidadeLinhas(); ++l)
        valores.push_back(modelo.valor(l, indice).toString());
    return valores;
}

inline QPoint centroCelula(QTableView& grade, int linha, int coluna) {
    return grade.visualRect(grade.model()->index(linha, coluna)).center();
}

// A double click on a cell as the mouse makes it: a click, then the second press.
inline void duploClique(QTableView& grade, int linha, int coluna) {
    const QPoint ponto = centroCelula(grade, linha, coluna);
    QTest::mouseClick(grade.viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(grade.viewport(), Qt::LeftButton, {}, ponto);
}

// Five rows with a text, a numeric and an active column, one text holding a quote and a
// semicolon; a real query on the test database.
inline constexpr const char* kConsultaNomes =
    "SELECT * FROM (VALUES (1, 'Alfa Beta', 1), (2, 'ALFA', 0), (3, 'beta alfa', 1), "
    "(4, 'Gama', 1), (5, 'O''Brien; DROP TABLE zanto.clausula_in', 0)) AS V(id, nome, ativo)";

}  // namespace zanto::teste
