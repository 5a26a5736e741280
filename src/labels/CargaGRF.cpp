/*
 * Loads the packages and layouts on offer, finds the files of the ticked packages and sends them
 * to a printer port, recording what was sent in the database. CargaGRF works first: carregar
 * depends on the layouts already listed under key 99, and prepararArquivos turns the ticks into
 * rows under key 1 and the port file into a port name. EnvioGRF then takes that port and file list
 * and updates the files' ticks and statuses in place. The key lists live in a database table, so
 * the queries see whatever was last written under each key.
 */
#include "labels/CargaGRF.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "dialogs/AbortoSilencioso.h"
#include "system/InstallationSettings.h"
#include "system/PrinterPort.h"
#include "system/Query.h"
#include "system/SqlDialect.h"
#include "system/Text.h"
#include "system/TextCodec.h"

namespace zanto {

namespace {

// The trailing blank is the eighth character. LerPortaArquivo cuts only seven and trims the rest,
// so "[PORTA] LPT1" becomes " LPT1" and then "LPT1". A change to the marker's length must be made
// in both places.
constexpr const char* kMarcadorPorta = "[PORTA] ";

// Identifiers of the rows listed under a key of the list-parameter table.
std::string listados(int chave) {
    // The subquery brings its own parentheses, so callers put it straight after IN. A key with no
    // rows gives an empty set, and the query around it then finds nothing.
    return "(SELECT c.numero FROM zanto.clausula_in c WHERE c.chave = " + std::to_string(chave) +
           ")";
}

}  // namespace

// ---- Port file ------------------------------------------------------------------------------

std::string caminhoArquivoPorta() {
    return "PORT.INI";
}

// Only the first line counts. A missing or unreadable file gives nullopt, while a file without
// text after the marker gives an empty port name; prepararArquivos stops only on the first case.
std::optional<std::string> LerPortaArquivo() {
    std::ifstream arquivo(caminhoArquivoPorta(), std::ios::binary);
    if (!arquivo) return std::nullopt;
    std::string linha;
    std::getline(arquivo, linha);
    // The file is opened in binary mode, so a line ended by CR LF still carries its CR here.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    linha = ansiParaUtf8(linha, configuracaoInstalacao().paginaCodigoAnsi);
    // The first seven characters are the marker "[PORTA]".
    return aparar(linha.size() > 7 ? std::string_view(linha).substr(7) : std::string_view());
}

void GravarPortaArquivo(const std::string& porta) {
    const std::string caminho = caminhoArquivoPorta();
    std::error_code erro;
    // The error code keeps a failed removal, such as when there is no file yet, from throwing; the
    // open below truncates whatever is left.
    std::filesystem::remove(caminho, erro);
    std::ofstream arquivo(caminho, std::ios::binary | std::ios::trunc);
    arquivo << utf8ParaAnsi(kMarcadorPorta + porta, configuracaoInstalacao().paginaCodigoAnsi);
    arquivo.close();
    // Tested after close() because buffered text may be written only then; this one test covers a
    // failed open, write or close.
    if (!arquivo) throw std::runtime_error("Não foi possível gravar o arquivo " + caminho + ".");
}

// ---- Station name ---------------------------------------------------------------------------

std::string escolherEstacaoGRF(std::optional<std::string> clientName, std::string computador) {
    // A client name is refused when blank, when it is one of two fixed names, when it has fewer
    // than four bytes or when it holds a character listed below. For example, " pc-07 " is trimmed
    // and gives "PC-07", while "PC1" is too short and the computer name is used instead.
    if (clientName) {
        const std::string nome = aparar(*clientName);
        // "ÿ" is looked for twice: as the UTF-8 sequence of this source text and as the single
        // byte 0xFF, which is how an 8-bit code page such as Windows-1252 holds it.
        const bool inutilizavel = nome.empty() || nome == "Console" || nome == "MS Sans Serif" ||
                                  nome.size() < 4 || nome.find('?') != std::string::npos ||
                                  nome.find("ÿ") != std::string::npos ||
                                  nome.find('\xFF') != std::string::npos;
        if (!inutilizavel) return maiusculas(nome);
    }
    return escolherNomeEstacao(std::nullopt, std::move(computador));
}

std::string EstacaoTrabalhoGRF() {
    const char* cliente = std::getenv("ClientName");
    // The zeroed buffer is one byte longer than the size passed to gethostname, so the name stays
    // terminated even if it is cut short. A failed call gives an empty computer name.
    char computador[HOST_NAME_MAX + 1] = {};
    if (gethostname(computador, sizeof computador - 1) != 0) computador[0] = '\0';
    return escolherEstacaoGRF(cliente ? std::optional<std::string>(cliente) : std::nullopt,
                              computador);
}

// ---- Packages -------------------------------------------------------------------------------

void marcarPacotesVinculados(std::vector<PacoteGRF>& pacotes,
                             const std::vector<Value>& vinculados) {
    std::size_t atual = 0;
    for (PacoteGRF& pacote : pacotes) {
        if (atual < vinculados.size() && pacote.id.toString() == vinculados[atual].toString()) {
            pacote.selecionado = true;
            ++atual;
        }
    }
}

// Both lists are emptied before the first query, so a reload drops the user's ticks, and a query
// that throws leaves the lists empty or partly filled instead of stale.
void CargaGRF::carregar() {
    pacotes.clear();
    layouts.clear();
    // The order by id is needed by marcarPacotesVinculados, which walks this list alongside the
    // linked ids. The SELECIONADO column isn't read; each package starts unticked.
    ResultSet p = Query(conexaoPrincipal(),
                        "SELECT 0 SELECIONADO, P.* FROM zanto_pcp.pacote_grf P "
                        "ORDER BY P.ID_PACOTE_GRF")
                      .abrir();
    for (; !p.eof(); p.proximo())
        pacotes.push_back({false, p.campo("ID_PACOTE_GRF"), p.campo("DESCRICAO").toString()});

    ResultSet l = Query(conexaoPrincipal(),
                        "SELECT LE.ID_LAYOUT_EXP, LE.DESCRICAO "
                        "FROM zanto_ven.layout_exp LE "
                        "WHERE LE.ID_LAYOUT_EXP IN " +
                            listados(kChaveLayoutsGRF) + " ORDER BY LE.ID_LAYOUT_EXP")
                      .abrir();
    for (; !l.eof(); l.proximo())
        layouts.push_back({l.campo("ID_LAYOUT_EXP"), l.campo("DESCRICAO").toString()});

    ResultSet v = Query(conexaoPrincipal(),
                        "SELECT EXG.ID_PACOTE_GRF "
                        "FROM zanto_ven.layout_exp_grf EXG "
                        "WHERE EXG.ID_LAYOUT_EXP IN " +
                            listados(kChaveLayoutsGRF) + " ORDER BY EXG.ID_PACOTE_GRF")
                      .abrir();
    std::vector<Value> vinculados;
    for (; !v.eof(); v.proximo()) vinculados.push_back(v.campo("ID_PACOTE_GRF"));
    marcarPacotesVinculados(pacotes, vinculados);
}

void CargaGRF::selecionarTodos() {
    for (PacoteGRF& p : pacotes) p.selecionado = true;
}

void CargaGRF::desmarcarTodos() {
    for (PacoteGRF& p : pacotes) p.selecionado = false;
}

void CargaGRF::inverterSelecao() {
    for (PacoteGRF& p : pacotes) p.selecionado = !p.selecionado;
}

// Key 1 is emptied before anything else, so packages from an earlier call can't join this one,
// even when the call ends early. With SemPorta, both output arguments keep their old contents.
// With no package ticked the key stays empty, the query finds no files and the result is
// SemArquivo.
ResultadoArquivos CargaGRF::prepararArquivos(std::string& porta,
                                             std::vector<ArquivoGRF>& arquivos) {
    LimparListaParametro(kChavePacotesGRF);
    const std::optional<std::string> lida = LerPortaArquivo();
    if (!lida) return ResultadoArquivos::SemPorta;
    porta = *lida;
    for (const PacoteGRF& p : pacotes)
        if (p.selecionado) InserirListaParametro(kChavePacotesGRF, Value(p.id.toDouble()));

    ResultSet r =
        Query(conexaoPrincipal(),
              "SELECT 1 SELECIONADO, G.ID_ARQUIVOS_GRF, g.nome_arquivo, "
              "lpad(' ', 254) status, P.DESCRICAO DESCRICAO_PACOTE "
              "FROM zanto_pcp.arquivos_grf G "
              "JOIN zanto_pcp.pacote_grf P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF "
              "WHERE P.ID_PACOTE_GRF IN " +
                  listados(kChavePacotesGRF) + " ORDER BY P.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF")
            .abrir();
    arquivos.clear();
    // The query pads the status with 254 blanks; trimming removes them, so each file starts with
    // an empty status.
    for (; !r.eof(); r.proximo())
        arquivos.push_back({true, r.campo("ID_ARQUIVOS_GRF"), r.campo("NOME_ARQUIVO").toString(),
                            r.campo("DESCRICAO_PACOTE").toString(),
                            aparar(r.campo("STATUS").toString())});
    return arquivos.empty() ? ResultadoArquivos::SemArquivo : ResultadoArquivos::Pronto;
}

void CargaGRF::sair() {
    LimparListaParametro(kChaveLayoutsGRF);
}

// ---- Sending --------------------------------------------------------------------------------

std::optional<int> EnvioGRF::enviar(const std::string& porta, std::vector<ArquivoGRF>& arquivos,
                                    std::vector<std::string>& log) {
    log.clear();
    bool algum = false;
    // Separates "nothing ticked", reported as nullopt, from a run in which no file failed,
    // reported as 0. The log has been cleared in either case.
    for (const ArquivoGRF& a : arquivos) algum = algum || a.selecionado;
    if (!algum) return std::nullopt;
    const std::string estacao = EstacaoTrabalhoGRF();
    int falhas = 0;
    // The tick is tested first, so an unticked file is neither sent nor counted. With three files,
    // the second unticked and the third failing, the result is 1.
    for (ArquivoGRF& arquivo : arquivos)
        if (arquivo.selecionado && !enviarArquivo(porta, arquivo, log, estacao)) ++falhas;
    return falhas;
}

bool EnvioGRF::enviarArquivo(const std::string& porta, ArquivoGRF& arquivo,
                             std::vector<std::string>& log, const std::string& estacao) {
    try {
        if (porta == "GENERIC") {
            // The callback is optional; calling an empty std::function would throw
            // std::bad_function_call in place of the intended exception.
            if (erroPorta) erroPorta("Porta inválida! (" + porta + ")");
            throw AbortoSilencioso();
        }
        std::unique_ptr<SaidaImpressora> saida;
        // The inner try singles out a port that can't be opened, which gets its own log text.
        // Other exceptions from these calls go to the outer handler, which logs their message.
        try {
            // "PRN" is the default printer here too. The files are printer commands: the
            // spooler passes them on untouched.
            saida = abrirSaidaImpressora(selecionarDestinoImpressora(porta, true),
                                         TipoTrabalhoImpressao::Bruto, arquivo.nome);
        } catch (const ErroPortaImpressora&) {
            log.push_back("FALHA: Acesso Negado. Arquivo " + arquivo.nome);
            arquivo.status = kStatusFalhou;
            return false;
        }
        Query q(conexaoPrincipal(),
                "SELECT ARQUIVO FROM zanto_pcp.arquivos_grf "
                "WHERE ID_ARQUIVOS_GRF = :ID_ARQUIVOS_GRF");
        q.bind("ID_ARQUIVOS_GRF", arquivo.id);
        ResultSet conteudo = q.abrir();
        if (!conteudo.vazio()) saida->escrever(conteudo.valor(0).toString());
        // Closed before success is logged, so an exception while finishing the job reaches the
        // handler below and the file stays ticked for another attempt.
        saida->fechar();
        log.push_back("SUCESSO: Arquivo " + arquivo.nome + " OK!");
        // Unticked before the log row is inserted: by now the data has gone to the printer. If the
        // insert throws, the file counts as failed and its status says so, yet it stays unticked
        // and the next enviar doesn't print it again.
        arquivo.selecionado = false;
        arquivo.status = kStatusEnviado;

        // The row's key comes from a sequence and the user from the database session; the file,
        // station and port are bound from here. The package and file names are stored as text
        // beside the id.
        Query registro(conexaoPrincipal(),
                       "INSERT INTO zanto_pcp.arquivos_grf_impressao "
                       "(id_arquivos_grf_impressao, id_arquivos_grf, descricao_pacote, "
                       "nome_arquivo, data_impressao, usuario_impressao, estacao_trabalho, "
                       "porta_impressao) VALUES (" +
                           dialeto::proximoValor("zanto_pcp.sq_arquivos_grf_impressao") +
                           ", :id_arquivos_grf, :descricao_pacote, :nome_arquivo, " +
                           dialeto::kDataHoraServidor +
                           ", trim(session_user), :estacao_trabalho, :porta_impressao)");
        registro.bind("id_arquivos_grf", Value(arquivo.id.toDouble()))
            .bind("descricao_pacote", Value(arquivo.pacote))
            .bind("nome_arquivo", Value(arquivo.nome))
            .bind("estacao_trabalho", Value(estacao))
            .bind("porta_impressao", Value(porta));
        registro.executar();
        return true;
    } catch (const std::exception& erro) {
        log.push_back(std::string("FALHA: ") + erro.what() + ". Arquivo " + arquivo.nome);
        arquivo.status = kStatusFalhou;
        return false;
    }
}

}  // namespace zanto
