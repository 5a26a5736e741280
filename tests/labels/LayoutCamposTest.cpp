/*
 * Checks how a field-list layout becomes lines of text on a printer port. Each test stores a
 * layout with its records and fields in the database, prints it to a file or device path, and
 * compares the bytes written or the error raised. The layout's usage stamp is checked alongside,
 * and since reading the stamp also clears it, the order of those checks matters.
 */
#include <gtest/gtest.h>

#include <map>

#include "LabelsFixture.h"
#include "labels/LayoutCampos.h"
#include "system/PrinterPort.h"

namespace zanto {
namespace {

using teste::Etiquetas;

// One field of a test layout; `registro` is the ORDEM of its record.
struct Campo {
    int registro;
    const char* tipo;  // nullptr: null kind (a fixed field)
    // For kind V this is the name of a query column; for F or a null kind it is the text to print.
    const char* conteudo;
    // The width in characters: shorter text is filled with spaces on the right and longer text is
    // cut, so ABC at 5 takes two spaces and 1234 at 3 becomes 123.
    int tamanho;
    const char* formato = nullptr;
};

class LayoutCampos : public Etiquetas {
  protected:
    // Creates a field-list layout with one record per distinct record order, fields in order.
    void criar(int id, const std::string& sql, const std::vector<Campo>& campos) {
        criarLayout(id, sql);
        auto texto = [](const char* t) { return t ? "$t$" + std::string(t) + "$t$" : "NULL"; };
        std::map<int, int> registros;
        std::string comandos;
        int ordem = 0;
        for (const Campo& c : campos) {
            // The id is worked out before the insertion, so the first record of layout 901 gets
            // 90100 and the next 90101. For an order already seen, emplace changes nothing and
            // item points to the record made earlier, which the field then joins.
            auto [item, novo] = registros.emplace(c.registro, id * 100 + int(registros.size()));
            if (novo)
                comandos += "INSERT INTO zanto_ven.layout_exp_registro VALUES (" +
                            std::to_string(item->second) + ", " + std::to_string(id) + ", " +
                            std::to_string(c.registro) + ", NULL);";
            // Counts through the whole layout without starting again at each record, which keeps
            // the field ids unique: 901001, 901002 and so on.
            ++ordem;
            comandos += "INSERT INTO zanto_ven.layout_exp_campo VALUES (" +
                        std::to_string(id * 1000 + ordem) + ", " + std::to_string(item->second) +
                        ", " + std::to_string(ordem) + ", " + texto(c.tipo) + ", " +
                        texto(c.conteudo) + ", " + std::to_string(c.tamanho) + ", " +
                        texto(c.formato) + ", 'campo');";
        }
        // A layout without fields produces no commands, and then only its own row exists.
        if (!comandos.empty()) banco.admin(comandos);
    }
};

// Each record gives one line per query row, and the line is trimmed only after its fields are
// joined. In the second case, two spaces and A fill 5 characters, B fills 6, and trimming leaves
// A, two spaces and B. A null or empty value takes no width at all: A at 3, a null at 4 and Z at 2
// give A, two spaces and Z. Column kinds that cannot be printed vanish in the same way, without an
// error.
TEST_F(LayoutCampos, LinhasDeCadaLinhaDaConsulta) {
    const std::string textoABC = "SELECT CAST('1234' AS varchar(10)) AS txt";
    const std::string duasLinhas =
        "SELECT CAST(v AS varchar(3)) AS v FROM (VALUES ('1'), ('2')) t(v)";
    struct Caso {
        const char* nome;
        std::string sql;
        std::vector<Campo> campos;
        std::string esperado;
    } casos[] = {
        {"fixed ABC then text 1234 cut to 3",
         textoABC,
         {{1, "F", "ABC", 5}, {1, "V", "TXT", 3}},
         "ABC  123\r\n"},
        {"both ends trimmed",
         "SELECT CAST('B' AS varchar(1)) AS txt",
         {{1, "F", "  A", 5}, {1, "V", "TXT", 6}},
         "A  B\r\n"},
        {"null value adds nothing, next field moves left",
         "SELECT CAST(NULL AS varchar(5)) AS nulo, CAST('Z' AS varchar(1)) AS z",
         {{1, "F", "A", 3}, {1, "V", "NULO", 4}, {1, "V", "Z", 2}},
         "A  Z\r\n"},
        {"empty text is null too",
         "SELECT CAST('' AS varchar(5)) AS vazio",
         {{1, "F", "A", 3},
          {1, "V", "VAZIO", 4},
          {1, nullptr, "B", 2},
          {1, "F", "", 3},
          {1, "F", "C", 1}},
         "A  B C\r\n"},
        {"two rows, two records each",
         duasLinhas,
         {{1, "F", "L1", 3}, {1, "V", "V", 3}, {2, "F", "L2", 3}, {2, "V", "V", 3}},
         "L1 1\r\nL2 1\r\nL1 2\r\nL2 2\r\n"},
        {"no fields: one empty line per row", duasLinhas, {}, "\r\n\r\n"},
        {"no rows: nothing written", textoABC + " WHERE false", {{1, "V", "TXT", 3}}, ""},
        {"numbers with decimal comma and group point",
         "SELECT CAST(1234.5 AS numeric(10,2)) AS valor, CAST(42 AS numeric(6,0)) AS inteiro, "
         "CAST(-7.25 AS double precision) AS real",
         {{1, "V", "VALOR", 10, "9G990D00"},
          {1, "F", "|", 1},
          {1, "V", "INTEIRO", 7, "000000"},
          {1, "F", "|", 1},
          {1, "V", "REAL", 6, "990D00"},
          {1, "F", "|", 1},
          {1, "V", "VALOR", 9, "9,990.00"}},
         "1.234,50  |000042 |-7,25 |1,234.50\r\n"},
        {"dates and other kinds are left out",
         "SELECT localtimestamp(0) AS data, CAST(current_date AS date) AS dia, "
         "CAST(12 AS numeric(3,0)) AS pequeno, CAST(123456789012 AS numeric(12,0)) AS grande, "
         "CAST(7 AS numeric) AS livre, CAST('longo' AS text) AS longo, CAST(5 AS bigint) AS big, "
         "true AS logico",
         {{1, "F", "[", 1},
          {1, "V", "DATA", 10, "DD/MM/YYYY"},
          {1, "V", "DIA", 10, "DD/MM/YYYY"},
          {1, "V", "PEQUENO", 5, "999"},
          {1, "V", "GRANDE", 15, "999"},
          {1, "V", "LIVRE", 3, "9"},
          {1, "V", "LONGO", 5},
          {1, "V", "BIG", 3, "9"},
          {1, "V", "LOGICO", 5},
          {1, "F", "]", 1}},
         "[]\r\n"},
        {"a layout whose fields are all left out prints empty lines",
         "SELECT localtimestamp(0) AS data",
         {{1, "V", "DATA", 10, "DD/MM/YYYY"}},
         "\r\n"},
        {"written in the 8-bit code page",
         "SELECT CAST('AÇÃO' AS varchar(10)) AS t",
         {{1, "V", "T", 6}},
         "A\xC7\xC3O\r\n"},
        {"a quoted mixed-case column is found by its exact name",
         "SELECT CAST('m' AS varchar(1)) AS \"Misto\"",
         {{1, "V", "Misto", 2}},
         "m\r\n"},
    };
    int id = 900;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case gets a layout id and a port file of its own, so neither rows nor output of one
        // case can reach another.
        criar(++id, caso.sql, caso.campos);
        const std::string porta = caminho("lpt" + std::to_string(id));
        ImprimirLayoutCampos(id, caso.sql, {}, porta);
        EXPECT_EQ(ler(porta), caso.esperado);
        // A missing file also reads as empty text, so this check is what shows that the port was
        // opened even when the query gave no rows.
        EXPECT_TRUE(existe(porta));
        // The stamp is set for an empty result too, so it records that the layout was used, not
        // that something was printed.
        EXPECT_TRUE(marcado(id));
    }
}

TEST_F(LayoutCampos, ParametrosDaConsultaEValoresAnteriores) {
    const std::string sql =
        "SELECT cracha, numero_brinco FROM zanto_pec.registro_abate "
        "WHERE id_registro_abate = :ID_REGISTRO_ABATE AND codigo_empresa = :EMPRESA";
    criar(950, sql, {{1, "V", "CRACHA", 7}, {1, "V", "NUMERO_BRINCO", 20}});
    const std::string porta = caminho("saida");
    { std::ofstream(porta) << "conteudo anterior bem mais longo que a etiqueta"; }
    TParametrosEtiquetaList parametros;
    // The name is given in lower case and the query has it in upper case, so parameters match
    // regardless of case. The value is text declared as a number, and it still finds the row with
    // a numeric id.
    parametros.Add("id_registro_abate", Value("101"), ValueType::Float64);
    parametros.Add("EMPRESA", Value(1.0), ValueType::Float64);
    ImprimirLayoutCampos(950, sql, parametros, porta);
    // The earlier, longer contents of the device are replaced.
    EXPECT_EQ(ler(porta), "001001 0105350001001017\r\n");
}

TEST_F(LayoutCampos, FalhasEMarcaDeUtilizacao) {
    const std::string sql = "SELECT CAST('1234' AS varchar(10)) AS txt";
    // A name that is no column: the data layer's error, before the port is opened.
    criar(960, sql, {{1, "V", "NAO_EXISTE", 3}});
    // The inner catch checks the message and throws again, so the outer check still sees the
    // exception and its type.
    EXPECT_THROW(
        try { ImprimirLayoutCampos(960, sql, {}, caminho("a")); } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Field 'NAO_EXISTE' not found");
            throw;
        },
        std::runtime_error);
    EXPECT_FALSE(existe(caminho("a")));
    EXPECT_FALSE(marcado(960));

