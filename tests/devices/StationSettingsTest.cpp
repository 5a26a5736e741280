/*
 * Loads one station's row of parametro_balanca into a settings struct and follows that struct as
 * far as an open serial reader. The tests prepare rows with direct SQL through banco.admin, then
 * call CarregarParametrizacaoPeriferico with a company number and a station name. Two of them pass
 * the result to TLeitoresSerie::abrir, which opens the port or reports through avisar, so the
 * callbacks are set before that call. A missing row, a row of nulls and a failing query are three
 * separate cases with different results.
 */
#include <gtest/gtest.h>

#include "DevicesSupport.h"
#include "devices/ConfiguracaoSerial.h"
#include "devices/LeitoresSerie.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "support/Connected.h"

namespace zanto {
namespace {

// The banco connection is inherited from teste::Conectado. The tests also rely on a DEMO-STATION
// row for company 1 being there already, since none of them inserts it.
class DevicesEstacao : public teste::Conectado {};

// The INSERT names no columns, so its values follow the table's own column order, and a change to
// the table needs the same change here. The plain numbers run from 101 to 118 without repeats, so
// a failed check shows which column was read instead.
TEST_F(DevicesEstacao, CadaColunaVaiParaOSeuCampo) {
    // Distinct values everywhere, so that a swapped column shows.
    banco.admin(R"(INSERT INTO zanto_pcp.parametro_balanca VALUES (
        'ESTACAO-A', 1,
        1, 'toledo', 'com5', 101, 'Ébrio', 'zero', '#0.00',
        102, 103, 104, 105, 106, 107, 108, 109, 110, 2.5, 4800, 7, 1.5, 'par', 'hardware',
        'com6', 'S', '<', '>', 19200, 6, 2.0, 'ímpar', 'software', 111,
        1, 'com7', 'S', '[', ']', 38400, 5, 1.0, 'MARCA', 'HARDWARE', 112,
        '/dev/ttyUSB9', 'P', 2400, 8, 1.5, 'NENHUM', 'SOFTWARE', 113, '{', '}', 114, 115, 116,
        1, 117, 118, '2'))");
    const auto p = CarregarParametrizacaoPeriferico(1, "ESTACAO-A");
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_TRUE(p.ArmazenaBuffer);
    // Stored as 'toledo' and 'com5': the loader puts the scale's name and the COM port in upper
    // case.
    EXPECT_EQ(p.Balanca, "TOLEDO");
    EXPECT_EQ(p.PortaComunicacao, "COM5");
    EXPECT_EQ(p.TempoEspera, 101);
    // Only the first character of the stored text is kept, with its case. 'Ébrio' must give the
    // whole "É", which takes two bytes in UTF-8, so cutting at one byte would leave a broken
    // character.
    EXPECT_EQ(p.CaracterEstab, "É");
    EXPECT_EQ(p.CaracterOsc, "z");
    EXPECT_EQ(p.MascaraStringPeso, "#0.00");
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 102);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 103);
    EXPECT_EQ(p.TamanhoString, 104);
    EXPECT_EQ(p.NumeroDecimais, 105);
    EXPECT_EQ(p.CaracterInicio, 106);
    EXPECT_EQ(p.CaracterFim, 107);
    EXPECT_EQ(p.PosicoesInicioPeso, 108);
    EXPECT_EQ(p.PosicoesInicioEstab, 109);
    EXPECT_EQ(p.QuantidadeVerificacaoPeso, 110);
    // The stored 2.5 is a tie and goes to the even neighbour, 2. The stop bits below are not
    // rounded, because 1.5 is a meaningful value there.
    EXPECT_EQ(p.VariacaoVerificacaoPeso, 2.0);  // a whole number
    EXPECT_EQ(p.BitsSegundos, 4800);
    EXPECT_EQ(p.BitsDados, 7);
    EXPECT_EQ(p.BitsParada, 1.5);
    EXPECT_EQ(p.Paridade, ppPar);
    EXPECT_EQ(p.ControleFluxo, cfHardware);

    EXPECT_EQ(p.PortaComunicacaoLeitor, "COM6");
    EXPECT_EQ(p.TipoLeitor, "S");
    EXPECT_EQ(p.StringInicioLeitor, "<");
    EXPECT_EQ(p.StringFimLeitor, ">");
    EXPECT_EQ(p.BitsSegundosLeitor, 19200);
    EXPECT_EQ(p.BitsDadosLeitor, 6);
    EXPECT_EQ(p.BitsParadaLeitor, 2.0);
    EXPECT_EQ(p.ParidadeLeitor, ppImpar);
    EXPECT_EQ(p.ControleFluxoLeitor, cfSoftware);
    EXPECT_EQ(p.EnviarFeedBackLeitorSerial, 111);

    EXPECT_EQ(p.AtivaLeitor2, 1);
    EXPECT_EQ(p.PortaComunicacaoLeitor2, "COM7");
    EXPECT_EQ(p.TipoLeitor2, "S");
    EXPECT_EQ(p.StringInicioLeitor2, "[");
    EXPECT_EQ(p.StringFimLeitor2, "]");
    EXPECT_EQ(p.BitsSegundosLeitor2, 38400);
    EXPECT_EQ(p.BitsDadosLeitor2, 5);
    EXPECT_EQ(p.BitsParadaLeitor2, 1.0);
    EXPECT_EQ(p.ParidadeLeitor2, ppMarca);
    EXPECT_EQ(p.ControleFluxoLeitor2, cfHardware);
    EXPECT_EQ(p.EnviarFeedBackLeitorSerial2, 112);

    EXPECT_EQ(p.PortaComunicacaoLeitorPH, "/dev/ttyUSB9");  // a device path keeps its case
    EXPECT_EQ(p.TipoLeitorPH, "P");
    EXPECT_EQ(p.BitsSegundosLeitorPH, 2400);
    EXPECT_EQ(p.BitsDadosLeitorPH, 8);
    EXPECT_EQ(p.BitsParadaLeitorPH, 1.5);
    EXPECT_EQ(p.ParidadeLeitorPH, ppNenhum);
    EXPECT_EQ(p.ControleFluxoLeitorPH, cfSoftware);
    EXPECT_EQ(p.TerminalPossuiLeitorPH, 113);
    EXPECT_EQ(p.StringInicioLeitorPH, "{");
    EXPECT_EQ(p.StringFimLeitorPH, "}");
    EXPECT_EQ(p.TamanhoMedicaoPH, 114);
    EXPECT_EQ(p.PosicaoInicioMedicaoPH, 115);
    EXPECT_EQ(p.NumeroDecimaisMedicaoPH, 116);
    EXPECT_TRUE(p.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(p.TerminalSemPortaSerial, 117);
    EXPECT_EQ(p.terminalDIF, 118);
}

