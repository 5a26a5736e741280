// A host program for the checkpoint library: loads it with dlopen, hands it the connection text
// and the company, and opens the checkpoint screen, the way the enterprise system does.
#include <dlfcn.h>
#include <iconv.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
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
             "--check checks the station instead (database, role password, clocks, station\n"
             "rows, today's schedule, readers, label ports and layouts, platform), one line\n"
             "each; --json prints the result as JSON. Exit status 0 only when all pass.\n"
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

// The station check: connects as the screen does and reports each check, without opening the
// screen. Exit status 0 only when every check passed.
int verificarEstacao(int argc, char** argv, const Opcoes& o) {
    // Serial ports need an application object on this thread; no window is shown.
    QCoreApplication aplicacao(argc, argv);
    const zanto::AcessoVerificacao acesso{o.servidor, o.usuario, lerSenha(), o.empresa};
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

}  // namespace

int main(int argc, char** argv) {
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
        const bool empresaOk = !opcoes.definirEmpresa ||
                               !falhou("SetEmpresa", setEmpresa(std::atof(opcoes.empresa.c_str())));
        if (empresaOk &&
            !falhou("Ex_F_PontoControleRastreabilidade1", exibir(nullptr, opcoes.modal ? 1 : 0)) &&
            aplicacao) {
            QApplication::exec();
        }
    }
    falhou("LibExit", libExit());
    aplicacao.reset();
    dlclose(biblioteca);
    return status;
}
