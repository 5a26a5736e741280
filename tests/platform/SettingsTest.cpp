#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/InstallationSettings.h"
#include "platform/TextCodec.h"
#include "support/EnvironmentGuard.h"

namespace zanto {
namespace {

class Settings : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(arquivo_); }
    void escrever(const std::string& texto) { std::ofstream(arquivo_) << texto; }

    std::filesystem::path arquivo_ = std::filesystem::temp_directory_path() /
                                     ("zanto-settings-" + std::to_string(::getpid()) + ".ini");
    // The variables the tests set; each comes back as it was.
    teste::VariavelAmbiente arquivoConfiguracao{"ZANTO_SETTINGS", arquivo_.string()};
    teste::VariavelAmbiente senhaPapel{"ZANTO_ROLE_PASSWORD", std::nullopt};
    teste::VariavelAmbiente portasSeriais{"ZANTO_SERIAL_PORTS", std::nullopt};
    teste::VariavelAmbiente pastaTrabalho{"ZANTO_WORK_FOLDER", std::nullopt};
};

TEST_F(Settings, ArquivoEVariaveis) {
    escrever(
        "# comment\n[database]\nrole_password = s3cr=et\n[serial]\ncom1 = /dev/ttyUSB0\n"
        "[paths]\nwork_folder=/var/tmp/zanto\n");
    InstallationSettings s = lerConfiguracaoInstalacao();
    EXPECT_EQ(s.senhaPapel, "s3cr=et");
    EXPECT_EQ(s.pastaTrabalho, "/var/tmp/zanto/");
    EXPECT_EQ(s.dispositivoSerial("COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(s.dispositivoSerial("com3"), "/dev/ttyS2");
    EXPECT_EQ(s.dispositivoSerial("/dev/pts/7"), "/dev/pts/7");
    EXPECT_EQ(s.dispositivoSerial("LPT1"), "LPT1");

    setenv("ZANTO_ROLE_PASSWORD", "do-ambiente", 1);
    setenv("ZANTO_SERIAL_PORTS", "COM1=/dev/pts/3; COM2=/dev/pts/4", 1);
    s = lerConfiguracaoInstalacao();
    EXPECT_EQ(s.senhaPapel, "do-ambiente");
    EXPECT_EQ(s.dispositivoSerial("COM1"), "/dev/pts/3");
    EXPECT_EQ(s.dispositivoSerial("COM2"), "/dev/pts/4");
}

TEST_F(Settings, EntradasMalFormadasDizemOndeEstao) {
    escrever("[database]\nrole_password\n");
    try {
        lerConfiguracaoInstalacao();
        FAIL();
    } catch (const std::runtime_error& erro) {
        EXPECT_NE(std::string(erro.what()).find("linha 2"), std::string::npos) << erro.what();
        EXPECT_EQ(std::string(erro.what()).find("role_password ="), std::string::npos);
    }
    escrever("");
    setenv("ZANTO_SERIAL_PORTS", "COM1", 1);
    EXPECT_THROW(lerConfiguracaoInstalacao(), std::runtime_error);
    std::filesystem::remove(arquivo_);
    unsetenv("ZANTO_SERIAL_PORTS");
    EXPECT_THROW(lerConfiguracaoInstalacao(), std::runtime_error);  // named file missing
}

// The role password in a file of its own (the package's layout): read when the settings file
// and the environment give none; the settings file's own value and the variable come first.
TEST_F(Settings, SenhaDoPapelEmArquivoProprio) {
    const std::filesystem::path senha = arquivo_.string() + ".role-password";
    std::ofstream(senha) << "  do-arquivo \nsegunda linha\n";
    const std::string chave = "[database]\nrole_password_file = " + senha.string() + "\n";
    struct Caso {
        const char* nome;
        std::string arquivo;
        const char* variavel;
        std::string esperado;
    };
    const Caso casos[] = {
        {"from the file", chave, nullptr, "do-arquivo"},
        {"the settings file's own value first", chave + "role_password = da-config\n", nullptr,
         "da-config"},
        {"the variable first", chave, "da-variavel", "da-variavel"},
    };
    for (const Caso& c : casos) {
        escrever(c.arquivo);
        if (c.variavel) setenv("ZANTO_ROLE_PASSWORD", c.variavel, 1);
        EXPECT_EQ(lerConfiguracaoInstalacao().senhaPapel, c.esperado) << c.nome;
        unsetenv("ZANTO_ROLE_PASSWORD");
    }
    // A role password file that cannot be read names itself and the reason.
    std::filesystem::remove(senha);
    escrever(chave);
    try {
        lerConfiguracaoInstalacao();
        FAIL();
    } catch (const ArquivoIlegivel& erro) {
        EXPECT_EQ(erro.arquivo, senha.string());
        EXPECT_NE(std::string(erro.what()).find("No such file or directory"), std::string::npos)
            << erro.what();
    }
}

TEST(TextCodec, Windows1252) {
    EXPECT_EQ(ansiParaUtf8("Cora\xE7\xE3o \x80", "WINDOWS-1252"), "Coração €");
    EXPECT_EQ(utf8ParaAnsi("Coração", "WINDOWS-1252"), "Cora\xE7\xE3o");
    EXPECT_EQ(utf8ParaAnsi("a\xE2\x98\x83z", "WINDOWS-1252"), "a?z");  // no snowman in 1252
    EXPECT_EQ(ansiParaUtf8("a\x81z", "WINDOWS-1252"), "a?z");         // undefined byte
    EXPECT_THROW(ansiParaUtf8("x", "NO-SUCH-CODEPAGE"), std::runtime_error);
}

}  // namespace
}  // namespace zanto
