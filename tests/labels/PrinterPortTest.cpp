#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "LabelsFixture.h"
#include "PrivateSpooler.h"
#include "labels/EtiquetaZPL.h"
#include "labels/FlowsSupport.h"
#include "labels/LayoutCampos.h"
#include "system/InstallationSettings.h"
#include "system/PrinterPort.h"

namespace zanto {
namespace {

using teste::Etiquetas;
using teste::PastaImpressoras;
using teste::PrivateSpooler;

class PortasImpressora : public Etiquetas {
  protected:
    void TearDown() override {
        unsetenv("ZANTO_PRINTER_PORTS");
        recarregarConfiguracaoInstalacao();
        Etiquetas::TearDown();
    }
    // Field-list layout 996 on `sql`: column t in 6 characters, then a fixed "|".
    void criarLayoutCampos996(const std::string& sql) {
        criarLayout(996, sql);
        banco.admin(
            "INSERT INTO zanto_ven.layout_exp_registro VALUES (99601, 996, 1, NULL);"
            "INSERT INTO zanto_ven.layout_exp_campo VALUES (996001, 99601, 1, 'V', 'T', 6, "
            "NULL, 't'), (996002, 99601, 2, 'F', '|', 1, NULL, 'f')");
    }
};

// Every form a stored port name takes: where it leads, or the selection failure, and never a
// file of that name in the current folder (a label "printed" there would be taken as printed).
TEST_F(PortasImpressora, NomesDePorta) {
    PrivateSpooler spooler;  // its raw queue "etiquetas"
    PastaImpressoras atual;  // the current folder
    setenv("ZANTO_PRINTER_PORTS",
           ("LPT1=" + caminho("lp0") + ";COM2=" + caminho("com2") +
            ";\\\\SRV\\ZEBRA=" + caminho("zebra"))
               .c_str(),
           1);
    recarregarConfiguracaoInstalacao();

    struct Caso {
        const char* porta;
        std::string destino;  // the device, file or queue; "" when the name fails
        bool spooler;
    };
    const Caso casos[] = {
        {"lpt1", caminho("lp0"), false},  // reserved and mapped, any letter case
        {"COM2", caminho("com2"), false},
        {"LPT1:", caminho("lp0"), false},             // Windows' trailing colon
        {"\\\\srv\\zebra", caminho("zebra"), false},  // a share the settings map
        {"LPT2", "", false},                          // reserved, not mapped
        {"PRN", "", false},
        {"COM1:", "", false},
        {"\\\\SRV\\etiquetas", "etiquetas", true},  // a share: the spooler's queue of that name
        {"\\\\SRV\\ETIQ01", "", false},             // a share of a queue the spooler lacks
        {"\\\\SRV", "", false},
        {" /dev/usb/lp0 ", "/dev/usb/lp0", false},  // an absolute path: a device or file
        {"etiquetas", "etiquetas", true},           // a word that is a queue
        {"LPTX", "", false},                        // words that are none
        {"ZEBRA", "", false},
        {"saida/etiqueta.prn", "", false},
        {"C:\\etiqueta.prn", "", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.porta);
        if (caso.destino.empty()) {
            EXPECT_THROW(selecionarDestinoImpressora(caso.porta), ErroPortaImpressora);
            try {
                EnviarTextoImpressora("^XA^XZ", caso.porta);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& erro) {
                EXPECT_EQ(erro.what(), "Problemas ao abrir conexão com a porta " +
                                           std::string(caso.porta) + " da impressora !");
            }
        } else {
            const DestinoImpressora destino = selecionarDestinoImpressora(caso.porta);
            EXPECT_EQ(destino.nome, caso.destino);
            EXPECT_EQ(destino.spooler, caso.spooler);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(atual.caminho(".")));

    // The labels reach the mapped devices and the shared queue.
    EnviarTextoImpressora("^XA^FD1^XZ", "lpt1:");
    EXPECT_EQ(ler(caminho("lp0")), "^XA^FD1^XZ\r\n");
    EnviarTextoImpressora("^XA^FD2^XZ", "COM2");
    EXPECT_EQ(ler(caminho("com2")), "^XA^FD2^XZ\r\n");
    EnviarTextoImpressora("^XA^FD3^XZ", "\\\\SRV\\ZEBRA");
    EXPECT_EQ(ler(caminho("zebra")), "^XA^FD3^XZ\r\n");
    EnviarTextoImpressora("^XA^FD4^XZ", "\\\\SRV\\etiquetas");
    spooler.esperarFila();
    EXPECT_EQ(spooler.recebido(12), "^XA^FD4^XZ\r\n");
}

TEST_F(PortasImpressora, ImpressoraPadraoDoSpooler) {
    PrivateSpooler spooler;

    // A queue exists but none is the default.
    EXPECT_THROW(selecionarDestinoImpressora("TSPRN"), ErroPortaImpressora);
    try {
        EnviarTextoImpressora("^XA^XZ", "TSPRN");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& erro) {
        EXPECT_STREQ(erro.what(), "Problemas ao abrir conexão com a porta TSPRN da impressora !");
    }

    spooler.tornarPadrao();
    const DestinoImpressora destino = selecionarDestinoImpressora("tsprn");
    EXPECT_TRUE(destino.spooler);
    EXPECT_EQ(destino.nome, "etiquetas");
    EXPECT_FALSE(destino.textoUtf8);  // a raw queue
    EXPECT_THROW(selecionarDestinoImpressora("PRN", false), ErroPortaImpressora);
    EXPECT_TRUE(selecionarDestinoImpressora("PRN", true).spooler);

    // ZPL: one raw job per label, bytes unchanged.
    criarLayout(995,
                "SELECT CAST(n AS varchar(4)) AS n FROM (VALUES ('ç1'), ('2')) t(n) ORDER BY n", 1,
                {"^XA^FD<<N>>^FS^XZ"});
    ASSERT_TRUE(ImprimirEtiquetaZPL({}, "TSPRN", 995));
    const std::string zpl =
        "^XA^FD2^FS^XZ\r\n^XA^FD\xC3\xA7"
        "1^FS^XZ\r\n";
    spooler.esperarFila();
    EXPECT_EQ(spooler.recebido(zpl.size()), zpl);

    // Field list: one job for all lines, in the 8-bit code page, which the raw queue passes on.
    const std::string sql = "SELECT CAST('AÇÃO' AS varchar(10)) AS t";
    criarLayoutCampos996(sql);
    ImprimirLayoutCampos(996, "SELECT * FROM (" + sql + ") a UNION ALL " + sql, {}, "TSPRN");
    const std::string texto = zpl + "A\xC7\xC3O  |\r\nA\xC7\xC3O  |\r\n";
    spooler.esperarFila();
    EXPECT_EQ(spooler.recebido(texto.size()), texto);
    EXPECT_TRUE(marcado(996));

    // No rows: an empty job, no error.
    EXPECT_NO_THROW(ImprimirLayoutCampos(996, sql + " WHERE false", {}, "TSPRN"));
    spooler.esperarFila();
    EXPECT_EQ(spooler.recebido(texto.size()), texto);
}

// A queue with the spooler's text filter (not raw): the field-list label goes as a text job the
// filter reads right, so its printer gets the accented letters in its own code page; printer
// commands still pass it unchanged as raw jobs.
TEST_F(PortasImpressora, FilaComFiltroDeTexto) {
    PrivateSpooler spooler;
    spooler.criarFilaTexto("texto");
    spooler.tornarPadrao("texto");
    const DestinoImpressora destino = selecionarDestinoImpressora("TSPRN");
    EXPECT_EQ(destino.nome, "texto");
    EXPECT_TRUE(destino.textoUtf8);

    const std::string sql = "SELECT CAST('AÇÃO' AS varchar(10)) AS t";
    criarLayoutCampos996(sql);
    ImprimirLayoutCampos(996, sql, {}, "TSPRN");
    const std::string texto = "A\xC7\xC3O  |\r\n";  // Windows-1252, as the queue's printer takes
    spooler.esperarFila();
    EXPECT_EQ(spooler.recebido(texto.size()), texto);

    criarLayout(995, "SELECT CAST('ç' AS varchar(4)) AS n", 1, {"^XA^FD<<N>>^FS^XZ"});
    ASSERT_TRUE(ImprimirEtiquetaZPL({}, "texto", 995));
    const std::string zpl = texto + "^XA^FD\xC3\xA7^FS^XZ\r\n";
    spooler.esperarFila();
    EXPECT_EQ(spooler.recebido(zpl.size()), zpl);
}

// A device that does not take the label: a FIFO nobody reads, one whose reader stopped reading
// with the pipe full, one whose reader went away. Each fails with its text instead of holding
// the screen, and the process lives on.
TEST_F(PortasImpressora, DispositivoQueNaoRecebe) {
    const std::string fifo = caminho("impressora");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto enviar = [&fifo](const std::string& etiqueta) -> std::string {
        try {
            EnviarTextoImpressora(etiqueta, fifo);
            return "no error";
        } catch (const std::exception& erro) {
            return erro.what();
        }
    };

    EXPECT_EQ(enviar("^XA^XZ"), "Problemas ao abrir a porta " + fifo + " da impressora !");

    const int leitor = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(leitor, 0);
    const int cheio = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(cheio, 0);
    const std::string bloco(4096, 'x');
    while (write(cheio, bloco.data(), bloco.size()) > 0) {
    }
    close(cheio);
    EXPECT_EQ(enviar("^XA^XZ"), "Problemas ao enviar dados para a impressora !");

    // The reader goes away between the opening and the writing.
    std::unique_ptr<SaidaImpressora> saida =
        abrirSaidaImpressora(selecionarDestinoImpressora(fifo), TipoTrabalhoImpressao::Bruto, "");
    close(leitor);
    EXPECT_THROW(saida->escrever("^XA^XZ"), ErroPortaImpressora);
    EXPECT_NO_THROW(saida->fechar());
}

}  // namespace
}  // namespace zanto
