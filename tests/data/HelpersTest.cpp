/*
 * Checks the helpers that read the configuration, draw sequence numbers, fill a parameter list,
 * name the station, convert text and write the daily logs. Tests on the Conectado fixture work
 * against a real PostgreSQL database and confirm what a helper stored by querying it again through
 * conexaoPrincipal. The name and text conversions need no database and run from tables or single
 * calls. The log tests write real files, so their fixture puts the station's notification file
 * back afterwards, and the folder test stays below a temporary directory of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "system/Query.h"
#include "support/Connected.h"

namespace zanto {
namespace {

using teste::Conectado;

TEST_F(Conectado, DataHoraServidorEEmpresaSessao) {
    // Signed, since either clock may be ahead; the check takes the absolute value and allows less
    // than one minute, so both must give the same local time.
    const auto diferenca = DataHoraServidor() - agoraLocal();
    EXPECT_LT(std::chrono::abs(diferenca), std::chrono::minutes(1));
    EXPECT_EQ(EmpresaSessao(), 1);
}

// The server ends a session left idle inside a transaction; far above any sound confirmation.
TEST_F(Conectado, SessaoTemLimiteDeTransacaoOciosa) {
    Query q(conexaoPrincipal(),
            "SELECT current_setting('idle_in_transaction_session_timeout') AS L");
    // current_setting returns text in the largest unit that fits exactly, so a limit of 60000 ms
    // reads back as "1min".
    EXPECT_EQ(q.abrir().campo("L").toString(), "1min");
}

TEST_F(Conectado, ValorConfiguracaoLeColunaERecusaNomesQueNaoSaoIdentificadores) {
    EXPECT_EQ(ValorConfiguracao("TIPO_SEQUENCIA_ABATE"), Value("E"));
    // A column name cannot be bound as a parameter, so the helper has to check its form first. The
    // list breaks it with a semicolon, a space, a second dot, dashes and an empty name.
    for (const char* ruim : {"1; DROP TABLE zanto.config_zanto", "a b", "zanto.config_zanto.x",
                             "x--", ""})
        EXPECT_THROW(ValorConfiguracao(ruim), std::invalid_argument) << ruim;
    // With the table empty, a valid name must give null instead of an exception.
    banco.admin("DELETE FROM zanto.config_zanto");
    EXPECT_TRUE(ValorConfiguracao("TIPO_SEQUENCIA_ABATE").isNull());
}

TEST_F(Conectado, ProximoValorSequenciaAparaONomeEExplicaOErro) {
    // Taken with spaces around the name and then in capitals: the second value being one higher
    // shows that both spellings reach the same sequence.
    const double primeiro = ProximoValorSequencia("  zanto_pec.sq_registro_abate ");
    EXPECT_EQ(ProximoValorSequencia("ZANTO_PEC.SQ_REGISTRO_ABATE"), primeiro + 1);
    try {
        ProximoValorSequencia("  zanto_pec.nao_existe  ");
        // Without this, a call that raised no error would let the test pass.
        FAIL() << "no error";
    } catch (const std::exception& erro) {
        // The message carries the trimmed name, although the call passed it with spaces.
        EXPECT_STREQ(erro.what(), "Sequence zanto_pec.nao_existe não existe!");
    }
    // A name that is no identifier is refused by the server, never pasted into the statement.
    EXPECT_THROW(ProximoValorSequencia("x'); DELETE FROM zanto.config_zanto; --"),
                 std::runtime_error);
    // The DELETE inside the refused name did not run: the configuration row is still there.
    EXPECT_FALSE(ValorConfiguracao("TIPO_SEQUENCIA_ABATE").isNull());
}

// Eleven values go in under key 10. Eight are accepted, six of them in NUMERO and one each in DATA
// and CARACTER; the boolean, the null and the decimal are refused.
TEST_F(Conectado, ListaParametroGuardaCadaTipoNaSuaColuna) {
    const auto data = *lerIso("2026-12-15 00:00:00");
    struct Caso {
        Value valor;
        const char* coluna;  // nullptr: refused
    } casos[] = {
        {Value::inteiro(ValueType::Int8, 3), "NUMERO"},
        {Value::inteiro(ValueType::Int16, 300), "NUMERO"},
        {Value(70000), "NUMERO"},
        {Value::inteiro(ValueType::UInt8, 200), "NUMERO"},
        {Value(2.5), "NUMERO"},
        {Value::real(ValueType::Currency, 9.99), "NUMERO"},
        {Value(data), "DATA"},
        {Value("ABC"), "CARACTER"},
        {Value(true), nullptr},
        {Value(), nullptr},
        {Value::decimal("123456789012"), nullptr},
    };
    // Rows left under this key would upset the final count.
    LimparListaParametro(10);
    int guardados = 0;
    for (const auto& caso : casos) {
        if (!caso.coluna) {
            try {
                InserirListaParametro(10, caso.valor);
                // ADD_FAILURE records the failure and continues, so the remaining values are still
                // tried; FAIL would leave the test here.
                ADD_FAILURE() << "accepted " << nomeDoTipo(caso.valor.tipo());
            } catch (const std::runtime_error& erro) {
                EXPECT_STREQ(erro.what(), "Tipo de dado inválido!");
            }
            continue;
        }
        InserirListaParametro(10, caso.valor);
        ++guardados;
        // The column is joined into the text because a name cannot be bound; it comes from the
        // table above.
        Query q(conexaoPrincipal(), std::string("SELECT ") + caso.coluna +
                                        " FROM zanto.clausula_in WHERE chave = 10 AND " +
                                        caso.coluna + " IS NOT NULL");
        ResultSet r = q.abrir();
        bool achou = false;
        // Earlier values share the column, so the value is searched for instead of expected first:
        // when 9.99 is stored, NUMERO already holds five others.
        for (; !r.eof(); r.proximo()) achou = achou || r.valor(0) == caso.valor;
        EXPECT_TRUE(achou) << nomeDoTipo(caso.valor.tipo());
    }
    Query contar(conexaoPrincipal(), "SELECT count(*) FROM zanto.clausula_in WHERE chave = 10");
    // Equality with guardados, 8 here, also shows that the refused values left no row behind.
    EXPECT_EQ(contar.abrir().valor(0).toInt(), guardados);
    LimparListaParametro(10);
    EXPECT_EQ(Query(conexaoPrincipal(), "SELECT count(*) FROM zanto.clausula_in WHERE chave = 10")
                  .abrir()
                  .valor(0)
                  .toInt(),
              0);
}

TEST_F(Conectado, BuscarValorDevolveTextoOuNulo) {
    EXPECT_EQ(BuscarValor("zanto.config_zanto", "tipo_sequencia_abate", "id_config_zanto", Value(1)),
              Value("E"));
    // No row has this key, and a missing row gives null, not an error.
    EXPECT_TRUE(BuscarValor("zanto.config_zanto", "tipo_sequencia_abate", "id_config_zanto", Value(2)).isNull());
    EXPECT_TRUE(
        BuscarValor("zanto.config_zanto", "tipo_sequencia_abate", "id_config_zanto", Value(1), "1 = 0").isNull());
    // The semicolon makes the table name invalid, which raises std::invalid_argument.
    EXPECT_THROW(BuscarValor("zanto.config_zanto;", "x", "y", Value(1)), std::invalid_argument);
}

// A client name is trimmed, put in capitals and used when it passes the checks: "abcd" with 4
// characters does, "ABC" with 3 does not. "MS Sans Serif" has an acceptable length and is rejected
// for its text. Otherwise the computer name is used, in capitals and cut to 15 characters, instead
// of being rejected for its length.
TEST(Helpers, NomeEstacao) {
    struct Caso {
        // nullopt means that no client name is set; an empty one leads to the same fallback.
        std::optional<std::string> cliente;
        const char* computador;
        const char* esperado;
    } casos[] = {
        {"balanca-07", "host", "BALANCA-07"},
        {"  abcd  ", "host", "ABCD"},
        {"console", "host", "CONSOLE"},  // only the exact text "Console" is rejected
        {"Console", "host", "HOST"},
        {"MS Sans Serif", "host", "HOST"},
        {"ABC", "host", "HOST"},
        {"", "plant-pc", "PLANT-PC"},
        {std::nullopt, "plant-pc", "PLANT-PC"},
        {"ABCDEFGHIJKLMNOP", "host", "HOST"},  // longer than 15 characters: unusable
        {std::nullopt, "a-very-long-computer-name", "A-VERY-LONG-COM"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(escolherNomeEstacao(caso.cliente, caso.computador), caso.esperado)
            << caso.cliente.value_or("(unset)");
}

TEST(Helpers, ContemNaoDigitoEHexParaTexto) {
    // Empty text has no character that could be a non-digit, so a caller that needs a number must
    // test for empty separately.
    EXPECT_FALSE(ContemNaoDigito(""));
    EXPECT_FALSE(ContemNaoDigito("0123456789"));
    EXPECT_TRUE(ContemNaoDigito("12a"));
    EXPECT_TRUE(ContemNaoDigito(" 12"));
    EXPECT_TRUE(ContemNaoDigito("\xC2\xB9"));  // a superscript digit is no "0" to "9"

    // Four hex digits make one UTF-16 unit, low byte first: 41 00 is U+0041, "A".
    EXPECT_EQ(HexParaTexto("41004200"), "AB");
    EXPECT_EQ(HexParaTexto("e700e300"), "\xC3\xA7\xC3\xA3");  // "çã"
    // 3D D8 and 00 DE are the units D83D and DE00, which together give U+1F600, four bytes in
    // UTF-8.
    EXPECT_EQ(HexParaTexto("3DD800DE"), "\xF0\x9F\x98\x80");  // a surrogate pair
    EXPECT_EQ(HexParaTexto("4100zz00420"), "A");              // stops at the first non-hex digit
    EXPECT_EQ(HexParaTexto(""), "");
}

// Works on the real log folder of the test executable. Each test gets its own TGlobal_Library and
// a file name with the process id, so parallel runs do not share that file.
class SaveLogTest : public ::testing::Test {
protected:
    // The day's notification file is the station's own: it gets back what it held.
    void SetUp() override {
        // Stays nullopt when there was no file, which TearDown needs to tell from a file that
        // existed but was empty.
        if (std::filesystem::exists(arquivo(""))) notificacoesAntes_ = ler(arquivo(""));
    }
    // Removes the test's own file, then either rewrites the notification file with its former
    // content or deletes the one the test created.
    void TearDown() override {
        std::filesystem::remove(arquivo(nome));
        if (notificacoesAntes_)
            std::ofstream(arquivo(""), std::ios::binary | std::ios::trunc) << *notificacoesAntes_;
        else
            std::filesystem::remove(arquivo(""));
    }
    // An empty base stands for the notification file. On 2026-12-15 the base "x_" gives
    // LogPDV/x_261215.txt.
    static std::filesystem::path arquivo(const std::string& base) {
        const std::string dia = formatarData(agoraLocal(), "yymmdd");
        return std::filesystem::path(pastaDoExecutavel()) / "LogPDV" /
               ((base.empty() ? "Notificacoes_" : base) + dia + ".txt");
    }
    // A file that cannot be opened gives an empty string, not an error.
    static std::string ler(const std::filesystem::path& caminho) {
        std::ifstream entrada(caminho);
        std::stringstream texto;
        texto << entrada.rdbuf();
        return texto.str();
    }
    TGlobal_Library contexto;
    std::string nome = "teste_" + std::to_string(getpid()) + "_";
    std::optional<std::string> notificacoesAntes_;
};

// Lines that begin with INICIO or FIM are written bare, others after a date and time. An empty
// line parts the closed block from the next INICIO, with none before the first block or after the
// last.
TEST_F(SaveLogTest, FormasDaLinha) {
    contexto.SaveLog("INICIO do lote", nome);
    contexto.SaveLog("leitura 123", nome);
    contexto.SaveLog("FIM do lote", nome);
    contexto.SaveLog("INICIO e FIM", nome);
    const std::string texto = ler(arquivo(nome));
    std::istringstream linhas(texto);
    std::string linha;
    std::getline(linhas, linha);
    EXPECT_EQ(linha, "INICIO do lote");
    std::getline(linhas, linha);
    // 19 characters of date and time, 3 of " - " and 11 of "leitura 123".
    EXPECT_EQ(linha.size(), 19 + 3 + 11u) << linha;
    EXPECT_EQ(linha.substr(19), " - leitura 123");
    // In a form such as 15/12/2026 14:02:07, positions 2 and 5 hold the slashes and 13 the first
    // colon.
    EXPECT_EQ(linha.substr(2, 1) + linha.substr(5, 1) + linha.substr(13, 1), "//:");
    std::getline(linhas, linha);
    EXPECT_EQ(linha, "FIM do lote");
    std::getline(linhas, linha);
    EXPECT_EQ(linha, "");
    std::getline(linhas, linha);
    EXPECT_EQ(linha, "INICIO e FIM");
    EXPECT_FALSE(std::getline(linhas, linha));

    contexto.SaveLog("sem nome", "");
    // Searched for, not compared, since the station's earlier notifications may be in the same
    // file.
    EXPECT_NE(ler(arquivo("")).find(" - sem nome"), std::string::npos);
}

// Where the daily logs go: beside the executable when its folder can take them, else the
// system's log folder.
TEST(PastaLogPDVTest, AoLadoDoExecutavelOuNaPastaDoSistema) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("zanto-logpdv-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left.
    fs::remove_all(base);
    fs::create_directories(base / "bin");
    // The test creates neither var-log nor LogPDV, so the function has to make both levels.
    const std::string sistema = (base / "var-log" / "LogPDV").string();
    // A regular file where a folder would have to be: nothing can be made below it, not even
    // by root.
    std::ofstream(base / "arquivo") << "x";
    const std::string bloqueada = (base / "arquivo" / "LogPDV").string();

    struct Caso {
        const char* nome;
        std::string executavel, sistema, esperado;
    };
    const Caso casos[] = {
        {"folder of the executable writable", (base / "bin").string() + "/", sistema,
         (base / "bin" / "LogPDV").string()},
        {"installed under /usr", "/usr/lib/zanto-checkpoint/", sistema, sistema},
        {"LogPDV cannot be made beside it", (base / "arquivo").string() + "/", sistema, sistema},
        {"neither can be written", (base / "arquivo").string() + "/", bloqueada, ""},
    };
    // Rows share the folder tree: the second row makes the system folder and the third finds it
    // already there.
    for (const Caso& c : casos) {
        EXPECT_EQ(pastaLogPDV(c.executavel, c.sistema), c.esperado) << c.nome;
        // The returned folder must exist by then; an empty result means that neither place could
        // be used.
        if (!c.esperado.empty()) EXPECT_TRUE(fs::is_directory(c.esperado)) << c.nome;
    }
    fs::remove_all(base);
}

}  // namespace
}  // namespace zanto
