// The printer graphics upload: its port file, the package ticking, the files of the chosen
// packages and their sending with the upload log.
#include <optional>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "labels/CargaGRF.h"
#include "labels/FlowsSupport.h"
#include "system/Query.h"
#include "support/Connected.h"

namespace zanto::teste {
namespace {

TEST(ArquivoPorta, IdaEVolta) {
    PastaImpressoras pasta;
    // Nothing has written PORT.INI yet, so the read gives an empty optional, which callers can
    // tell from a port with an empty name.
    EXPECT_FALSE(LerPortaArquivo().has_value());
    GravarPortaArquivo("LPT1");
    EXPECT_EQ(pasta.conteudo("PORT.INI"), "[PORTA] LPT1");
    EXPECT_EQ(LerPortaArquivo(), std::optional<std::string>("LPT1"));

    // Stored in the 8-bit code page, read back as the same text.
    GravarPortaArquivo("/tmp/impressão.prn");
    // The letter ã is two bytes in UTF-8 but the single byte E3 in the file. The hex escape ends
    // by itself before the o, which is not a hex digit.
    EXPECT_EQ(pasta.conteudo("PORT.INI"), "[PORTA] /tmp/impress\xE3o.prn");
    EXPECT_EQ(LerPortaArquivo(), std::optional<std::string>("/tmp/impressão.prn"));

    // Only the first line counts; the marker's seven characters are dropped and the rest trimmed.
    {
        // The file is opened by its bare name, so this block works only while the current
        // directory is the one LerPortaArquivo reads from. The inner scope closes the stream,
        // which flushes the text before the read below.
        std::ofstream arquivo("PORT.INI", std::ios::binary | std::ios::trunc);
        arquivo << "[PORTA]   COM2  \r\n[PORTA] LPT3";
    }
    // Dropping the seven characters of [PORTA] leaves three spaces, COM2, two spaces and a
    // carriage return. The trim therefore has to remove the \r as well, or the port name would end
    // in it.
    EXPECT_EQ(LerPortaArquivo(), std::optional<std::string>("COM2"));
}

// The client's name wins when it is usable, trimmed and in upper case; otherwise the computer's
// name is taken, also in upper case. A missing name, one holding ? or ÿ, Console and abc all fall
// back, while caixa1 with spaces around it is accepted as CAIXA1.
TEST(EstacaoGRF, NomeDoClienteOuDoComputador) {
    struct Caso {
        std::optional<std::string> cliente;
        const char* esperado;
    } casos[] = {
        {"terminal-remoto-de-nome-longo", "TERMINAL-REMOTO-DE-NOME-LONGO"},
        {"  caixa1 ", "CAIXA1"},
        {"CAI?XA", "SERVIDOR"},
        {"ÿCAIXA", "SERVIDOR"},
        {"Console", "SERVIDOR"},
        {"abc", "SERVIDOR"},
        {std::nullopt, "SERVIDOR"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(escolherEstacaoGRF(caso.cliente, "servidor"), caso.esperado)
            << caso.cliente.value_or("(sem cliente)");
}

// The walk only moves forward through the packages. With links 1, 5, 3, package 1 is ticked, the
// search for 5 uses up packages 2 and 3, and 3 stays unticked. With 1, 1, 3 the second 1 is sought
// after package 1, with the same outcome. To tick every linked package, both lists need the same
// order and the links no repeats.
TEST(MarcacaoAutomatica, PercorreAsDuasListasUmaVez) {
    struct Caso {
        const char* nome;
        std::vector<int> vinculados;
        std::vector<bool> marcados;
    } casos[] = {
        {"nenhum", {}, {false, false, false}},
        {"primeiro e último", {1, 3}, {true, false, true}},
        {"todos", {1, 2, 3}, {true, true, true}},
        // A linked package absent from the packages stops the walk there.
        {"pacote inexistente", {1, 5, 3}, {true, false, false}},
        {"pacote vinculado duas vezes", {1, 1, 3}, {true, false, false}},
    };
    for (const Caso& caso : casos) {
        // The packages are built anew for each case because marcarPacotesVinculados changes them
        // in place; ticks left from one case would spoil the next.
        std::vector<PacoteGRF> pacotes = {
            {false, Value(1), "A"}, {false, Value(2), "B"}, {false, Value(3), "C"}};
        std::vector<Value> vinculados;
        for (int v : caso.vinculados) vinculados.push_back(Value(v));
        marcarPacotesVinculados(pacotes, vinculados);
        std::vector<bool> marcados;
        for (const PacoteGRF& p : pacotes) marcados.push_back(p.selecionado);
        EXPECT_EQ(marcados, caso.marcados) << caso.nome;
    }
}

// Fixture for the whole upload. A test lists layouts, carga loads their packages and ticks them,
// prepararArquivos turns the ticked packages into files and reads the port, and envio sends those
// files. The port file and the files standing in for printers live in pasta, and errosPorta
// collects what envio reports about the port.
class Carga : public Conectado {
  protected:
    PastaImpressoras pasta;
    CargaGRF carga;
    EnvioGRF envio;
    std::vector<std::string> errosPorta;

    void SetUp() override {
        Conectado::SetUp();
        // The callback keeps the port messages in order, so a test can check both their text and
        // how often they were raised.
        envio.erroPorta = [this](const std::string& texto) { errosPorta.push_back(texto); };
    }
    // Replaces the list instead of adding to it, so a test may call it again with other layouts.
    // The new list takes effect at the next carregar(), which must follow.
    static void listarLayouts(std::initializer_list<int> layouts) {
        LimparListaParametro(kChaveLayoutsGRF);
        for (int l : layouts) InserirListaParametro(kChaveLayoutsGRF, Value(double(l)));
    }
    std::vector<bool> marcados() const {
        std::vector<bool> m;
        for (const PacoteGRF& p : carga.pacotes) m.push_back(p.selecionado);
        return m;
    }
    // The files of every package, all ticked, for sending to `porta`.
    std::vector<ArquivoGRF> arquivosPara(const std::string& porta) {
        // The port has to be on file before prepararArquivos runs, since without it the answer is
        // SemPorta and no files are prepared.
        GravarPortaArquivo(porta);
        carga.carregar();
        carga.selecionarTodos();
        std::string lida;
        std::vector<ArquivoGRF> arquivos;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. Callers therefore check the size of the list before they
        // index it.
        EXPECT_EQ(carga.prepararArquivos(lida, arquivos), ResultadoArquivos::Pronto);
        EXPECT_EQ(lida, porta);
        return arquivos;
    }
    static long long registrosLog() {
        return Query(conexaoPrincipal(), "SELECT count(*) FROM zanto_pcp.arquivos_grf_impressao")
            .abrir()
            .valor(0)
            .toInt64();
    }
};

TEST_F(Carga, PacotesDosLayoutsListadosVemMarcados) {
    listarLayouts({1});
    carga.carregar();
    ASSERT_EQ(carga.pacotes.size(), 2u);
    // Layout 1 uses package 1 but not package 2, so loading alone gives one tick, before anyone
    // has chosen anything.
    EXPECT_EQ(marcados(), (std::vector<bool>{true, false}));
    ASSERT_EQ(carga.layouts.size(), 1u);
    EXPECT_EQ(carga.layouts[0].descricao, "ETIQUETA IDENTIFICAÇÃO CARCAÇA (CAMPOS)");

    // Both layouts use package 1 and layout 2 also package 2: package 1 comes twice in the
    // linked list, so the walk stops before package 2.
    listarLayouts({1, 2});
    // Loading again works the ticks out from the new list. Both layouts are loaded even though the
    // package walk stops early.
    carga.carregar();
    EXPECT_EQ(marcados(), (std::vector<bool>{true, false}));
    EXPECT_EQ(carga.layouts.size(), 2u);

    carga.inverterSelecao();
    EXPECT_EQ(marcados(), (std::vector<bool>{false, true}));
    carga.selecionarTodos();
    EXPECT_EQ(marcados(), (std::vector<bool>{true, true}));
    carga.desmarcarTodos();
    EXPECT_EQ(marcados(), (std::vector<bool>{false, false}));

    // Leaving must clear the rows stored under key 99, or they would still be there for the next
    // use of that key.
    carga.sair();
    EXPECT_EQ(Query(conexaoPrincipal(), "SELECT count(*) FROM zanto.clausula_in WHERE chave = 99")
                  .abrir()
                  .valor(0)
                  .toInt64(),
              0);
}

TEST_F(Carga, ArquivosDosPacotesEscolhidos) {
    // The package is added before carregar(), so it is loaded as the third one, at index 2, and
    // has no files.
    banco.admin("INSERT INTO zanto_pcp.pacote_grf (id_pacote_grf, descricao) VALUES (3, 'VAZIO')");
    listarLayouts({1});
    carga.carregar();
    std::string porta;
    std::vector<ArquivoGRF> arquivos;
    // Package 1 is ticked and has a file, so the missing port alone decides this result.
    EXPECT_EQ(carga.prepararArquivos(porta, arquivos), ResultadoArquivos::SemPorta);

    GravarPortaArquivo("LPT2");
    ASSERT_EQ(carga.prepararArquivos(porta, arquivos), ResultadoArquivos::Pronto);
    EXPECT_EQ(porta, "LPT2");
    // A fatal check, because the lines below index the first file.
    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_EQ(arquivos[0].nome, "LOGO.GRF");
    EXPECT_EQ(arquivos[0].pacote, "LOGOTIPOS ETIQUETA CARCAÇA");
    EXPECT_TRUE(arquivos[0].selecionado);
    EXPECT_EQ(arquivos[0].status, "");

    // Only a package without files ticked.
    carga.desmarcarTodos();
    // Index 2 is the package VAZIO inserted above. The port is still LPT2, so the result can only
    // come from the lack of files.
    carga.pacotes[2].selecionado = true;
    EXPECT_EQ(carga.prepararArquivos(porta, arquivos), ResultadoArquivos::SemArquivo);
}

TEST_F(Carga, EnviaCadaArquivoERegistraOEnvio) {
    // The station recorded in the log rows comes from this variable, which must stay set until
    // enviar has returned.
    setenv("ClientName", "ESTACAO-GRF", 1);
    const std::string porta = pasta.caminho("zebra.prn");
    std::vector<ArquivoGRF> arquivos = arquivosPara(porta);
    // With both packages ticked, LOGO.GRF comes from package 1 and the two SIF files from package
    // 2.
    ASSERT_EQ(arquivos.size(), 3u);
    std::vector<std::string> log;
    // The result is the number of files that failed, so 0 means that all three were sent.
    EXPECT_EQ(envio.enviar(porta, arquivos, log), std::optional<int>(0));
    unsetenv("ClientName");
    EXPECT_EQ(log, (std::vector<std::string>{"SUCESSO: Arquivo LOGO.GRF OK!",
                                             "SUCESSO: Arquivo SIF.GRF OK!",
                                             "SUCESSO: Arquivo SIF-CN.GRF OK!"}));
    // A file that was sent loses its tick, so a further send passes over it; this is what the last
    // step of the test relies on.
    for (const ArquivoGRF& a : arquivos) {
        EXPECT_FALSE(a.selecionado);
        EXPECT_EQ(a.status, "Enviado com sucesso!");
    }
    // Every file opens the port anew, so the file port holds the last one, unchanged.
    EXPECT_EQ(pasta.conteudo("zebra.prn"), "~DGR:SIF-CN.GRF,00016,002,0F0F0F0F0F0F0F0F");

    // The database compares the user itself, so the test need not know the login name. The date
    // changes with each run and is only checked for being present. Ordering by id gives the rows
    // in the order of sending.
    ResultSet r = Query(conexaoPrincipal(), R"(
        SELECT id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, nome_arquivo,
               usuario_impressao = session_user AS usuario_certo, estacao_trabalho,
               porta_impressao, data_impressao IS NOT NULL AS datado
          FROM zanto_pcp.arquivos_grf_impressao ORDER BY id_arquivos_grf_impressao)")
                      .abrir();
    ASSERT_EQ(r.quantidade(), 3u);
    EXPECT_EQ(r.campo("ID_ARQUIVOS_GRF").toInt64(), 1);
    EXPECT_EQ(r.campo("DESCRICAO_PACOTE").toString(), "LOGOTIPOS ETIQUETA CARCAÇA");
    EXPECT_EQ(r.campo("NOME_ARQUIVO").toString(), "LOGO.GRF");
    EXPECT_TRUE(r.campo("USUARIO_CERTO").toBool());
    EXPECT_EQ(r.campo("ESTACAO_TRABALHO").toString(), "ESTACAO-GRF");
    EXPECT_EQ(r.campo("PORTA_IMPRESSAO").toString(), porta);
    EXPECT_TRUE(r.campo("DATADO").toBool());
    // The first id is read, not assumed; only the step of one to the next row is checked.
    const long long primeiro = r.campo("ID_ARQUIVOS_GRF_IMPRESSAO").toInt64();
    r.proximo();
    EXPECT_EQ(r.campo("ID_ARQUIVOS_GRF_IMPRESSAO").toInt64(), primeiro + 1);
    EXPECT_EQ(r.campo("NOME_ARQUIVO").toString(), "SIF.GRF");

    // Nothing ticked any more.
    log.push_back("antigo");
    // With no file ticked the answer is nullopt, not 0, which would mean a send without failures.
    // The old log line must go all the same.
    EXPECT_EQ(envio.enviar(porta, arquivos, log), std::nullopt);
    EXPECT_TRUE(log.empty());
}

TEST_F(Carga, PortaGenericRecusadaParaCadaArquivo) {
    std::vector<ArquivoGRF> arquivos = arquivosPara("GENERIC");
    std::vector<std::string> log;
    // The refusal is repeated for each of the three files: each raises the port message once
    // through erroPorta, while the log gets a different text, and each counts as one failure.
    EXPECT_EQ(envio.enviar("GENERIC", arquivos, log), std::optional<int>(3));
    EXPECT_EQ(errosPorta, std::vector<std::string>(3, "Porta inválida! (GENERIC)"));
    EXPECT_EQ(log, (std::vector<std::string>{"FALHA: Operation aborted. Arquivo LOGO.GRF",
                                             "FALHA: Operation aborted. Arquivo SIF.GRF",
                                             "FALHA: Operation aborted. Arquivo SIF-CN.GRF"}));
    for (const ArquivoGRF& a : arquivos) {
        // A failed file keeps its tick, so it can be sent again without choosing it anew.
        EXPECT_TRUE(a.selecionado);
        EXPECT_EQ(a.status, "Falhou");
    }
    EXPECT_EQ(registrosLog(), 0);
}

TEST_F(Carga, PortaInacessivelFalhaCadaArquivoSemParar) {
    // The folder sem-pasta does not exist, so the port file cannot be created and each attempt to
    // open it fails.
    const std::string porta = pasta.caminho("sem-pasta/zebra.prn");
    std::vector<ArquivoGRF> arquivos = arquivosPara(porta);
    std::vector<std::string> log;
    EXPECT_EQ(envio.enviar(porta, arquivos, log), std::optional<int>(3));
    EXPECT_EQ(log, (std::vector<std::string>{"FALHA: Acesso Negado. Arquivo LOGO.GRF",
                                             "FALHA: Acesso Negado. Arquivo SIF.GRF",
                                             "FALHA: Acesso Negado. Arquivo SIF-CN.GRF"}));
    EXPECT_EQ(arquivos[1].status, "Falhou");
    EXPECT_EQ(registrosLog(), 0);
}

// A log row that cannot be written fails its file, although the file reached the printer, and
// the next file is still sent.
TEST_F(Carga, RegistroDoEnvioQueFalhaNaoParaOsOutros) {
    // The constraint refuses only the log row of LOGO.GRF, whose id is 1; the rows of the SIF
    // files still pass.
    banco.admin(
        "ALTER TABLE zanto_pcp.arquivos_grf_impressao "
        "ADD CONSTRAINT recusa_logo CHECK (id_arquivos_grf <> 1)");
    const std::string porta = pasta.caminho("zebra.prn");
    std::vector<ArquivoGRF> arquivos = arquivosPara(porta);
    std::vector<std::string> log;
    EXPECT_EQ(envio.enviar(porta, arquivos, log), std::optional<int>(1));
    // LOGO.GRF leaves two lines, the success of the sending and then the failure of its log row,
    // and the other two files one each: 2 + 1 + 1 = 4.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "SUCESSO: Arquivo LOGO.GRF OK!");
    // The middle of the line is the database's own message, so only the start and the file name at
    // the end are compared.
    EXPECT_EQ(log[1].rfind("FALHA: ", 0), 0u);
    EXPECT_NE(log[1].find(". Arquivo LOGO.GRF"), std::string::npos);
    EXPECT_EQ(log[2], "SUCESSO: Arquivo SIF.GRF OK!");
    EXPECT_EQ(arquivos[0].status, "Falhou");
    EXPECT_EQ(arquivos[1].status, "Enviado com sucesso!");
    // In PostgreSQL a failed statement blocks its transaction until a rollback, so two rows here
    // also show that the refused insert did not hold back the later ones.
    EXPECT_EQ(registrosLog(), 2);
}

}  // namespace
}  // namespace zanto::teste
