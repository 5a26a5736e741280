#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "labels/EtiquetaZPL.h"
#include "LabelsFixture.h"

namespace zanto {
namespace {

using teste::Etiquetas;

// The label printer stand-in beside the tests' build, stopped by its id whatever happens.
class ImpressoraSimulada {
public:
    explicit ImpressoraSimulada(const std::vector<std::string>& argumentos) {
        int saida[2];
        if (pipe(saida) != 0) return;
        const std::string programa = (std::filesystem::read_symlink("/proc/self/exe")
                                          .parent_path()
                                          .parent_path() /
                                      "bin" / "zanto-label-printer")
                                         .string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(saida[1], STDOUT_FILENO);
            ::close(saida[0]);
            std::vector<char*> argv{const_cast<char*>(programa.c_str())};
            for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(programa.c_str(), argv.data());
            _exit(127);
        }
        ::close(saida[1]);
        leitura_ = saida[0];
    }
    ~ImpressoraSimulada() {
        if (leitura_ >= 0) ::close(leitura_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string linha() {
        std::string texto;
        char c;
        while (::read(leitura_, &c, 1) == 1 && c != '\n') texto.push_back(c);
        return texto;
    }

private:
    pid_t pid_ = -1;
    int leitura_ = -1;
};

std::string esperarConteudo(const std::string& arquivo, std::size_t bytes) {
    std::string conteudo;
    for (int i = 0; i < 200; ++i) {
        std::ifstream entrada(arquivo, std::ios::binary);
        conteudo.assign(std::istreambuf_iterator<char>(entrada), {});
        if (conteudo.size() >= bytes) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return conteudo;
}

TEST_F(Etiquetas, ImpressoraSimuladaRecebePorDispositivoEPorRede) {
    const std::string captura = caminho("etiquetas.prn");
    ImpressoraSimulada impressora(
        {"--listen", "0", "--link", caminho("lpt1"), "--capture", captura, "--quiet"});
    const std::string escuta = impressora.linha();
    ASSERT_EQ(escuta.rfind("listen 127.0.0.1:", 0), 0u) << escuta;
    ASSERT_EQ(impressora.linha(), "device " + caminho("lpt1"));

    // A printer on a device port: each label opens and closes the pseudo-terminal.
    EnviarTextoImpressora("^XA^FDum^XZ", caminho("lpt1"));
    EnviarTextoImpressora("^XA^FDdois^XZ", caminho("lpt1"));
    const std::string porDispositivo = "^XA^FDum^XZ\r\n^XA^FDdois^XZ\r\n";
    EXPECT_EQ(esperarConteudo(captura, porDispositivo.size()), porDispositivo);

    // A network printer: one connection is one job.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(uint16_t(std::stoi(escuta.substr(escuta.find(':') + 1))));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::write(s, "^XA^FDrede^XZ\r\n", 15), 15);
    ::close(s);
    EXPECT_EQ(esperarConteudo(captura, porDispositivo.size() + 15),
              porDispositivo + "^XA^FDrede^XZ\r\n");
}

}  // namespace
}  // namespace zanto
