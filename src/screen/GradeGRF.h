#pragma once

#include <QStringList>
#include <functional>
#include <vector>

class QTableWidget;
class QWidget;

// Pieces shared by the graphics upload dialogs.
namespace zanto {

// A read-only grid with the given column titles; with `marcavel` its first column holds a tick
// box that the mouse or the Space key switches.
QTableWidget* novaGradeGRF(QWidget* dono, const QStringList& titulos, bool marcavel);

// Refills the grid: one row per line of texts (one text per column after the tick column) with
// its tick, keeping the current row when it still exists.
void preencherGradeGRF(QTableWidget& grade, const std::vector<QStringList>& linhas,
                       const std::vector<bool>& marcas);

// The ticks of the grid's rows.
std::vector<bool> marcasGradeGRF(const QTableWidget& grade);

// Runs a step of a dialog; a database or other error goes to the standard error box.
void executarNaJanela(QWidget* janela, const std::function<void()>& passo);

}  // namespace zanto
