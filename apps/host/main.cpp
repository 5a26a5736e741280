// A host program for the checkpoint library: loads it with dlopen, hands it the connection text
// and the company, and opens the checkpoint screen, the way the enterprise system does.
#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "station/VerificacaoEstacao.h"

namespace {

using DBSyncXEFn = int (*)(void*, void*, const char*);
using SetEmpresaFn = int (*)(double);
using ExibirFn = int (*)(void*, unsigned char);
using LibExitFn = int (*)();
using UltimoErroFn = const char* (*)();

struct Opcoes {
    std::string servidor, usuario, empresa, biblioteca;
    bool modal = true;
    bool definirEmpresa = false;
    bool verificar = false;
    bool json = false;
};

void uso(std::ostream& saida) {
    saida << "Usage: zanto-host --server [HOST[:PORT][,HOST[:PORT]...]/]DATABASE --user NAME\n"
             "                  [--company N]\n"
             "                  [--set-company N] [--non-modal] [--library PATH]\n"
             "       zanto-host --check [--json] --server ... --user NAME [--company N]\n"
             "Opens the traceability checkpoint screen of the checkpoint library.\n"
             "Several hosts (a fail-over formation's nodes) lead to the one accepting writes.\n"
             "--check checks the station instead (display, database, role password, clocks,\n"
             "station rows, today's schedule, readers, label ports and layouts, platform), one\n"
             "line each; --json prints the result as JSON. Exit status 0 only when all pass.\n"
             "SIGTERM or SIGINT closes an open screen, then the library (LibExit).\n"
             "The password is read from ZANTO_DB_PASSWORD, or asked for on the terminal.\n"
             "--company fills DEFAULT COMPANY of the connection text; --set-company calls\n"
             "SetEmpresa after connecting.\n";
}

bool lerOpcoes(int argc, char** argv, Opcoes& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto proximo = [&](std::string& destino) {
            if (i + 1 >= argc) return false;
            destino = argv[++i];
            return true;
        };
        if (arg == "--server") {
            if (!proximo(o.servidor)) return false;
        } else if (arg == "--user") {
            if (!proximo(o.usuario)) return false;
        } else if (arg == "--company") {
            if (!proximo(o.empresa)) return false;
        } else if (arg == "--set-company") {
            if (!proximo(o.empresa)) return false;
            o.definirEmpresa = true;
        } else if (arg == "--library") {
            if (!proximo(o.biblioteca)) return false;
        } else if (arg == "--non-modal") {
            o.modal = false;
        } else if (arg == "--modal") {
            o.modal = true;
        } else if (arg == "--check") {
            o.verificar = true;
        } else if (arg == "--json") {
            o.json = true;
        } else {
            return false;
        }
    }
    if (o.json && !o.verificar) return false;
    return !o.servidor.empty() && !o.usuario.empty();
}

std::string lerSenha() {
    if (const char* senha = std::getenv("ZANTO_DB_PASSWORD")) return senha;
    FILE* terminal = std::fopen("/dev/tty", "r+");
    if (!terminal) return {};
    std::fputs("Password: ", terminal);
    std::fflush(terminal);
    termios antes{};
    const int fd = fileno(terminal);
    const bool temTermios = tcgetattr(fd, &antes) == 0;
    if (temTermios) {
        termios semEco = antes;
        semEco.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSAFLUSH, &semEco);
    }
    char linha[512] = {};
    const bool lida = std::fgets(linha, sizeof linha, terminal) != nullptr;
    if (temTermios) tcsetattr(fd, TCSAFLUSH, &antes);
    std::fputs("\n", terminal);
    std::fclose(terminal);
    if (!lida) return {};
    std::string senha = linha;
    while (!senha.empty() && (senha.back() == '\n' || senha.back() == '\r')) senha.pop_back();
    return senha;
}

