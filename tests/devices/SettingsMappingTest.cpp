/*
 * Checks how stored station settings become serial port parameters, and how those parameters are
 * saved to an INI file. Stored numbers and texts pass through one small converter per setting;
 * aplicarConfiguracaoLeitor combines the results into a ParametrosSerial, and
 * chavesConfiguracaoPorta turns such a struct into an ordered list of key and text pairs. The
 * DevicesMapping tests need neither a device nor a database. The DevicesPortIni tests write real
 * files, so they create an AmbienteSerial first: it supplies the work folder that is used when no
 * folder is given.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "DevicesSupport.h"
#include "devices/ComPort.h"
#include "devices/ConfiguracaoSerial.h"
#include "devices/TParametrizacaoPeriferico.h"

namespace zanto {
namespace {

// An empty optional means "not in the table" and tells the caller to keep its present value; it is
// not a request for a default.
TEST(DevicesMapping, TaxaEBitsDeDadosForaDaTabelaMantemOAtual) {
    struct Caso {
        int armazenado;
        std::optional<int> taxa;
    };
    // Membership of the table decides, not a range: 14400 is accepted while 115200 and 1200,
    // ordinary rates too, are not.
    for (const Caso& c : std::vector<Caso>{{2400, 2400},
                                           {4800, 4800},
                                           {9600, 9600},
                                           {14400, 14400},
                                           {19200, 19200},
                                           {38400, 38400},
                                           {115200, std::nullopt},
                                           {1200, std::nullopt},
                                           {0, std::nullopt}})
        EXPECT_EQ(taxaDosBitsSegundos(c.armazenado), c.taxa) << c.armazenado;
    for (int bits : {5, 6, 7, 8}) EXPECT_EQ(bitsDadosDaConfiguracao(bits), bits);
    for (int bits : {0, 4, 9}) EXPECT_EQ(bitsDadosDaConfiguracao(bits), std::nullopt) << bits;

    // A rate chosen earlier (the setup dialog) survives a stored rate the table does not know.
    ParametrosSerial p;
    p.taxa = 57600;
    p.bitsDados = 7;
    // Neither 115200 nor 0 data bits converts, so the 57600 and 7 set above must both remain.
    aplicarConfiguracaoLeitor(p, 115200, 0, 1.0, ppNenhum, cfNenhum);
    EXPECT_EQ(p.taxa, 57600);
    EXPECT_EQ(p.bitsDados, 7);
    // Here all five values convert. Comparing the whole struct also shows that nothing from the
    // previous call is left behind.
    aplicarConfiguracaoLeitor(p, 4800, 8, 1.5, ppImpar, cfSoftware);
    EXPECT_EQ(p, (ParametrosSerial{4800, 8, BitsParadaSerial::UmEMeio, ParidadeSerial::Impar,
                                   FluxoSerial::Software}));
}

// Stop bits match exactly on 1.0 and 1.5, and any other number means two. There is no rounding to
// the nearest choice: 1.4 gives Dois, not UmEMeio.
TEST(DevicesMapping, BitsDeParadaParidadeEFluxo) {
    EXPECT_EQ(bitsParadaDaConfiguracao(1.0), BitsParadaSerial::Um);
    EXPECT_EQ(bitsParadaDaConfiguracao(1.5), BitsParadaSerial::UmEMeio);
    for (double outro : {0.0, 2.0, 1.4, -1.0})  // 0 is what a null column gives
        EXPECT_EQ(bitsParadaDaConfiguracao(outro), BitsParadaSerial::Dois) << outro;

    EXPECT_EQ(paridadeDaConfiguracao(ppNenhum), ParidadeSerial::Nenhuma);
    EXPECT_EQ(paridadeDaConfiguracao(ppPar), ParidadeSerial::Par);
    EXPECT_EQ(paridadeDaConfiguracao(ppImpar), ParidadeSerial::Impar);
    EXPECT_EQ(paridadeDaConfiguracao(ppMarca), ParidadeSerial::Marca);
    EXPECT_EQ(paridadeDaConfiguracao(ppEspaco), ParidadeSerial::Espaco);
    EXPECT_EQ(fluxoDaConfiguracao(cfNenhum), FluxoSerial::Nenhum);
    EXPECT_EQ(fluxoDaConfiguracao(cfHardware), FluxoSerial::Hardware);
    EXPECT_EQ(fluxoDaConfiguracao(cfSoftware), FluxoSerial::Software);
}

// Matching ignores case, accented letters included, but neither trims blanks nor forgives a
// missing accent: " PAR" and "IMPAR" both count as unknown. The fallbacks differ: unknown or null
// parity gives ppEspaco, while unknown or null flow control gives cfNenhum.
TEST(DevicesMapping, TextosDoBancoParaParidadeEFluxo) {
    const std::vector<std::pair<Value, TParidadePeriferico>> paridades = {
        {Value("NENHUM"), ppNenhum}, {Value("nenhum"), ppNenhum}, {Value("Par"), ppPar},
        {Value("ÍMPAR"), ppImpar},   {Value("ímpar"), ppImpar},   {Value("IMPAR"), ppEspaco},
        {Value("MARCA"), ppMarca},   {Value("ESPAÇO"), ppEspaco}, {Value(), ppEspaco},
        {Value(" PAR"), ppEspaco},   {Value(3), ppEspaco}};
    for (const auto& [texto, esperado] : paridades)
        EXPECT_EQ(paridadeDoTexto(texto), esperado) << texto.toString();
    const std::vector<std::pair<Value, TControleFluxo>> fluxos = {{Value("NENHUM"), cfNenhum},
                                                                  {Value("hardware"), cfHardware},
                                                                  {Value("Software"), cfSoftware},
                                                                  {Value("XON"), cfNenhum},
                                                                  {Value(), cfNenhum}};
    for (const auto& [texto, esperado] : fluxos)
        EXPECT_EQ(controleFluxoDoTexto(texto), esperado) << texto.toString();
}

// The converters never throw on the bad input tried here: null and unreadable text give 0 or an
// empty string. Numeric text may have blanks around it, so " 12 " gives 12, unlike the parity
// texts, where a blank makes the value unknown.
TEST(DevicesMapping, ValoresRuinsViramZeroOuVazio) {
    EXPECT_EQ(inteiroDoValor(Value()), 0);
    EXPECT_EQ(inteiroDoValor(Value("abc")), 0);
    EXPECT_EQ(inteiroDoValor(Value(" 12 ")), 12);
    EXPECT_EQ(inteiroDoValor(Value::decimal("9600")), 9600);
    EXPECT_EQ(inteiroDoValor(Value(2.5)), 2);  // half to even
    EXPECT_EQ(inteiroDoValor(Value(3.5)), 4);
    // A number beyond the range of int stops at the nearest limit instead of wrapping round, so
    // 1e12 gives the largest int and keeps its sign.
    EXPECT_EQ(inteiroDoValor(Value(1e12)), std::numeric_limits<int>::max());
    EXPECT_EQ(inteiroDoValor(Value(-1e12)), std::numeric_limits<int>::min());
    EXPECT_EQ(realDoValor(Value()), 0.0);
    EXPECT_EQ(realDoValor(Value("1.5")), 1.5);
    EXPECT_EQ(realDoValor(Value("x")), 0.0);
    EXPECT_EQ(textoMaiusculo(Value()), "");
    EXPECT_EQ(textoMaiusculo(Value("com3 ç")), "COM3 Ç");
    // COM names are put in upper case, but a device path must stay as stored because Linux file
    // names are case-sensitive.
    EXPECT_EQ(nomePortaDoValor(Value("com3")), "COM3");
    EXPECT_EQ(nomePortaDoValor(Value("/dev/ttyUSB0")), "/dev/ttyUSB0");
    EXPECT_EQ(nomePortaDoValor(Value()), "");
}

// The vectors are compared whole, so the order of the keys is part of what is checked, and so is
// the absence of CustomBaudRate at a standard rate.
TEST(DevicesMapping, ChavesDoPortIni) {
    using Chaves = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(chavesConfiguracaoPorta("COM1", ParametrosSerial{}),
              (Chaves{{"Port", "COM1"},
                      {"BaudRate", "9600"},
                      {"StopBits", "1"},
                      {"DataBits", "8"},
                      {"Parity", "None"},
                      {"FlowControl", "None"}}));
    // 31250 is not a standard rate, so BaudRate holds the word "Custom" and the number moves to an
    // extra key right after it. That makes seven pairs instead of six and shifts StopBits and the
    // keys after it by one place.
    EXPECT_EQ(
        chavesConfiguracaoPorta("/dev/ttyUSB0", {31250, 7, BitsParadaSerial::UmEMeio,
                                                 ParidadeSerial::Marca, FluxoSerial::Hardware}),
        (Chaves{{"Port", "/dev/ttyUSB0"},
                {"BaudRate", "Custom"},
                {"CustomBaudRate", "31250"},
                {"StopBits", "1.5"},
                {"DataBits", "7"},
                {"Parity", "Mark"},
                {"FlowControl", "Hardware"}}));
    const std::vector<std::pair<ParidadeSerial, std::string>> paridades = {
        {ParidadeSerial::Impar, "Odd"},
        {ParidadeSerial::Par, "Even"},
        {ParidadeSerial::Espaco, "Space"}};
    for (const auto& [paridade, texto] : paridades) {
        ParametrosSerial p;
        p.paridade = paridade;
        p.bitsParada = BitsParadaSerial::Dois;
        p.fluxo = FluxoSerial::Software;
        // The fixed positions used below hold only because p keeps its default rate of 9600:
        // StopBits is at 2, Parity at 4 and FlowControl at 5. A custom rate would move each of
        // them one place on.
        const auto chaves = chavesConfiguracaoPorta("COM2", p);
        EXPECT_EQ(chaves[4].second, texto);
        EXPECT_EQ(chaves[2].second, "2");
        EXPECT_EQ(chaves[5].second, "Software");
    }
    // Each rate in taxasPadrao must be written as its own number; one that the key writer did not
    // recognise would show up here as "Custom".
    for (int taxa : taxasPadrao())
        EXPECT_EQ(chavesConfiguracaoPorta("C", {taxa}).at(1).second, std::to_string(taxa));
}

// A file that cannot be opened gives an empty string, so the caller's text searches fail with a
// readable message instead of an exception.
std::string lerArquivo(const std::string& caminho) {
    std::ifstream arquivo(caminho);
    std::stringstream texto;
    texto << arquivo.rdbuf();
    return texto.str();
}

// The name given to each TComPort becomes its section in the file, which lets two ports share one
// PORT.INI without overwriting each other's keys.
TEST(DevicesPortIni, GravaUmaSecaoPorPortaNaPastaDeTrabalho) {
    teste::AmbienteSerial ambiente;
    EXPECT_EQ(PastaTrabalho(), ambiente.pastaTrabalho());
    EXPECT_TRUE(std::filesystem::is_directory(ambiente.pastaTrabalho()));

    TComPort leitor("ComPort"), rfid("ComPortRFID");
    leitor.Port = "COM3";
    rfid.Port = "COM4";
    rfid.Parametros.taxa = 31250;
    // A folder of blanks and an empty folder both mean the work folder, so these two calls write
    // to the same file.
    GravarConfiguracaoPorta(leitor, "   ", "PORT.INI");
    GravarConfiguracaoPorta(rfid, "", "PORT.INI");

    // The file name is appended without a slash, so the work folder's text must already end in
    // one.
    const std::string arquivo = ambiente.pastaTrabalho() + "PORT.INI";
    const std::string texto = lerArquivo(arquivo);
    EXPECT_NE(texto.find("[ComPort]"), std::string::npos) << texto;
    EXPECT_NE(texto.find("[ComPortRFID]"), std::string::npos) << texto;
    {
        // The block ends this reader before the file is written again; the later checks open a new
        // QSettings on the rewritten file.
        QSettings ini(QString::fromStdString(arquivo), QSettings::IniFormat);
        EXPECT_EQ(ini.value("ComPort/Port").toString(), "COM3");
        EXPECT_EQ(ini.value("ComPort/BaudRate").toString(), "9600");
        EXPECT_FALSE(ini.contains("ComPort/CustomBaudRate"));
        EXPECT_EQ(ini.value("ComPortRFID/BaudRate").toString(), "Custom");
        EXPECT_EQ(ini.value("ComPortRFID/CustomBaudRate").toString(), "31250");
        EXPECT_EQ(ini.value("ComPortRFID/StopBits").toString(), "1");
    }

    // Back to a standard rate: the custom rate goes away, the other section stays.
    rfid.Parametros.taxa = 19200;
    // This time the folder is given explicitly, and it must reach the same file as the blank ones
    // did.
    GravarConfiguracaoPorta(rfid, ambiente.pastaTrabalho(), "PORT.INI");
    QSettings ini(QString::fromStdString(arquivo), QSettings::IniFormat);
    EXPECT_EQ(ini.value("ComPortRFID/BaudRate").toString(), "19200");
    EXPECT_FALSE(ini.contains("ComPortRFID/CustomBaudRate"));
    EXPECT_EQ(ini.value("ComPort/Port").toString(), "COM3");
}

// The folder lies under /proc because nothing can be created there, even by root; a folder merely
// closed by permissions would still be writable when the tests run as root.
TEST(DevicesPortIni, PastaQueNaoPodeSerEscritaNaoFalha) {
    teste::AmbienteSerial ambiente;
    TComPort leitor("ComPort");
    // Saving is a convenience: a folder that cannot be written, or no file name, writes nothing
    // and raises nothing.
    GravarConfiguracaoPorta(leitor, "/proc/nao/existe", "PORT.INI");
    EXPECT_FALSE(std::filesystem::exists("/proc/nao/existe/PORT.INI"));
    // This folder can be written, so only the empty file name prevents the save; the folder must
    // stay empty.
    GravarConfiguracaoPorta(leitor, ambiente.pasta(), "");
    EXPECT_TRUE(std::filesystem::is_empty(ambiente.pasta()));
}

}  // namespace
}  // namespace zanto
