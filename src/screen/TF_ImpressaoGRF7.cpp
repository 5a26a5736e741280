/*
 * Shows printer graphics packages and layouts in two tabs and passes the files of the ticked
 * packages on to a sending dialog. FCarga holds the data and the grids are views of it: the first
 * show loads it, mostrarPacotes() writes the package ticks to the grid, and lerMarcas() copies the
 * user's ticks back. The selection buttons change FCarga first and then redraw. Sending asks
 * FCarga for the port and files and opens the next dialog if both are there. Closing goes through
 * done(), which lets FCarga finish before the base class ends the dialog.
 */
#include "screen/TF_ImpressaoGRF7.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/TBarraFerramentas.h"
#include "screen/GradeGRF.h"
#include "screen/TF_ImpressaoGRF7_Enviar.h"
#include "screen/TF_PortaImpressao7.h"

namespace zanto {

TF_ImpressaoGRF7::TF_ImpressaoGRF7(QWidget* dono) : TCF_Single_Form7(dono) {
    setWindowTitle(QString::fromUtf8("Impressão Etiquetas GRF"));
    TBarraFerramentas& barra = barraFerramentas();
    btnArquivos = barra.inserirBotao(0, QStringLiteral("&Arquivos"),
                                     QStringLiteral("Envia .GRF para a Impressora"), 0);
    btnArquivos->setObjectName(QStringLiteral("btnArquivos"));
    btnPorta =
        barra.inserirBotao(1, QStringLiteral("&Porta"), QStringLiteral("Porta Impressora"), 1);
    btnPorta->setObjectName(QStringLiteral("btnPorta"));
    // "&Arquivos", "&Porta", then the close button.
    barra.definirTag(btnSair(), 2);
    OrdenarBotoesBarra(barra);

    auto* layout = new QVBoxLayout(areaConteudo());
    pgcPaginas = new QTabWidget(areaConteudo());
    layout->addWidget(pgcPaginas);

    auto* paginaPacotes = new QWidget;
    auto* layoutPacotes = new QVBoxLayout(paginaPacotes);
    grdPacotes = novaGradeGRF(
        paginaPacotes, {QString::fromUtf8("Código Pacote"), QString::fromUtf8("Descrição Pacote")},
        true);
    grdPacotes->setObjectName(QStringLiteral("grdPacotes"));
    layoutPacotes->addWidget(grdPacotes, 1);
    auto* botoes = new QHBoxLayout;
    btnSelecionarTodos = new QPushButton(QStringLiteral("Selecionar Todos"), paginaPacotes);
    btnDesmarcarTodos = new QPushButton(QStringLiteral("Desmarcar Todos"), paginaPacotes);
    btnInverterSelecao = new QPushButton(QString::fromUtf8("Inverter Seleção"), paginaPacotes);
    for (QPushButton* b : {btnSelecionarTodos, btnDesmarcarTodos, btnInverterSelecao})
        botoes->addWidget(b);
    botoes->addStretch(1);
    layoutPacotes->addLayout(botoes);
    pgcPaginas->addTab(paginaPacotes, QStringLiteral("Pacotes"));

    // Created without a parent; addTab below puts it under the tab widget, which then owns it.
    grdLayouts =
        novaGradeGRF(nullptr, {QString::fromUtf8("Código"), QString::fromUtf8("Descrição")}, false);
    grdLayouts->setObjectName(QStringLiteral("grdLayouts"));
    pgcPaginas->addTab(grdLayouts, QStringLiteral("Layouts Utilizados"));
    resize(600, 400);

    // Builds the handler for one selection button from a CargaGRF member function: it applies the
    // action to the packages and then refills the grid, so the ticks on screen follow the data.
    const auto marcar = [this](void (CargaGRF::*acao)()) {
        return [this, acao] {
            (FCarga.*acao)();
            mostrarPacotes();
        };
    };
    connect(btnSelecionarTodos, &QPushButton::clicked, this, marcar(&CargaGRF::selecionarTodos));
    connect(btnDesmarcarTodos, &QPushButton::clicked, this, marcar(&CargaGRF::desmarcarTodos));
    connect(btnInverterSelecao, &QPushButton::clicked, this, marcar(&CargaGRF::inverterSelecao));
    // The signal also arrives for changes made in code and for any column, so the handler ignores
    // the cell and rereads all the ticks.
    connect(grdPacotes, &QTableWidget::itemChanged, this, [this] { lerMarcas(); });
    connect(btnPorta, &QToolButton::clicked, this, [this] {
        // Nothing is taken back from this dialog; arquivos() gets the port from FCarga on each
        // click.
        TF_PortaImpressao7 porta(this);
        porta.exec();
    });
    connect(btnArquivos, &QToolButton::clicked, this,
            [this] { executarNaJanela(this, [this] { arquivos(); }); });
}

void TF_ImpressaoGRF7::showEvent(QShowEvent* evento) {
    TCF_Single_Form7::showEvent(evento);
    // Qt sends a show event each time the window appears, for example after being hidden. The flag
    // keeps a later show from reloading and discarding the user's ticks, and as it is set before
    // the load, a load that fails is not repeated either.
    if (FCarregado) return;
    FCarregado = true;
    executarNaJanela(this, [this] { carregar(); });
}

// Loads the data, then fills both grids from it. The first package row can be made current only
// after mostrarPacotes() has created the rows, and with no packages the send button is disabled.
void TF_ImpressaoGRF7::carregar() {
    FCarga.carregar();
    btnArquivos->setEnabled(!FCarga.pacotes.empty());
    std::vector<QStringList> linhas;
    for (const LayoutGRF& l : FCarga.layouts)
        linhas.push_back(
            {QString::fromStdString(l.id.toString()), QString::fromStdString(l.descricao)});
    preencherGradeGRF(*grdLayouts, linhas, {});
    mostrarPacotes();
    pgcPaginas->setCurrentIndex(0);
    if (grdPacotes->rowCount() > 0) grdPacotes->setCurrentCell(0, 0);
    grdPacotes->setFocus();
}

void TF_ImpressaoGRF7::mostrarPacotes() {
    // Rows and ticks are gathered in local lists first, in package order, so a change signal
    // raised while the grid is being filled cannot alter what is being written.
    std::vector<QStringList> linhas;
    std::vector<bool> marcas;
    for (const PacoteGRF& p : FCarga.pacotes) {
        linhas.push_back(
            {QString::fromStdString(p.id.toString()), QString::fromStdString(p.descricao)});
        marcas.push_back(p.selecionado);
    }
    preencherGradeGRF(*grdPacotes, linhas, marcas);
}

// Row i of the grid belongs to package i, which holds as long as the rows stay in the order
// mostrarPacotes() wrote them. The double bound covers a grid and a list of different lengths:
// with 2 ticks read and 5 packages, the first 2 are updated and the rest keep their state.
void TF_ImpressaoGRF7::lerMarcas() {
    const std::vector<bool> marcas = marcasGradeGRF(*grdPacotes);
    for (std::size_t i = 0; i < marcas.size() && i < FCarga.pacotes.size(); ++i)
        FCarga.pacotes[i].selecionado = marcas[i];
}

void TF_ImpressaoGRF7::arquivos() {
    std::string porta;
    std::vector<ArquivoGRF> arquivos;
    // porta and arquivos are filled by this call and used only for Pronto; the other two results
    // end in a message and leave this window open.
    switch (FCarga.prepararArquivos(porta, arquivos)) {
        case ResultadoArquivos::SemPorta:
            QMessageBox::critical(this, windowTitle(),
                                  QString::fromUtf8("A porta de impressão não foi selecionada!"));
            return;
        case ResultadoArquivos::SemArquivo:
            QMessageBox::warning(
                this, windowTitle(),
                QString::fromUtf8("É Necessário selecionar ao menos um pacote com arquivo!"));
            return;
        case ResultadoArquivos::Pronto: {
            // The file list is moved into the sending dialog, which works on its own copy, so
            // ticks changed there do not reach the packages here.
            TF_ImpressaoGRF7_Enviar envio(porta, std::move(arquivos), this);
            envio.exec();
            return;
        }
    }
}

// Accepting, rejecting and closing the window all end in done(), which makes this the one place
// for the cleanup.
void TF_ImpressaoGRF7::done(int resultado) {
    // However the dialog closes, the layouts listed for it are not left behind.
    executarNaJanela(this, [this] { FCarga.sair(); });
    TCF_Single_Form7::done(resultado);
}

}  // namespace zanto
