/*
 * Runs the label printer tool as a separate process, sends it labels through a device link and
 * over a local socket, and checks that both reach one capture file in order. The tool's two
 * opening lines must be read first, as they give the port number and confirm the device path.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "LabelsFixture.h"
#include "labels/EtiquetaZPL.h"
#include "support/ToolProcess.h"

namespace zanto {
namespace {

using teste::Etiquetas;

TEST_F(Etiquetas, ImpressoraSimuladaRecebePorDispositivoEPorRede) {
    const std::string captura = caminho("etiquetas.prn");
    teste::ProgramaFerramenta impressora(
        "zanto-label-printer",
        {"--listen", "0", "--link", caminho("lpt1"), "--capture", captura, "--quiet"});
    const std::string escuta = impressora.linha();
    ASSERT_EQ(escuta.rfind("listen 127.0.0.1:", 0), 0u) << escuta;
    ASSERT_EQ(impressora.linha(), "device " + caminho("lpt1"));

    // A printer on a device port: each label opens and closes the pseudo-terminal.
    EnviarTextoImpressora("^XA^FDum^XZ", caminho("lpt1"));
    EnviarTextoImpressora("^XA^FDdois^XZ", caminho("lpt1"));
    const std::string porDispositivo = "^XA^FDum^XZ\r\n^XA^FDdois^XZ\r\n";
    EXPECT_EQ(teste::esperarConteudo(captura, porDispositivo.size()), porDispositivo);

    // A network printer: one connection is one job.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(uint16_t(std::stoi(escuta.substr(escuta.find(':') + 1))));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    // The socket gets raw bytes, so the line end is written here: 13 characters plus \r\n make 15.
    ASSERT_EQ(::write(s, "^XA^FDrede^XZ\r\n", 15), 15);
    ::close(s);
    EXPECT_EQ(teste::esperarConteudo(captura, porDispositivo.size() + 15),
              porDispositivo + "^XA^FDrede^XZ\r\n");
}

}  // namespace
}  // namespace zanto