// A row is found only when company and station both match, and the station's case counts. The last
// name contains a quote and SQL words and must be compared as plain text, so it finds no row
// either.
TEST_F(DevicesEstacao, SemLinhaValemOsPadroes) {
    for (const auto& [empresa, estacao] : std::vector<std::pair<int, std::string>>{
             {1, "OUTRA"}, {2, "DEMO-STATION"}, {1, "demo-station"}, {1, "' OR 1=1 --"}}) {
        const auto p = CarregarParametrizacaoPeriferico(empresa, estacao);
        EXPECT_FALSE(p.Parametrizado) << estacao;
        EXPECT_EQ(p.TipoLeitor, "") << estacao;
        // Without a row both stabilisation settings are 1 and parity is ppNenhum. A row whose
        // columns are null gives 0 and ppEspaco instead, as the next test shows, so the two cases
        // must not be merged.
        EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(p.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_EQ(p.ParidadeLeitor, ppNenhum);
        EXPECT_EQ(p.ControleFluxoLeitor, cfNenhum);
        EXPECT_EQ(p.BitsParadaLeitor, 0.0);
    }
    const auto demo = CarregarParametrizacaoPeriferico(1, "DEMO-STATION");
    EXPECT_TRUE(demo.Parametrizado);
    EXPECT_EQ(demo.TipoLeitor, "S");
    EXPECT_EQ(demo.StringFimLeitor, "\r");
    EXPECT_EQ(demo.StringInicioLeitor, "");
    EXPECT_EQ(demo.VariacaoVerificacaoPeso, 0.0);  // 0.5 rounds half to even
}

// A row holding only its keys: nothing fails, and it reads as "no reader".
TEST_F(DevicesEstacao, LinhaSoComChavesNaoDerrubaATela) {
    // The columns not named here stay null, so each check below shows what the loader makes of a
    // null.
    banco.admin(
        "INSERT INTO zanto_pcp.parametro_balanca (estacao, codigo_empresa) "
        "VALUES ('VAZIA', 1)");
    const auto p = CarregarParametrizacaoPeriferico(1, "VAZIA");
    EXPECT_TRUE(p.Parametrizado);
    EXPECT_EQ(p.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(p.PortaComunicacaoLeitor, "");
    EXPECT_EQ(p.ParidadeLeitor, ppEspaco);
    EXPECT_EQ(p.ControleFluxoLeitor, cfNenhum);
    EXPECT_EQ(p.CaracterEstab, "");
    // A null stop bits column loads as 0.0, which is neither 1.0 nor 1.5 and therefore ends up as
    // two stop bits.
    EXPECT_EQ(bitsParadaDaConfiguracao(p.BitsParadaLeitor), BitsParadaSerial::Dois);

    // Declared a serial reader but no port: a warning, no reader, no error.
    banco.admin(
        "UPDATE zanto_pcp.parametro_balanca SET tipo_leitor = 'S', "
        "paridade_leitor = 'IMPAR', bits_segundos_leitor = 115200 WHERE estacao = 'VAZIA'");
    // The struct is a snapshot of the row, so the update is seen only by loading again; p still
    // holds the old values.
    const auto q = CarregarParametrizacaoPeriferico(1, "VAZIA");
    EXPECT_EQ(q.ParidadeLeitor, ppEspaco);  // only "ÍMPAR" means odd
    teste::AmbienteSerial ambiente;
    TLeitoresSerie leitores;
    std::vector<std::string> avisos;
    leitores.avisar = [&](const std::string& t) { avisos.push_back(t); };
    leitores.abrir(q);
    EXPECT_FALSE(leitores.ComPort.Connected());
    // Exactly one warning is expected: it quotes the port's name, here empty, and the second
    // reader, whose type is null, adds none.
    EXPECT_EQ(avisos, std::vector<std::string>{"Porta de Comunicação parametrizada \"\" não existe "
                                               "ou está indisponível."});
}

TEST_F(DevicesEstacao, OsDadosDoBancoAbremOLeitor) {
    teste::AmbienteSerial ambiente;
    teste::Pty pty;
    // The pseudo-terminal's path is known only at run time, so the row is updated here. chr(2) and
    // chr(3) put the unprintable start and end marks into the columns.
    banco.admin("UPDATE zanto_pcp.parametro_balanca SET porta_leitor = '" + pty.escravo +
                "', string_inicio_leitor = chr(2), string_fim_leitor = chr(3) "
                "WHERE estacao = 'DEMO-STATION'");
    const auto p = CarregarParametrizacaoPeriferico(1, "DEMO-STATION");
    TLeitoresSerie leitores;
    std::vector<std::string> leituras, avisos;
    leitores.avisar = [&](const std::string& t) { avisos.push_back(t); };
    leitores.aoReceberLeitura = [&](const std::string& t) { leituras.push_back(t); };
    leitores.abrir(p);
    ASSERT_TRUE(leitores.ComPort.Connected()) << (avisos.empty() ? "" : avisos[0]);
    EXPECT_FALSE(leitores.ComPortRFID.Connected());  // reader 2 is not serial at this station
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // as one piece, "\x02105500..." would be read as a single oversized character code.
    pty.escrever(
        "\x02"
        "105500123456789\x03");
    // The reading arrives some time after the write, so the test waits for it. The assertion also
    // protects leituras[0] below from an empty vector.
    ASSERT_TRUE(teste::esperarAte([&] { return !leituras.empty(); }));
    // The start and end marks frame the reading and are not part of the delivered text.
    EXPECT_EQ(leituras[0], "105500123456789");
    leitores.fechar();
}

// A failed query must reach the caller as an exception. If it were turned into defaults, a
// database fault would look just like a station without a row.
TEST_F(DevicesEstacao, ConsultaQueFalhaSobeOErro) {
    banco.admin("ALTER TABLE zanto_pcp.parametro_balanca RENAME TO parametro_balanca_x");
    EXPECT_ANY_THROW(CarregarParametrizacaoPeriferico(1, "DEMO-STATION"));
}

}  // namespace
}  // namespace zanto
