#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "system/InstallationSettings.h"
#include "system/ServerName.h"
#include "system/TextCodec.h"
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
    teste::VariavelAmbiente certificadosBanco{"ZANTO_DB_CA_FILE", std::nullopt};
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

// The database servers' CA ([database] ca_file, ZANTO_DB_CA_FILE): the variable first; a file
// that cannot be read or holds no certificate is refused when the settings are read, naming the
// file; once read, the station's connections verify the servers against it.
TEST_F(Settings, CertificadosDoBanco) {
    const std::string base = arquivo_.string();
    const std::string ca = base + ".ca.crt", outro = base + ".outro.crt", chave = base + ".key";
    std::ofstream(ca) << "# the formation's CA\n-----BEGIN CERTIFICATE-----\nMIIB\n"
                         "-----END CERTIFICATE-----\n";
    std::ofstream(outro) << "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n";
    std::ofstream(chave) << "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n";
    struct Caso {
        const char* nome;
        std::string arquivo;
        std::string variavel;  // empty: unset
        std::string esperado;  // the CA taken; empty with erro: refused
        std::string erro;      // a part of the error's text
        bool ilegivel = false;
    };
    const Caso casos[] = {
        {"none: no TLS verification", "[database]\n", "", "", ""},
        {"from the settings file", "[database]\nca_file = " + ca + "\n", "", ca, ""},
        {"the variable first", "[database]\nca_file = " + ca + "\n", outro, outro, ""},
        {"the variable alone", "", ca, ca, ""},
        {"a missing file", "[database]\nca_file = " + base + ".nada\n", "", "",
         base + ".nada: No such file or directory", true},
        {"a folder", "", std::filesystem::temp_directory_path().string(), "", "Is a directory",
         true},
        {"no certificate in it (a key)", "[database]\nca_file = " + chave + "\n", "", "",
         chave + " não contém nenhum certificado (PEM)"},
        {"an empty file (the settings file itself)", "", base, "", "não contém nenhum certificado"},
    };
    for (const Caso& c : casos) {
        escrever(c.arquivo);
        if (!c.variavel.empty()) setenv("ZANTO_DB_CA_FILE", c.variavel.c_str(), 1);
        if (c.erro.empty()) {
            EXPECT_EQ(lerConfiguracaoInstalacao().certificadosBanco, c.esperado) << c.nome;
            recarregarConfiguracaoInstalacao();
            EXPECT_EQ(lerNomeServidor("db1:6441,db2:6442/zanto").certificadoAutoridade, c.esperado)
                << c.nome;
        } else {
            try {
                lerConfiguracaoInstalacao();
                ADD_FAILURE() << c.nome << ": accepted";
            } catch (const ArquivoIlegivel& erro) {
                EXPECT_TRUE(c.ilegivel) << c.nome << ": " << erro.what();
                EXPECT_NE(std::string(erro.what()).find(c.erro), std::string::npos) << erro.what();
                EXPECT_NE(std::string(erro.what()).find("certificados do banco de dados"),
                          std::string::npos)
                    << erro.what();
            } catch (const std::runtime_error& erro) {
                EXPECT_FALSE(c.ilegivel) << c.nome << ": " << erro.what();
                EXPECT_NE(std::string(erro.what()).find(c.erro), std::string::npos) << erro.what();
            }
        }
        unsetenv("ZANTO_DB_CA_FILE");
    }
    for (const std::string& f : {ca, outro, chave}) std::filesystem::remove(f);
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
