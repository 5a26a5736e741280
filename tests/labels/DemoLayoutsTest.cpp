/*
 * Prints the four demo layouts to files and reads each file back. Layouts 1 and 3 take the
 * field-list path, for which the test first looks up the active layout's SQL itself; layouts 2 and
 * 4 take the ZPL path, which is handed just the layout id. Field output is compared whole, ZPL
 * output by fragments.
 */
#include <gtest/gtest.h>

#include "LabelsFixture.h"
#include "data/Helpers.h"
#include "labels/EtiquetaZPL.h"
#include "labels/LayoutCampos.h"

namespace zanto {
namespace {

using teste::Etiquetas;

// The demo's four label layouts print registration 101 (lot 2401, destination UE) with the
// parameters the print flows bind.
TEST_F(Etiquetas, LayoutsDeDemonstracao) {
    TParametrosEtiquetaList parametros;
    parametros.Add("ID_REGISTRO_ABATE", Value(101.0), ValueType::Float64);
    parametros.Add("CRACHA", Value("001001"), ValueType::Text);
    parametros.Add("DATA_ABATE", Value(*lerIso("2026-12-15 00:00:00")), ValueType::Timestamp);
    parametros.Add("EMPRESA", Value(1.0), ValueType::Float64);
    auto sql = [](int id) {
        return BuscarValor("ZANTO_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP", Value(id), "ATIVO = 1")
            .toString();
    };

    ImprimirLayoutCampos(1, sql(1), parametros, caminho("1"));
    // Accented letters are expected as one byte each here, unlike the UTF-8 text of the ZPL labels
    // below. The literal is broken after \xCD because the F that follows is a hex digit and would
    // be taken into the escape.
    EXPECT_EQ(ler(caminho("1")),
              "FRIGOR\xCD"
              "FICO DEMONSTRA\xC7\xC3O LTDA\r\n"
              "SEQ: 000001  LOTE: 2401\r\n"
              "BRINCO: 0105350001001017 CRACH\xC1: 001001\r\n"
              "15/12/2026 UE    M MESES: 20\r\n");

    ImprimirLayoutCampos(3, sql(3), parametros, caminho("3"));
    // Numbers are trimmed before they are padded, so they stand at the left of their width.
    EXPECT_EQ(ler(caminho("3")),
              "COURO - FRIGO DEMO\r\nSEQ 1      LOTE 2401\r\nOP-1001     15/12/2026\r\n");

    ASSERT_TRUE(ImprimirEtiquetaZPL(parametros, caminho("2"), 2));
    const std::string zpl = ler(caminho("2"));
    EXPECT_NE(zpl.find("^FDDestino: UE - UNIÃO EUROPEIA^FS"), std::string::npos) << zpl;
    EXPECT_NE(zpl.find("^FDSEQ 1^FS"), std::string::npos) << zpl;
    // A marker left without a value would still show its opening <<.
    EXPECT_EQ(zpl.find("<<"), std::string::npos) << zpl;

    ASSERT_TRUE(ImprimirEtiquetaZPL(parametros, caminho("4"), 4));
    const std::string couro = ler(caminho("4"));
    EXPECT_NE(couro.find("^FDCOURO - FRIGO DEMO^FS"), std::string::npos) << couro;
    EXPECT_EQ(couro.find("<<"), std::string::npos) << couro;
}

}  // namespace
}  // namespace zanto
