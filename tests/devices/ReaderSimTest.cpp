#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "DevicesSupport.h"
#include "support/ToolProcess.h"
#include "devices/LeitoresSerie.h"

namespace zanto {
namespace {

// The reader simulator beside the tests' build (bin/zanto-reader-sim).
class Simulador : public teste::ProgramaFerramenta {
  public:
    static std::string caminho() { return ProgramaFerramenta::caminho("zanto-reader-sim"); }
    explicit Simulador(const std::vector<std::string>& argumentos)
        : ProgramaFerramenta("zanto-reader-sim", argumentos) {}

    // The first line the simulator prints: the device to open.
    std::string dispositivo() { return linha(); }
    bool digitar(const std::string& texto) { return escrever(texto + "\n"); }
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
