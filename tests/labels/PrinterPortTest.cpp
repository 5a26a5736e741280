#include <gtest/gtest.h>

#include <cstdlib>

#include "LabelsFixture.h"
#include "PrivateSpooler.h"
#include "labels/EtiquetaZPL.h"
#include "labels/LayoutCampos.h"
#include "platform/InstallationSettings.h"
#include "platform/PrinterPort.h"

namespace zanto {
namespace {

using teste::Etiquetas;
using teste::PrivateSpooler;

class PortasImpressora : public Etiquetas {
  protected:
    void TearDown() override {
        unsetenv("ZANTO_PRINTER_PORTS");
        recarregarConfiguracaoInstalacao();
        Etiquetas::TearDown();
    }
};

TEST_F(PortasImpressora, NomesReservadosPassamPelaConfiguracao) {
    setenv("ZANTO_PRINTER_PORTS", ("LPT1=" + caminho("lp0") + ";COM2=" + caminho("com2")).c_str(),
           1);
    recarregarConfiguracaoInstalacao();
    EnviarTextoImpressora("^XA^XZ", "lpt1");
    EXPECT_EQ(ler(caminho("lp0")), "^XA^XZ\r\n");
    EnviarTextoImpressora("^XA^XZ", "COM2");
    EXPECT_EQ(ler(caminho("com2")), "^XA^XZ\r\n");
    // Unmapped reserved names never fall through to a file of that name.
    for (const char* porta : {"LPT2", "PRN", "COM1"}) {
        EXPECT_THROW(selecionarDestinoImpressora(porta), ErroPortaImpressora) << porta;
        EXPECT_FALSE(existe(porta));
    }
    // Other names are paths; "LPT" alone or "LPTX" are no reserved names.
    EXPECT_EQ(selecionarDestinoImpressora(" /dev/usb/lp0 ").nome, "/dev/usb/lp0");
    EXPECT_EQ(selecionarDestinoImpressora("LPTX").nome, "LPTX");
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
    EXPECT_TRUE(destino.impressoraPadrao);
    EXPECT_EQ(destino.nome, "etiquetas");
    EXPECT_THROW(selecionarDestinoImpressora("PRN", false), ErroPortaImpressora);
    EXPECT_TRUE(selecionarDestinoImpressora("PRN", true).impressoraPadrao);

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

    // Field list: one text job for all lines, in the 8-bit code page.
    const std::string sql = "SELECT CAST('AÇÃO' AS varchar(10)) AS t";
    criarLayout(996, sql);
    banco.admin(
        "INSERT INTO zanto_ven.layout_exp_registro VALUES (99601, 996, 1, NULL);"
        "INSERT INTO zanto_ven.layout_exp_campo VALUES (996001, 99601, 1, 'V', 'T', 6, "
        "NULL, 't'), (996002, 99601, 2, 'F', '|', 1, NULL, 'f')");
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

}  // namespace
}  // namespace zanto
