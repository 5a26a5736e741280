// Renders the checkpoint screen to a PNG file: connects like the host does, opens the screen,
// picks the first lot of the day and reads an ear tag and a badge, then grabs the window.
// With --search or --search-report it renders that search dialog on a demo query instead.
//   ZANTO_SCREENSHOT_CONNECTION="SERVER NAME=...\r\nUSER NAME=...\r\nPASSWORD=...\r\n..."
//   zanto-screenshot OUT.png [EAR_TAG [BADGE]]
//   zanto-screenshot --search|--search-report OUT.png
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "Pesquisas.h"
#include "host/Library.h"
#include "screen/TF_PontoControlePesquisaLote.h"
#include "screen/TF_PontoControleRastreabilidade1.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "Usage: zanto-screenshot OUT.png [EAR_TAG [BADGE]]\n"
                     "       zanto-screenshot --search|--search-report OUT.png\n";
        return 2;
    }
    const char* conexao = std::getenv("ZANTO_SCREENSHOT_CONNECTION");
    if (!conexao) {
        std::cerr << "zanto-screenshot: ZANTO_SCREENSHOT_CONNECTION is not set\n";
        return 2;
    }
    QApplication aplicacao(argc, argv);
    zanto::Library& biblioteca = zanto::Library::instancia();
    int status = 0;
    try {
        biblioteca.iniciar();
        biblioteca.DBSyncXE(conexao);
        const std::string modo = argv[1];
        if (modo == "--search" || modo == "--search-report") {
            if (argc < 3) throw std::runtime_error("missing OUT.png");
            const bool gravado = modo == "--search" ? fotografarPesquisa(argv[2])
                                                    : fotografarPesquisaReport(argv[2]);
            if (!gravado) throw std::runtime_error(std::string("cannot write ") + argv[2]);
            biblioteca.LibExit();
            return status;
        }
        zanto::TF_PontoControleRastreabilidade1 tela(nullptr);
        tela.show();
        QApplication::processEvents();
        // The lot picker: take the first lot of the schedule.
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&vigia] {
            auto* picker = qobject_cast<zanto::TF_PontoControlePesquisaLote*>(
                QApplication::activeModalWidget());
            if (!picker) return;
            vigia.stop();
            picker->accept();
        });
        vigia.start(20);
        auto& controlador = tela.controlador();
        tela.executar([&] { controlador.FormKeyDown(zanto::Tecla{zanto::atalho::F3}); });
        if (argc > 2) controlador.receberPacoteCodigoBarras(argv[2]);
        if (argc > 3) controlador.receberPacoteCodigoBarras(argv[3]);
        QApplication::processEvents();
        if (!tela.grab().save(argv[1])) {
            std::cerr << "zanto-screenshot: cannot write " << argv[1] << "\n";
            status = 1;
        }
    } catch (const std::exception& erro) {
        std::cerr << "zanto-screenshot: " << erro.what() << "\n";
        status = 1;
    }
    biblioteca.LibExit();
    return status;
}
