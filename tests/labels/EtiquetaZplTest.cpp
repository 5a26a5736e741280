/*
 * Exercises template label printing end to end: a layout row goes into the database, is printed to
 * a port name, and then the bytes received and the layout's stamp are checked. Most tests print
 * through falha, which turns an exception into its text, so success and failure are compared the
 * same way. Ordinary files serve as printers, with a pseudo-terminal where successive labels have
 * to be seen and /dev/full where a write has to fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "LabelsFixture.h"
#include "labels/EtiquetaZPL.h"

namespace zanto {
namespace {

using teste::Etiquetas;

class EtiquetaZPL : public Etiquetas {
  protected:
    // The demo station's printer resolution code (SQL literal; "NULL" for none) or no row.
    void resolucao(const std::string& codigo) {
        // An UPDATE changes nothing when the station's row is absent, so this cannot bring back a
        // row that a test has deleted.
        banco.admin("UPDATE zanto_pcp.parametro_balanca SET resolucao_impressora_zebra = " +
                    codigo + " WHERE estacao = 'DEMO-STATION'");
    }

    // The text of the failure of one print, or "" when it succeeded.
    std::string falha(const TParametrosEtiquetaList& parametros, const std::string& porta,
                      double id) {
        try {
            // A false return is recorded as a test failure here, yet the result is still "", so
            // the caller's own comparison does not show it.
            EXPECT_TRUE(ImprimirEtiquetaZPL(parametros, porta, id));
            return "";
        } catch (const std::exception& erro) {
            return erro.what();
        }
    }

    const std::string umaLinha = "SELECT CAST('x' AS varchar(1)) AS v";
};

TEST_F(EtiquetaZPL, CodigoDeResolucaoEscolheOModelo) {
    // The three templates are the 203, 300 and 600 dpi ones in that order; their first letters A,
    // B and C tell which one was printed.
    criarLayout(970, umaLinha, 1, {"A<<V>>", "B<<V>>", "C<<V>>"});
    struct Caso {
        const char* codigo;  // nullptr: the station has no row
        const char* esperado;
    } casos[] = {{"'1'", "Ax\r\n"}, {"'2'", "Bx\r\n"}, {"'3'", "Cx\r\n"},
                 {"NULL", nullptr}, {"'9'", nullptr},  {nullptr, "Ax\r\n"}};
    int n = 0;
    // A row holding NULL or the unmatched code '9' selects no template, while a missing row falls
    // back to the first one. The missing-row case has to stay last, because resolucao only updates
    // an existing row.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.codigo ? caso.codigo : "no row");
        if (caso.codigo)
            resolucao(caso.codigo);
        else
            banco.admin("DELETE FROM zanto_pcp.parametro_balanca WHERE estacao = 'DEMO-STATION'");
        // A new file name per case keeps an earlier case's output from being mistaken for this
        // one's.
        const std::string porta = caminho("zebra" + std::to_string(++n));
        EXPECT_EQ(falha({}, porta, 970), "");
        // No template: nothing is sent, the port is not even opened.
        EXPECT_EQ(existe(porta), caso.esperado != nullptr);
        if (caso.esperado) {
            EXPECT_EQ(ler(porta), caso.esperado);
        }
        // The layout is stamped even in the two cases that send nothing.
        EXPECT_TRUE(marcado(970));
    }
}

TEST_F(EtiquetaZPL, TextosDeFalha) {
    struct Caso {
        const char* nome;
        std::string preparo;  // SQL run as administrator first
        double id;
        std::string esperado;
        // Whether the layout is stamped despite the failure. Problems with the layout, its query
        // or its template are found before the stamp; the unknown parameter is reported after it.
        bool marca;
    } casos[] = {
        {"no such layout", "", 999, "Layout Etiqueta (999) não localizado. Por favor verifique.",
         false},
        {"not a template layout", "UPDATE zanto_ven.layout_exp SET novo_layout = 0", 971,
         "Layout Etiqueta (971) não localizado. Por favor verifique.", false},
        {"blank query", "UPDATE zanto_ven.layout_exp SET sql = E' \\t\\r\\n '", 971,
         "O campo Comando SQL do Layout Etiqueta (971) está vazio. Por favor verifique.", false},
        {"blank 203 dpi template", "UPDATE zanto_ven.layout_exp SET layout_etiqueta = E'  \\n'",
         971,
         "O campo Código ZPL 203 dpi do Layout Etiqueta (971) está vazio. Por favor verifique.",
         false},
        {"missing 300 dpi template",
         "UPDATE zanto_ven.layout_exp SET layout_etiqueta_300dpi = NULL;"
         "UPDATE zanto_pcp.parametro_balanca SET resolucao_impressora_zebra = '2'",
         971,
         "O campo Código ZPL 300 dpi do Layout Etiqueta (971) está vazio. Por favor verifique.",
         false},
        {"missing 600 dpi template",
         "UPDATE zanto_ven.layout_exp SET layout_etiqueta_600dpi = '';"
         "UPDATE zanto_pcp.parametro_balanca SET resolucao_impressora_zebra = '3'",
         971,
         "O campo Código ZPL 600 dpi do Layout Etiqueta (971) está vazio. Por favor verifique.",
         false},
        {"parameter the caller does not supply",
         "UPDATE zanto_ven.layout_exp SET sql = 'SELECT CAST(:OUTRO AS varchar) AS v'", 971,
         "Parâmetro (OUTRO) informado no SQL do Layout de Etiqueta (971) não previsto na Rotina de "
         "Impressão",
         true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The preparations alter the layout's columns and the station's resolution code, so both
        // are put back before each case. Without this the '2' set for the 300 dpi case would carry
        // over to the cases after it.
        banco.admin(
            "DELETE FROM zanto_ven.layout_exp WHERE id_layout_exp = 971;"
            "UPDATE zanto_pcp.parametro_balanca SET resolucao_impressora_zebra = '1'");
        criarLayout(971, umaLinha, 1, {"A<<V>>", "B<<V>>", "C<<V>>"});
        if (!caso.preparo.empty()) banco.admin(caso.preparo);
        EXPECT_EQ(falha({}, caminho("z"), caso.id), caso.esperado);
        // None of these failures gets as far as opening the port, which is why all cases can share
        // one file name.
        EXPECT_FALSE(existe(caminho("z")));
        // Id 999 has no row whose stamp could be read.
        if (caso.id == 971) {
            EXPECT_EQ(marcado(971), caso.marca);
        }
    }
}

// The upper-case marker acts as the gate: if <<CRACHA>> occurs, every spelling of it is replaced,
// but a template with only <<Cracha>> and <<cracha>> is left as it is. Columns are filled in one
// after another, so the <<FIM>> brought in by column antes is itself replaced by the later column
// fim and gives "ok". The UNICODE prefix reads the column as hex of little-endian UTF-16: 41 00 42
// 00 becomes AB. A null column empties its marker, while a marker with no column stays.
TEST_F(EtiquetaZPL, MarcadoresExatosEmOutraCaixaEUnicode) {
    const std::string sql =
        "SELECT CAST(:CRACHA AS varchar(6)) AS cracha, CAST('41004200' AS varchar(8)) AS hex, "
        "CAST(12.5 AS numeric(5,1)) AS num, CAST('<<FIM>>' AS varchar(7)) AS antes, "
        "CAST('ok' AS varchar(2)) AS fim, CAST(NULL AS varchar(1)) AS nulo, "
        "CAST('Ç' AS varchar(1)) AS \"Misto\"";
    struct Caso {
        const char* modelo;
        const char* esperado;
    } casos[] = {
        {"<<CRACHA>>|<<cracha>>|<<Cracha>>", "42|42|42"},
        {"<<Cracha>>|<<cracha>>", "<<Cracha>>|<<cracha>>"},
        {"<<UNICODE HEX>>|<<unicode hex>>|<<HEX>>", "AB|AB|41004200"},
        {"<<NUM>>|<<NULO>>|<<SEM_COLUNA>>|<<Misto>>|<<MISTO>>", "12.5||<<SEM_COLUNA>>|Ç|Ç"},
        {"<<ANTES>>", "ok"},
        {"^XA^FDçã<<CRACHA>>^FS^XZ", "^XA^FDçã42^FS^XZ"},
    };
    TParametrosEtiquetaList parametros;
    // Bound as text whatever the value's own type; the name matches in any letter case.
    parametros.Add("cracha", Value(42), ValueType::Text);
    int id = 980;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.modelo);
        // The id is raised first, so the layouts run from 981 and each case has its own row and
        // its own file.
        criarLayout(++id, sql, 1, {caso.modelo});
        const std::string porta = caminho("z" + std::to_string(id));
        EXPECT_EQ(falha(parametros, porta, id), "");
        EXPECT_EQ(ler(porta), std::string(caso.esperado) + "\r\n");
    }
}

TEST_F(EtiquetaZPL, CadaLinhaUmaEtiquetaSeparada) {
    const std::string tres =
        "SELECT CAST(n AS varchar(2)) AS n FROM (VALUES ('1'), ('2'), ('3')) t(n)";
    criarLayout(990, tres, 1, {"^XA^FD<<N>>^FS^XZ"});

    // A pseudo-terminal sees every label; a file keeps only the last, since each label opens
    // (and empties) the port again.
    int mestre = -1, escravo = -1;
    char nome[128] = {};
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    termios modo{};
    tcgetattr(escravo, &modo);
    // Raw mode turns off the terminal's output processing, which would otherwise expand each line
    // feed to CR LF and make the labels end in \r\r\n.
    cfmakeraw(&modo);
    tcsetattr(escravo, TCSANOW, &modo);
    // The terminal's name is used as the port. Nobody reads while the print runs, which works
    // because the three labels, 15 bytes each, fit in the terminal's buffer.
    EXPECT_EQ(falha({}, nome, 990), "");
    std::string recebido;
    char bloco[256];
    // The test still holds the slave side open, so a blocking read would wait forever once the
    // data ran out; non-blocking, it returns -1 and ends the loop.
    fcntl(mestre, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(mestre, bloco, sizeof bloco)) > 0;) recebido.append(bloco, size_t(n));
    close(escravo);
    close(mestre);
    EXPECT_EQ(recebido, "^XA^FD1^FS^XZ\r\n^XA^FD2^FS^XZ\r\n^XA^FD3^FS^XZ\r\n");

    EXPECT_EQ(falha({}, caminho("z"), 990), "");
    EXPECT_EQ(ler(caminho("z")), "^XA^FD3^FS^XZ\r\n");
    EXPECT_TRUE(marcado(990));

    // No rows: nothing printed, still stamped.
    banco.admin("UPDATE zanto_ven.layout_exp SET sql = sql || ' WHERE false'");
    EXPECT_EQ(falha({}, caminho("vazio"), 990), "");
    EXPECT_FALSE(existe(caminho("vazio")));
    EXPECT_TRUE(marcado(990));
}

TEST_F(EtiquetaZPL, FalhaNaLinhaDoMeioParaAsSeguintes) {
    // The second label is longer than the largest file this process may write, so its write
    // fails; the first was sent, the third never is.
    criarLayout(991,
                "SELECT CAST(t AS varchar(300)) AS t FROM (VALUES ('um'), (repeat('x', 200)), "
                "('tres')) v(t)",
                1, {"<<T>>"});
    rlimit antes{};
    getrlimit(RLIMIT_FSIZE, &antes);
    rlimit limite = antes;
    // Only the soft limit is lowered, so it can be raised again without privileges. The second
    // label needs 202 bytes: 64 are written and the rest is refused.
    limite.rlim_cur = 64;
    // By default this signal ends the process; ignored, the write returns an error instead.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limite);
    const std::string texto = falha({}, caminho("z"), 991);
    // The limit is lifted before any check runs, since it applies to every file the process
    // writes. falha has already caught the print's exception, so this line is reached.
    setrlimit(RLIMIT_FSIZE, &antes);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(texto, "Problemas ao enviar dados para a impressora !");
    // Opening the port for the second label emptied it of "um", and a third label would have
    // replaced these 64 characters with "tres".
    EXPECT_EQ(ler(caminho("z")), std::string(64, 'x'));
    EXPECT_TRUE(marcado(991));
}

TEST_F(EtiquetaZPL, ConsultaPreparadaLevaSeusParametros) {
    const std::string sql =
        "SELECT cracha, CAST(:DATA_ABATE AS timestamp(0)) AS data FROM zanto_pec.registro_abate "
        "WHERE id_registro_abate = :ID_REGISTRO_ABATE AND codigo_empresa = :EMPRESA";
    criarLayout(992, sql, 1, {"<<CRACHA>> <<DATA>>"});
    Query preparada(conexaoPrincipal(), sql);
    preparada.bind("ID_REGISTRO_ABATE", Value(103.0)).bind("EMPRESA", Value(1.0));
    preparada.bind("DATA_ABATE", Value(*lerIso("2026-12-15 00:00:00")));
    EXPECT_TRUE(ImprimirEtiquetaZPLConsulta(preparada, caminho("z"), 992));
    // A timestamp at midnight prints as the date alone.
    EXPECT_EQ(ler(caminho("z")), "001003 15/12/2026\r\n");

    // A parameter left unfilled travels as null; here the database then finds no row.
    Query semEmpresa(conexaoPrincipal(), sql);
    // EMPRESA is not bound, and a comparison with null is not true, so no row matches. The null
    // DATA_ABATE stands only in the select list and does not affect which rows are found.
    semEmpresa.bind("ID_REGISTRO_ABATE", Value(103.0)).bind("DATA_ABATE", Value());
    // The first print left this file behind; its absence afterwards proves that nothing was sent.
    std::filesystem::remove(caminho("z"));
    EXPECT_TRUE(ImprimirEtiquetaZPLConsulta(semEmpresa, caminho("z"), 992));
    EXPECT_FALSE(existe(caminho("z")));
}

// The text depends on the stage that fails: a name that is not a usable port, a path that cannot
// be opened, or a write that is refused. /dev/full opens normally and then reports a full device
// on writing.
TEST_F(EtiquetaZPL, EnviarTextoImpressoraTextosDeFalha) {
    struct Caso {
        std::string porta;
        std::string esperado;
    } casos[] = {
        {"", "Problemas ao abrir conexão com a porta  da impressora !"},
        {"LPT7", "Problemas ao abrir conexão com a porta LPT7 da impressora !"},
        {caminho("falta/porta"),
         "Problemas ao abrir a porta " + caminho("falta/porta") + " da impressora !"},
        {"/dev/full", "Problemas ao enviar dados para a impressora !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.porta);
        try {
            EnviarTextoImpressora("^XA^XZ", caso.porta);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& erro) {
            EXPECT_EQ(erro.what(), caso.esperado);
        }
    }
    // A blank label is not sent: the port is never looked at.
    EXPECT_NO_THROW(EnviarTextoImpressora(" \t\r\n", caminho("falta/porta")));
    // UTF-8 without a byte-order mark, CR LF added.
    EnviarTextoImpressora("Ação", caminho("u"));
    EXPECT_EQ(ler(caminho("u")), "A\xC3\xA7\xC3\xA3o\r\n");
}

}  // namespace
}  // namespace zanto
