#include "screen/GradeGRF.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>

#include "dialogs/AbortoSilencioso.h"

namespace zanto {

QTableWidget* novaGradeGRF(QWidget* dono, const QStringList& titulos, bool marcavel) {
    auto* grade = new QTableWidget(dono);
    QStringList cabecalho = titulos;
    if (marcavel) cabecalho.prepend(QString());
    grade->setColumnCount(int(cabecalho.size()));
    grade->setHorizontalHeaderLabels(cabecalho);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->setVisible(false);
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->setProperty("marcavel", marcavel);
    return grade;
}

void preencherGradeGRF(QTableWidget& grade, const std::vector<QStringList>& linhas,
                       const std::vector<bool>& marcas) {
    const bool marcavel = grade.property("marcavel").toBool();
    const int atual = grade.currentRow();
    const QSignalBlocker bloqueio(grade);
    grade.setRowCount(int(linhas.size()));
    for (int l = 0; l < int(linhas.size()); ++l) {
        int coluna = 0;
        if (marcavel) {
            auto* marca = new QTableWidgetItem;
            marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            marca->setCheckState(marcas.at(std::size_t(l)) ? Qt::Checked : Qt::Unchecked);
            grade.setItem(l, coluna++, marca);
        }
        for (const QString& texto : linhas[std::size_t(l)]) {
            auto* item = new QTableWidgetItem(texto);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grade.setItem(l, coluna++, item);
        }
    }
    grade.resizeColumnsToContents();
    if (grade.rowCount() > 0)
        grade.setCurrentCell(atual >= 0 && atual < grade.rowCount() ? atual : 0, 0);
}

std::vector<bool> marcasGradeGRF(const QTableWidget& grade) {
    std::vector<bool> marcas;
    for (int l = 0; l < grade.rowCount(); ++l) {
        const QTableWidgetItem* marca = grade.item(l, 0);
        marcas.push_back(marca != nullptr && marca->checkState() == Qt::Checked);
    }
    return marcas;
}

void executarNaJanela(QWidget* janela, const std::function<void()>& passo) {
    try {
        passo();
    } catch (const AbortoSilencioso&) {
    } catch (const std::exception& erro) {
        QMessageBox::critical(janela, janela ? janela->windowTitle() : QString(),
                              QString::fromUtf8(erro.what()));
    }
}

}  // namespace zanto
