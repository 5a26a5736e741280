/*
 * Photographs the two search dialogs without a user. Each function arms a timer and then calls the
 * dialog's Open; while the dialog is up, the timer fills it in, saves its picture and rejects it,
 * which lets Open return. The result of the save comes back through a local flag, so Open must not
 * return before the dialog has closed.
 */
#include "Pesquisas.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "dialogs/TF_PesquisaGlobal7.h"
#include "dialogs/TF_PesquisaGlobal7Report.h"
#include "dialogs/TModeloPesquisa.h"

namespace {

// The disqualification reasons of the demo database.
constexpr const char* kMotivos =
    "SELECT sigla, descricao, ativo FROM zanto_pec.motivo_desclassificacao";
// The leading sel column, 0 in each row, goes with the multiple selection that
// fotografarPesquisaReport switches on.
constexpr const char* kMotivosComMarca =
    "SELECT 0 AS sel, sigla, descricao, ativo FROM zanto_pec.motivo_desclassificacao "
    "WHERE visib_calha = 1";

// Once the dialog shows, runs `preparar`, grabs the dialog into the file and cancels it.
void fotografarAoMostrar(QDialog& dialogo, const char* arquivo, std::function<void()> preparar,
                         bool& gravado) {
    // Must be started before Open, since the caller gets no control back while the dialog is up.
    auto* vigia = new QTimer(&dialogo);
    QObject::connect(vigia, &QTimer::timeout, [&dialogo, vigia, arquivo, preparar, &gravado] {
        if (!dialogo.isVisible()) return;
        // Stopped before processEvents, which could otherwise fire the timer again and run this
        // handler inside itself.
        vigia->stop();
        vigia->deleteLater();
        QApplication::processEvents();
        preparar();
        // Lets the changes made by preparar be laid out and painted before the grab.
        QApplication::processEvents();
        gravado = dialogo.grab().save(arquivo);
        dialogo.reject();
    });
    vigia->start(50);
}

}  // namespace

bool fotografarPesquisa(const char* arquivo) {
    zanto::TF_PesquisaGlobal7& dialogo = *zanto::F_PesquisaGlobal7;
    bool gravado = false;
    fotografarAoMostrar(
        dialogo, arquivo,
        [&dialogo] {
            dialogo.Word_Search->setText(QStringLiteral("ca"));
            // Runs the search directly, so the picture does not depend on how the dialog reacts to
            // typed text.
            dialogo.Localizar();
        },
        gravado);
    dialogo.Open(kMotivos, 1, 2, 3, zanto::pgStyle::pgWordSearch, "SIGLA");
    return gravado;
}

bool fotografarPesquisaReport(const char* arquivo) {
    zanto::TF_PesquisaGlobal7Report& dialogo = *zanto::F_PesquisaGlobal7Report;
    dialogo.parametrosPesquisa.Sql = kMotivosComMarca;
    dialogo.parametrosPesquisa.ResultField = 2;
    dialogo.parametrosPesquisa.utilizaMultiplasSelecao = true;
    bool gravado = false;
    fotografarAoMostrar(
        dialogo, arquivo,
        [&dialogo] {
            // Inactive rows too (drawn in red), two rows marked, the third row current.
            dialogo.chkInativos->click();
            dialogo.modelo().marcar(0, true);
            dialogo.modelo().marcar(3, true);
            dialogo.Grade->selectRow(2);
        },
        gravado);
    dialogo.Open();
    return gravado;
}