// The host hands over text in its 8-bit code page.
std::string paraWindows1252(const std::string& utf8) {
    iconv_t cd = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string saida(utf8.size() * 2 + 4, '\0');
    char* entrada = const_cast<char*>(utf8.data());
    size_t restante = utf8.size();
    char* destino = saida.data();
    size_t livre = saida.size();
    while (restante > 0 && iconv(cd, &entrada, &restante, &destino, &livre) == size_t(-1)) {
        if (errno != EILSEQ && errno != EINVAL) break;
        *destino++ = '?';
        --livre;
        ++entrada;
        --restante;
    }
    iconv_close(cd);
    saida.resize(saida.size() - livre);
    return saida;
}

// The display probe of the station check, in a process of its own: a platform plugin that
// cannot load ends the process. Prints "platform NAME" when a window could be created.
int sondarTela(int argc, char** argv) {
    QApplication aplicacao(argc, argv);
    QWidget janela;
    janela.resize(200, 100);
    janela.show();
    QCoreApplication::processEvents();
    if (!janela.windowHandle()) {
        std::cerr << "zanto-host: no window could be created on platform "
                  << QGuiApplication::platformName().toStdString() << "\n";
        return 1;
    }
    std::cout << "platform " << QGuiApplication::platformName().toStdString() << std::endl;
    return 0;
}

// The station check: connects as the screen does and reports each check, without opening the
// screen. Exit status 0 only when every check passed.
int verificarEstacao(int argc, char** argv, const Opcoes& o) {
    // Serial ports need an application object on this thread; no window is shown.
    QCoreApplication aplicacao(argc, argv);
    std::error_code erro;
    const std::string programa = std::filesystem::read_symlink("/proc/self/exe", erro).string();
    const zanto::AcessoVerificacao acesso{o.servidor, o.usuario, lerSenha(), o.empresa, programa};
    const auto itens = zanto::verificarEstacao(acesso, [&](const zanto::ItemVerificacao& item) {
        if (!o.json) std::cout << zanto::linhaVerificacao(item) << std::endl;
    });
    const bool aprovada = zanto::verificacaoAprovada(itens);
    if (o.json)
        std::cout << zanto::relatorioJsonVerificacao(itens) << "\n";
    else
        std::cout << (aprovada ? "station check passed" : "station check FAILED") << "\n";
    return aprovada ? 0 : 1;
}

// SIGTERM and SIGINT (a service stopped, Ctrl+C) close the open screen the way its close button
// does, so the library's close path runs and LibExit follows. The handler only writes to a
// pipe; the screen's event loop reads it.
int pipeSinal[2] = {-1, -1};

extern "C" void aoReceberSinal(int) {
    const int salvo = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t escrito = write(pipeSinal[1], &byte, 1);
    errno = salvo;
}

