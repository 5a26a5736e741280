/*
 * Lists graphics files with a tick and a status each, and sends them to the port received at
 * construction. FArquivos is the shared state: mostrarArquivos() writes it to the grid,
 * lerMarcas() copies ticks back as they change, and enviar() hands it to FEnvio. After a send the
 * log is shown, the grid is redrawn from the list and a closing message reports the outcome. The
 * dialog stays open, so the user can adjust the ticks and send again.
 */
#include "screen/TF_ImpressaoGRF7_Enviar.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/TBarraFerramentas.h"
#include "screen/GradeGRF.h"

namespace zanto {

// Both values are taken by copy and moved into the members, so the dialog does not depend on the
// caller's variables while it is open.
TF_ImpressaoGRF7_Enviar::TF_ImpressaoGRF7_Enviar(std::string porta,
                                                 std::vector<ArquivoGRF> arquivos, QWidget* dono)
    : TCF_Single_Form7(dono), FPorta(std::move(porta)), FArquivos(std::move(arquivos)) {
    setWindowTitle(QStringLiteral("Selecionar Arquivos"));
    TBarraFerramentas& barra = barraFerramentas();
    btnEnviar = barra.inserirBotao(0, QStringLiteral("&Enviar"),
                                   QStringLiteral("Envia .GRF para a Impressora"), 0);
    btnEnviar->setObjectName(QStringLiteral("btnEnviar"));
    barra.definirTag(btnSair(), 1);
    OrdenarBotoesBarra(barra);

    auto* layout = new QVBoxLayout(areaConteudo());
    grdArquivos = novaGradeGRF(areaConteudo(),
                               {QStringLiteral("Arquivo GRF"), QStringLiteral("ID"),
                                QStringLiteral("Pacote"), QStringLiteral("Status")},
                               true);
    grdArquivos->setObjectName(QStringLiteral("grdArquivos"));
    layout->addWidget(grdArquivos, 1);
    mmLog = new QPlainTextEdit(areaConteudo());
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setReadOnly(true);
    layout->addWidget(mmLog);
    resize(640, 420);

    // Port errors reach the user through this callback. It captures this, which is sound because
    // FEnvio is a member and goes away with the dialog.
    FEnvio.erroPorta = [this](const std::string& texto) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(texto));
    };
    connect(btnEnviar, &QToolButton::clicked, this,
            [this] { executarNaJanela(this, [this] { enviar(); }); });
    connect(grdArquivos, &QTableWidget::itemChanged, this, [this] { lerMarcas(); });
    // Comes last because it needs the grid to exist.
    mostrarArquivos();
}

// Rebuilds the whole grid from FArquivos, one row per file in list order, which is the order
// lerMarcas() relies on to match ticks to files by index.
void TF_ImpressaoGRF7_Enviar::mostrarArquivos() {
    std::vector<QStringList> linhas;
    std::vector<bool> marcas;
    for (const ArquivoGRF& a : FArquivos) {
        linhas.push_back({QString::fromStdString(a.nome), QString::fromStdString(a.id.toString()),
                          QString::fromStdString(a.pacote), QString::fromStdString(a.status)});
        marcas.push_back(a.selecionado);
    }
    preencherGradeGRF(*grdArquivos, linhas, marcas);
}

void TF_ImpressaoGRF7_Enviar::lerMarcas() {
    const std::vector<bool> marcas = marcasGradeGRF(*grdArquivos);
    for (std::size_t i = 0; i < marcas.size() && i < FArquivos.size(); ++i)
        FArquivos[i].selecionado = marcas[i];
}

void TF_ImpressaoGRF7_Enviar::enviar() {
    mmLog->clear();
    std::vector<std::string> log;
    // The result has three cases: no value means no file was ticked, 0 means all went well, and a
    // positive number counts failures. With 2 failures the log and grid are still updated, then
    // the warning appears.
    const std::optional<int> falhas = FEnvio.enviar(FPorta, FArquivos, log);
    if (!falhas) {
        QMessageBox::warning(this, windowTitle(),
                             QString::fromUtf8("É Necessário selecionar ao menos um arquivo!"));
        return;
    }
    for (const std::string& linha : log) mmLog->appendPlainText(QString::fromStdString(linha));
    // Redrawn so that the Status column and the ticks show what FArquivos holds after the send.
    mostrarArquivos();
    // The refill may leave no current cell, so the first row is chosen again, unless the grid is
    // empty.
    if (grdArquivos->rowCount() > 0) grdArquivos->setCurrentCell(0, 0);
    if (*falhas > 0)
        QMessageBox::warning(this, windowTitle(),
                             QString::fromUtf8("Procedimento de Envio concluído com falhas, "
                                               "verifique e tente novamente!"));
    else
        QMessageBox::information(this, windowTitle(),
                                 QString::fromUtf8("Procedimento de Envio concluído!"));
}

}  // namespace zanto
