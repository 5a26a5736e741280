#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "DevicesSupport.h"
#include "devices/LeitoresSerie.h"

namespace zanto {
namespace {

// The reader simulator beside the tests' build (bin/zanto-reader-sim), run with pipes on its
// standard input and output; stopped by this object whatever happens in the test.
class Simulador {
  public:
    static std::string caminho() {
        std::error_code erro;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
        return (exe.parent_path().parent_path() / "bin" / "zanto-reader-sim").string();
    }

    explicit Simulador(const std::vector<std::string>& argumentos) {
        int entrada[2], saida[2];
        if (pipe(entrada) != 0 || pipe(saida) != 0) return;
        const std::string programa = caminho();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(entrada[0], STDIN_FILENO);
            dup2(saida[1], STDOUT_FILENO);
            // Only the pipes: a descriptor of the test (a pseudo-terminal's master) left open in
            // the simulator would keep its device from ever hanging up.
            close_range(3, ~0U, 0);
            std::vector<char*> argv{const_cast<char*>(programa.c_str())};
            for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(programa.c_str(), argv.data());
            _exit(127);
        }
        ::close(entrada[0]);
        ::close(saida[1]);
        escrita_ = entrada[1];
        leitura_ = saida[0];
    }
    ~Simulador() {
        if (escrita_ >= 0) ::close(escrita_);
        if (leitura_ >= 0) ::close(leitura_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Simulador(const Simulador&) = delete;
    Simulador& operator=(const Simulador&) = delete;

    // The first line the simulator prints: the device to open.
    std::string dispositivo() {
        std::string linha;
        char c;
        while (::read(leitura_, &c, 1) == 1 && c != '\n') linha.push_back(c);
        return linha;
    }
    // Waits up to the given time for the simulator to end; its exit status, or -1 while it runs.
    int esperarFim(int milissegundos) {
        for (int passado = 0; pid_ > 0 && passado <= milissegundos; passado += 20) {
            int estado = 0;
            if (waitpid(pid_, &estado, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128;
            }
            usleep(20000);
        }
        return -1;
    }
    bool digitar(const std::string& linha) {
        const std::string texto = linha + "\n";
        return ::write(escrita_, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    }

  private:
    pid_t pid_ = -1;
    int escrita_ = -1;
    int leitura_ = -1;
};

TEST(DevicesSimulador, LinhaDigitadaChegaComoPacote) {
    if (!std::filesystem::exists(Simulador::caminho()))
        GTEST_SKIP() << "zanto-reader-sim not built at " << Simulador::caminho();
    teste::AmbienteSerial ambiente;
    const std::string link = ambiente.pasta() + "/leitor1";
    Simulador simulador({"--link", link, "--start", "\\x02", "--stop", "\\x03\\r\\n", "--hold"});
    const std::string dispositivo = simulador.dispositivo();
    ASSERT_EQ(dispositivo.rfind("/dev/pts/", 0), 0u) << dispositivo;
    ASSERT_TRUE(std::filesystem::is_symlink(link));

    TLeitoresSerie leitores;
    std::vector<std::string> leituras, avisos;
    leitores.avisar = [&](const std::string& t) { avisos.push_back(t); };
    leitores.aoReceberLeitura = [&](const std::string& t) { leituras.push_back(t); };
    TParametrizacaoPeriferico p;
    p.TipoLeitor = "S";
    p.PortaComunicacaoLeitor = link;
    p.StringInicioLeitor = "\x02";
    p.StringFimLeitor = "\x03\r\n";
    leitores.abrir(p);
    ASSERT_TRUE(leitores.ComPort.Connected()) << (avisos.empty() ? "" : avisos[0]);

    ASSERT_TRUE(simulador.digitar("105500123456789"));
    ASSERT_TRUE(simulador.digitar("S12"));
    ASSERT_TRUE(teste::esperarAte([&] { return leituras.size() == 2; }));
    EXPECT_EQ(leituras, (std::vector<std::string>{"105500123456789", "S12"}));
    leitores.fechar();
}

// Writing to a device whose other end hangs up (a reader's cable pulled, the pseudo-terminal's
// master closed), the simulator reports it and ends instead of polling in a tight loop.
TEST(DevicesSimulador, DispositivoDesligadoEncerraOSimulador) {
    if (!std::filesystem::exists(Simulador::caminho()))
        GTEST_SKIP() << "zanto-reader-sim not built at " << Simulador::caminho();
    teste::Pty outraPonta;
    ASSERT_FALSE(outraPonta.escravo.empty());
    Simulador simulador({"--device", outraPonta.escravo, "--hold"});
    ASSERT_EQ(simulador.dispositivo(), outraPonta.escravo);
    ASSERT_TRUE(simulador.digitar("105500123456789"));
    EXPECT_EQ(simulador.esperarFim(200), -1);  // still serving
    outraPonta.desligar();
    EXPECT_EQ(simulador.esperarFim(3000), 1);
}

}  // namespace
}  // namespace zanto