class FechamentoPorSinal {
  public:
    FechamentoPorSinal() {
        if (pipe2(pipeSinal, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction acao {};
        acao.sa_handler = aoReceberSinal;
        sigemptyset(&acao.sa_mask);
        acao.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &acao, nullptr);
        sigaction(SIGINT, &acao, nullptr);
    }
    ~FechamentoPorSinal() {
        notificador_.reset();
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        for (int& fd : pipeSinal)
            if (fd >= 0) close(fd), fd = -1;
    }
    // Once an application object exists (the host's, or the one the library made for itself).
    // sairDoLaco: the host runs its own event loop (non-modal), which ends too.
    void observar(bool sairDoLaco) {
        if (notificador_ || pipeSinal[0] < 0 || !QCoreApplication::instance()) return;
        notificador_ = std::make_unique<QSocketNotifier>(pipeSinal[0], QSocketNotifier::Read);
        QObject::connect(notificador_.get(), &QSocketNotifier::activated, [sairDoLaco] {
            char lixo[16];
            while (read(pipeSinal[0], lixo, sizeof lixo) > 0) {
            }
            fecharJanelas();
            if (sairDoLaco) QCoreApplication::quit();
        });
    }
    // Before LibExit: the library may destroy its application object.
    void parar() { notificador_.reset(); }

  private:
    // Says on standard error which windows it closes.
    static void fecharJanelas() {
        std::cerr << "zanto-host: stop requested" << std::endl;
        auto fechar = [](QWidget* janela) {
            std::cerr << "zanto-host: closing \"" << janela->windowTitle().toStdString() << "\""
                      << std::endl;
            return janela->close();
        };
        // Modal dialogs first (a notice over the screen), then the screen itself.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (!fechar(modal)) break;
        }
        for (QWidget* janela : QApplication::topLevelWidgets())
            if (janela->isVisible()) fechar(janela);
    }
    std::unique_ptr<QSocketNotifier> notificador_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--probe-display") == 0) return sondarTela(argc, argv);
    Opcoes opcoes;
    if (!lerOpcoes(argc, argv, opcoes)) {
        uso(std::cerr);
        return 2;
    }
    if (opcoes.verificar) return verificarEstacao(argc, argv, opcoes);
    if (opcoes.biblioteca.empty()) {
        std::error_code erro;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
        opcoes.biblioteca = (exe.parent_path() / ZANTO_LIBRARY_DEFAULT).string();
    }

    // A non-modal screen needs the host's own event loop, as in the enterprise system.
    std::unique_ptr<QApplication> aplicacao;
    if (!opcoes.modal) aplicacao = std::make_unique<QApplication>(argc, argv);
    FechamentoPorSinal fechamento;

    void* biblioteca = dlopen(opcoes.biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) {
        std::cerr << "zanto-host: cannot load " << opcoes.biblioteca << ": " << dlerror() << "\n";
        return 1;
    }
    auto simbolo = [&](const char* nome) {
        void* endereco = dlsym(biblioteca, nome);
        if (!endereco) std::cerr << "zanto-host: the library lacks " << nome << "\n";
        return endereco;
    };
    auto dbSync = reinterpret_cast<DBSyncXEFn>(simbolo("DBSyncXE"));
    auto setEmpresa = reinterpret_cast<SetEmpresaFn>(simbolo("SetEmpresa"));
    auto exibir = reinterpret_cast<ExibirFn>(simbolo("Ex_F_PontoControleRastreabilidade1"));
    auto libExit = reinterpret_cast<LibExitFn>(simbolo("LibExit"));
    auto ultimoErro = reinterpret_cast<UltimoErroFn>(simbolo("UltimoErro"));
    if (!dbSync || !setEmpresa || !exibir || !libExit || !ultimoErro) return 1;

    int status = 0;
    auto falhou = [&](const char* chamada, int resultado) {
        if (resultado == 0) return false;
        std::cerr << "zanto-host: " << chamada << " failed: " << ultimoErro() << "\n";
        status = 1;
        return true;
    };

    const std::string texto = "SERVER NAME=" + opcoes.servidor + "\r\nUSER NAME=" + opcoes.usuario +
                              "\r\nPASSWORD=" + lerSenha() + "\r\nDEFAULT COMPANY=" +
                              (opcoes.definirEmpresa ? "" : opcoes.empresa);
    const std::string ansi = paraWindows1252(texto);
    if (!falhou("DBSyncXE", dbSync(nullptr, nullptr, ansi.c_str()))) {
        fechamento.observar(aplicacao != nullptr);
        const bool empresaOk = !opcoes.definirEmpresa ||
                               !falhou("SetEmpresa", setEmpresa(std::atof(opcoes.empresa.c_str())));
        if (empresaOk &&
            !falhou("Ex_F_PontoControleRastreabilidade1", exibir(nullptr, opcoes.modal ? 1 : 0)) &&
            aplicacao) {
            QApplication::exec();
        }
    }
    fechamento.parar();
    falhou("LibExit", libExit());
    aplicacao.reset();
    dlclose(biblioteca);
    return status;
}
