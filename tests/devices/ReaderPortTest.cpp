/*
 * Runs the two serial readers of the station against pseudo-terminals: the test writes on the
 * master side what a reader would send, and TLeitoresSerie opens the slave side as its port. Bytes
 * pass through the packet object and come out in callbacks, which the fixture records along with
 * lamp changes and warnings. Reading and loss of a port are noticed while the event loop runs, so
 * tests wait with esperarAte or girarEventos before they look. Closing an open port saves its
 * settings to PORT.INI in a temporary work folder. The last test covers the settings dialog by
 * itself, without a port.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QSettings>
#include <filesystem>

#include "DevicesSupport.h"
#include "devices/LeitoresSerie.h"
#include "screen/TComLed.h"
#include "screen/TF_ConfiguracaoPortaSerial.h"

#include <QComboBox>

namespace zanto {
namespace {

using teste::esperarAte;
using teste::girarEventos;
using teste::Pty;

// Reader ports over pseudo-terminals, with every callback recorded.
class DevicesLeitor : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // pseudo-terminal.
        ASSERT_FALSE(pty.escravo.empty()) << "openpty failed";
        leitores.avisar = [this](const std::string& t) { avisos.push_back(t); };
        leitores.aoReceberLeitura = [this](const std::string& t) { leituras.push_back(t); };
        leitores.aoReceberLeituraRFID = [this](const std::string& t) { leiturasRFID.push_back(t); };
        leitores.aoMudarEstadoLeitor = [this](bool b) { lampada.push_back(b); };
        // No dialog by default; the test of the configuration button puts its own function here.
        leitores.editarPorta = nullptr;
    }

    // A station with reader 1 on the pseudo-terminal, CR as stop string.
    TParametrizacaoPeriferico estacao() const {
        // The start string stays empty, so a packet begins right after the previous CR. Reader 2
        // is not set here; tests that need it fill in its fields.
        TParametrizacaoPeriferico p;
        p.Parametrizado = true;
        p.TipoLeitor = "S";
        p.PortaComunicacaoLeitor = pty.escravo;
        p.StringFimLeitor = "\r";
        p.BitsSegundosLeitor = 9600;
        p.BitsDadosLeitor = 8;
        p.BitsParadaLeitor = 1;
        return p;
    }

    // Waits for the first entry, not for a given number: it returns as soon as the list has
    // something, or 0 when the time runs out.
    std::size_t contagem(const std::vector<std::string>& lista, int ms = 3000) {
        esperarAte([&] { return !lista.empty(); }, ms);
        return lista.size();
    }

    // Declared first, so the work folder and port map are in place before leitores is built and
    // are removed only after it is gone.
    teste::AmbienteSerial ambiente;
    Pty pty;
    TLeitoresSerie leitores;
    std::vector<std::string> avisos, leituras, leiturasRFID;
    std::vector<bool> lampada;
};

TEST_F(DevicesLeitor, PacoteEscritoNoPtyChegaAoCallback) {
    const auto p = estacao();
    ASSERT_TRUE(
        AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, p, leitores.avisar));
    EXPECT_TRUE(leitores.ComPort.Connected());
    // Opening reports the lit lamp directly, with no need to run the event loop.
    EXPECT_EQ(lampada, std::vector<bool>{true});

    // A packet split across writes, a byte above 127, two packets in one write.
    ASSERT_TRUE(pty.escrever("0760"));
    // Lets the port read the first half by itself; without the pause both writes could arrive in
    // one read and the joining would go untested.
    girarEventos(50);
    ASSERT_TRUE(pty.escrever("12345\r"));
    ASSERT_TRUE(esperarAte([&] { return leituras.size() == 1; }));
    // The byte C9 must come out as "É" in UTF-8. "pendente" has no CR after it, so it forms no
    // packet and the count stays at three.
    ASSERT_TRUE(
        pty.escrever("Z\xC9\r"
                     "ABC\rpendente"));
    ASSERT_TRUE(esperarAte([&] { return leituras.size() == 3; }));
    EXPECT_EQ(leituras, (std::vector<std::string>{"076012345", "ZÉ", "ABC"}));
    EXPECT_TRUE(avisos.empty());

    // Closes the port and reports the lamp off, the second entry in lampada.
    leitores.fechar();
    EXPECT_FALSE(leitores.ComPort.Connected());
    EXPECT_EQ(lampada, (std::vector<bool>{true, false}));
    // Closing saved the port's settings.
    QSettings ini(QString::fromStdString(ambiente.pastaTrabalho() + "PORT.INI"),
                  QSettings::IniFormat);
    EXPECT_EQ(ini.value("ComPort/Port").toString().toStdString(), pty.escravo);
}

TEST_F(DevicesLeitor, NomeComMapeadoPelaInstalacaoEAbertoDeNovoSemProblema) {
    // A second environment on top of the fixture's: it maps COM7 to the pseudo-terminal, and its
    // destructor brings back the fixture's settings.
    teste::AmbienteSerial comMapa("COM7=" + pty.escravo);
    auto p = estacao();
    p.PortaComunicacaoLeitor = "COM7";
    p.StringInicioLeitor = "\x02";
    p.StringFimLeitor = "\x03";
    ASSERT_TRUE(
        AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, p, leitores.avisar));
    // Opening again closes (and saves) first.
    ASSERT_TRUE(
        AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, p, leitores.avisar));
    // The port keeps the station's name for it, not the device path behind the name.
    EXPECT_EQ(leitores.ComPort.Port, "COM7");
    // "ruido" comes before the start string and is dropped.
    pty.escrever(
        "ruido\x02"
        "123\x03");
    ASSERT_EQ(contagem(leituras), 1u);
    EXPECT_EQ(leituras[0], "123");
    // The false in the middle is the closing done by the second opening.
    EXPECT_EQ(lampada, (std::vector<bool>{true, false, true}));
}

TEST_F(DevicesLeitor, ExistenciaDaPortaLivreOcupadaEAusente) {
    EXPECT_TRUE(PortaComunicacaoExiste(pty.escravo));
    EXPECT_FALSE(PortaComunicacaoExiste(ambiente.pasta() + "/nao-existe"));
    EXPECT_FALSE(PortaComunicacaoExiste(""));

    ASSERT_TRUE(AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, estacao(),
                                        leitores.avisar));
    // The device is still there, but held by the open port: the function answers whether the port
    // can be taken now, not whether the name exists.
    EXPECT_FALSE(PortaComunicacaoExiste(pty.escravo));
    // Also under another name of the same device.
    const std::string link = ambiente.pasta() + "/leitor";
    // The link gives the device a second path, so comparing names would not find it busy.
    std::filesystem::create_symlink(pty.escravo, link);
    EXPECT_FALSE(PortaComunicacaoExiste(link));

    // A second reader on the busy port is refused with the warning, the first keeps working.
    TComPort outro("Outro");
    TComDataPacket pacote;
    auto p = estacao();
    p.PortaComunicacaoLeitor = link;
    EXPECT_FALSE(AbrirLeitorCodigoBarras(outro, pacote, p, leitores.avisar));
    ASSERT_EQ(avisos.size(), 1u);
    // The warning quotes the name as the station has it, here the link and not its target.
    EXPECT_EQ(avisos[0], "Porta de Comunicação parametrizada \"" + link +
                             "\" não existe ou está indisponível.");
    pty.escrever("ok\r");
    EXPECT_EQ(contagem(leituras), 1u);

    // Closing releases the device, and the same check turns true again.
    FecharLeitor(leitores.ComPort);
    EXPECT_TRUE(PortaComunicacaoExiste(pty.escravo));
}

TEST_F(DevicesLeitor, PortaAusenteAvisaETelaSegue) {
    auto p = estacao();
    p.PortaComunicacaoLeitor = "COM250";  // /dev/ttyS249: not on this machine
    p.TipoLeitor2 = "S";
    p.AtivaLeitor2 = 1;
    p.PortaComunicacaoLeitor2 = ambiente.pasta() + "/rfid";
    // Neither port can be opened, yet the call returns normally. Both readers are tried, so a
    // failure of the first does not keep the second from being attempted, and the warnings come in
    // that order.
    leitores.abrir(p);
    EXPECT_FALSE(leitores.ComPort.Connected());
    EXPECT_FALSE(leitores.ComPortRFID.Connected());
    EXPECT_EQ(avisos,
              (std::vector<std::string>{
                  "Porta de Comunicação parametrizada \"COM250\" não existe ou está indisponível.",
                  "Porta de Comunicação parametrizada \"" + ambiente.pasta() +
                      "/rfid\" não existe ou está indisponível."}));
    // The lamp callback is not called for a port that did not open, not even with false.
    EXPECT_TRUE(lampada.empty());
    leitores.fechar();
    // Closing a port that was not open saves nothing, so PORT.INI does not appear.
    EXPECT_FALSE(std::filesystem::exists(ambiente.pastaTrabalho() + "PORT.INI"));
}

TEST_F(DevicesLeitor, QuaisLeitoresAbremConformeAEstacao) {
    // Reader 2 needs a device of its own, because a busy port would be refused.
    Pty rfid;
    struct Caso {
        const char* nome;
        int semPorta;
        const char* tipo;
        const char* tipo2;
        int ativa2;
        bool leitor, leitorRFID;
    };
    // With semPorta at 0, reader 1 opens for type "S"; reader 2 needs type "S" and ativa2 at 1 as
    // well. With semPorta at 1 neither opens, whatever the types say.
    for (const Caso& c : std::vector<Caso>{{"both", 0, "S", "S", 1, true, true},
                                           {"no serial ports", 1, "S", "S", 1, false, false},
                                           {"reader 2 inactive", 0, "S", "S", 0, true, false},
                                           {"reader 1 not serial", 0, "L", "S", 1, false, true},
                                           {"no row", 0, "", "", 0, false, false}}) {
        auto p = estacao();
        p.TerminalSemPortaSerial = c.semPorta;
        p.TipoLeitor = c.tipo;
        p.TipoLeitor2 = c.tipo2;
        p.AtivaLeitor2 = c.ativa2;
        p.PortaComunicacaoLeitor2 = rfid.escravo;
        leitores.abrir(p);
        EXPECT_EQ(leitores.ComPort.Connected(), c.leitor) << c.nome;
        EXPECT_EQ(leitores.ComPortRFID.Connected(), c.leitorRFID) << c.nome;
        // The same leitores serves all rows, so both ports must be closed before the next one;
        // otherwise an earlier connection could pass for a result.
        leitores.fechar();
        EXPECT_FALSE(leitores.ComPort.Connected() || leitores.ComPortRFID.Connected()) << c.nome;
    }
    // A reader left out by the station's settings is not a failure and brings no warning.
    EXPECT_TRUE(avisos.empty());
}

TEST_F(DevicesLeitor, RFIDMantemAsStringsQuandoAEstacaoNaoAsDefine) {
    Pty rfid;
    auto p = estacao();
    // Keeps reader 1 closed, so what arrives can come only from reader 2.
    p.TipoLeitor = "N";
    p.TipoLeitor2 = "S";
    p.AtivaLeitor2 = 1;
    p.PortaComunicacaoLeitor2 = rfid.escravo;
    p.StringInicioLeitor2 = "[";
    p.StringFimLeitor2 = "]";
    leitores.abrir(p);
    ASSERT_TRUE(leitores.ComPortRFID.Connected());
    p.StringInicioLeitor2.clear();
    p.StringFimLeitor2.clear();
    // Opened again with both strings empty: the "[" and "]" of the first opening must remain. Had
    // they been cleared, no packet could form below.
    leitores.abrir(p);
    EXPECT_EQ(leitores.ComDataPacketRFID.StartString(), "[");
    rfid.escrever("x[982000123456789]");
    ASSERT_EQ(contagem(leiturasRFID), 1u);
    EXPECT_EQ(leiturasRFID[0], "982000123456789");
    // Packets of reader 2 go to its own callback and do not reach that of reader 1.
    EXPECT_TRUE(leituras.empty());
}

// CPU time of the whole process, user plus system, in seconds: 1 s and 250000 µs give 1.25. Time
// spent waiting does not count, which is what sets an idle loop apart from a busy one.
double segundosDeCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

TEST_F(DevicesLeitor, LeitorDesconectadoFechaEAvisaUmaVez) {
    ASSERT_TRUE(AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, estacao(),
                                        leitores.avisar));
    // Closing the master side acts like pulling the reader's plug: the slave side sees a hangup.
    pty.desligar();
    ASSERT_TRUE(esperarAte([&] { return !avisos.empty(); }));
    EXPECT_FALSE(leitores.ComPort.Connected());
    EXPECT_EQ(lampada, (std::vector<bool>{true, false}));

    // Nothing more, and no busy loop: the process stays nearly idle.
    const double antes = segundosDeCpu();
    girarEventos(500);
    // A loop spinning on the dead port would use close to 0.5 s of CPU in these 500 ms; the bound
    // is half of that.
    EXPECT_LT(segundosDeCpu() - antes, 0.25);
    EXPECT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0], "Porta de Comunicação parametrizada \"" + pty.escravo +
                             "\" não existe ou está indisponível.");
    leitores.fechar();  // closing a lost port is harmless
    // The lamp went off with the loss, and closing afterwards does not report it a second time.
    EXPECT_EQ(lampada.size(), 2u);
}

// The status line hears of a reader that did not open, before the operator's warning, and of
// one that went away.
TEST_F(DevicesLeitor, FalhasDosLeitoresChegamALinhaDeEstado) {
    std::vector<std::string> eventos;
    // Records how many warnings existed when the event came, which turns the order of the two
    // callbacks into text that can be compared.
    leitores.aoFalharLeitor = [&](int leitor, const std::string& porta, bool perdida) {
        eventos.push_back(std::to_string(leitor) + " " + porta + (perdida ? " perdida" : " fechada") +
                          " após " + std::to_string(avisos.size()) + " aviso(s)");
    };
    auto p = estacao();
    p.TipoLeitor2 = "S";
    p.AtivaLeitor2 = 1;
    // Nothing exists at this path in the temporary folder, so reader 2 cannot open while reader 1
    // does.
    p.PortaComunicacaoLeitor2 = ambiente.pasta() + "/rfid";
    leitores.abrir(p);
    EXPECT_TRUE(leitores.ComPort.Connected());
    EXPECT_EQ(eventos, (std::vector<std::string>{"2 " + ambiente.pasta() +
                                                 "/rfid fechada após 0 aviso(s)"}));

    pty.desligar();
    ASSERT_TRUE(esperarAte([&] { return eventos.size() == 2; }));
    // The one warning counted here is that of reader 2 from the opening; the loss of reader 1 is
    // reported before its own warning.
    EXPECT_EQ(eventos[1], "1 " + pty.escravo + " perdida após 1 aviso(s)");
    leitores.fechar();
    // Closing on purpose is not reported as a failure.
    EXPECT_EQ(eventos.size(), 2u);
}

TEST_F(DevicesLeitor, BotaoDeConfiguracaoGravaEReabre) {
    ASSERT_TRUE(AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, estacao(),
                                        leitores.avisar));
    Pty outro;
    // Stands in for the dialog: it changes the port and the rate through the references and
    // returns true to accept them.
    leitores.editarPorta = [&](std::string& porta, ParametrosSerial& p) {
        EXPECT_FALSE(leitores.ComPort.Connected());  // closed while the dialog is up
        porta = outro.escravo;
        p.taxa = 19200;
        return true;
    };
    leitores.configurarLeitor();
    EXPECT_TRUE(leitores.ComPort.Connected());
    EXPECT_EQ(leitores.ComPort.Port, outro.escravo);
    QSettings ini(QString::fromStdString(ambiente.pastaTrabalho() + "PORT.INI"),
                  QSettings::IniFormat);
    // The accepted values are in PORT.INI while the port is open again, without waiting for a
    // later close.
    EXPECT_EQ(ini.value("ComPort/BaudRate").toString(), "19200");
    EXPECT_EQ(ini.value("ComPort/Port").toString().toStdString(), outro.escravo);
    // The packet strings were kept.
    outro.escrever("77\r");
    // The CR still ends a packet: the dialog changes the port and its serial parameters, not the
    // start and stop strings.
    EXPECT_EQ(contagem(leituras), 1u);

    // The station's 115200 is not in the table: the rate chosen by hand stays.
    auto p = estacao();
    p.BitsSegundosLeitor = 115200;
    ASSERT_TRUE(
        AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, p, leitores.avisar));
    // Opening took the station's port back but left the 19200 from the dialog in place.
    EXPECT_EQ(leitores.ComPort.Parametros.taxa, 19200);

    // A cancelled dialog still reopens the port as it was.
    leitores.editarPorta = [](std::string&, ParametrosSerial&) { return false; };
    leitores.configurarLeitor();
    EXPECT_TRUE(leitores.ComPort.Connected());
    // This is the first pseudo-terminal, because the opening just before had replaced the port
    // chosen in the dialog.
    EXPECT_EQ(leitores.ComPort.Port, pty.escravo);
}

TEST_F(DevicesLeitor, LampadaAcompanhaAPorta) {
    TComLed led;
    EXPECT_EQ(led.toolTip(), "Leitor Ativado");
    // Takes the place of the fixture's recorder, so this test watches the lamp itself and not the
    // list lampada.
    leitores.aoMudarEstadoLeitor = [&led](bool b) { led.setAceso(b); };
    ASSERT_TRUE(AbrirLeitorCodigoBarras(leitores.ComPort, leitores.ComDataPacket, estacao(),
                                        leitores.avisar));
    EXPECT_TRUE(led.aceso());
    // Smoke check only: it paints without crashing (nothing about how it looks).
    EXPECT_FALSE(led.grab().isNull());
    pty.desligar();
    // The loss is noticed in the event loop, so the lamp goes out a moment after the plug is
    // pulled.
    EXPECT_TRUE(esperarAte([&] { return !led.aceso(); }));
}

}  // namespace
}  // namespace zanto

namespace zanto {
namespace {

// Values go in through the constructor and come back through porta() and parametros(), first
// untouched and then after each field is changed.
TEST(DevicesDialogo, MostraEDevolveAsEscolhas) {
    const ParametrosSerial original{19200, 7, BitsParadaSerial::Dois, ParidadeSerial::Marca,
                                    FluxoSerial::Software};
    TF_ConfiguracaoPortaSerial dialogo(nullptr, "COM3", original);
    EXPECT_EQ(dialogo.porta(), "COM3");
    EXPECT_EQ(dialogo.parametros(), original);
    // The enum value must select the matching entry of the list, not just come back unchanged.
    EXPECT_EQ(dialogo.cbParidade->currentText(), "Marca");
    // Smoke check only: it paints without crashing (nothing about how it looks).
    EXPECT_FALSE(dialogo.grab().isNull());

    // The spaces must be gone from the name returned.
    dialogo.cbPorta->setEditText(" /dev/ttyUSB0 ");
    // A typed rate is accepted as a number.
    dialogo.cbTaxa->setEditText("31250");
    // The choices are made by position, so these lines fix the order of the lists: index 1 is one
    // and a half stop bits, odd parity and hardware flow control, and index 0 is 5 data bits.
    // Reordering a list changes what is returned.
    dialogo.cbBitsParada->setCurrentIndex(1);
    dialogo.cbParidade->setCurrentIndex(1);
    dialogo.cbFluxo->setCurrentIndex(1);
    dialogo.cbBitsDados->setCurrentIndex(0);
    EXPECT_EQ(dialogo.porta(), "/dev/ttyUSB0");
    EXPECT_EQ(dialogo.parametros(),
              (ParametrosSerial{31250, 5, BitsParadaSerial::UmEMeio, ParidadeSerial::Impar,
                                FluxoSerial::Hardware}));
    dialogo.cbTaxa->setEditText("");  // no number: the rate stays
    // The fallback is the rate the dialog was opened with, not the 31250 typed before.
    EXPECT_EQ(dialogo.parametros().taxa, 19200);
}

}  // namespace
}  // namespace zanto