    // Same name in another letter case: the kind is found, the quoted identifier is not.
    criar(961, sql, {{1, "V", "Txt", 3}});
    // TXT finds the column txt, but a name in mixed case is looked up exactly as written, so Txt
    // fails. The error comes from the database while the query is run, again before the port is
    // opened.
    EXPECT_THROW(
        try { ImprimirLayoutCampos(961, sql, {}, caminho("b")); } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("\"Txt\" does not exist"), std::string::npos)
                << e.what();
            throw;
        },
        std::runtime_error);
    EXPECT_FALSE(existe(caminho("b")));
    EXPECT_FALSE(marcado(961));

    // An error in the layout's own query is the database's.
    EXPECT_THROW(ImprimirLayoutCampos(961, "SELECT * FROM nao_existe", {}, caminho("c")),
                 std::runtime_error);

    // The port fails on writing: closed, stamped, raised.
    criar(962, sql, {{1, "V", "TXT", 3}});
    // The device /dev/full opens normally and fails each write with a disk-full error, which
    // separates a failed write from a failed opening.
    EXPECT_THROW(ImprimirLayoutCampos(962, sql, {}, "/dev/full"), ErroPortaImpressora);
    EXPECT_TRUE(marcado(962));

    // The port cannot be opened: raised, nothing stamped.
    EXPECT_THROW(ImprimirLayoutCampos(962, sql, {}, caminho("falta/pasta")), ErroPortaImpressora);
    // The check after the write failure cleared the stamp, so a stamp found here could only come
    // from this last attempt.
    EXPECT_FALSE(marcado(962));
    EXPECT_THROW(ImprimirLayoutCampos(962, sql, {}, ""), ErroPortaImpressora);
    EXPECT_FALSE(marcado(962));
}

}  // namespace
}  // namespace zanto
