/*
 * Holds the main database connection and hands it to callers. definirParametros has to come before
 * conectar; the first connect and later reconnects both run through abrir, which sets up the
 * session and then tells the observers. Callers go through conexaoPrincipal, which first lets
 * reconectarSePerdida replace a lost connection, while falhou records a failed try so that calls
 * soon after it are refused at once. The rest picks a writable folder for the daily text logs and
 * appends to them.
 */
#include "data/GlobalLibrary.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "data/Sessao.h"
#include "system/DatabaseError.h"
#include "system/DateTime.h"
#include "system/Diagnostico.h"
#include "system/InstallationSettings.h"
#include "system/Query.h"
#include "system/SqlDialect.h"

namespace zanto {

TGlobal_Library* Global_Library = nullptr;

TGlobal_Library::TGlobal_Library() { SQLconectionThreads.close(); }

TGlobal_Library::~TGlobal_Library() {
    DBXConnection.close();
    SQLconectionThreads.close();
}

// Only stores the values. Clearing conectou_ keeps reconectarSePerdida idle until conectar
// succeeds with the new parameters.
void TGlobal_Library::definirParametros(ConnectionParams params, std::string defaultCompany) {
    params_ = std::move(params);
    defaultCompany_ = std::move(defaultCompany);
    empresaDefinida_.reset();
    definidos_ = true;
    conectou_ = false;
    falhaReconexao_.reset();
}

double TGlobal_Library::empresaSessao() const {
    return empresaDefinida_ ? *empresaDefinida_ : empresaDoTexto(defaultCompany_);
}

void TGlobal_Library::abrir(const ConnectionParams& params) {
    if (!definidos_)
        throw std::runtime_error(
            "A conexão não tem parâmetros do sistema principal: chame DBSyncXE primeiro.");
    // Has to be assigned before open, because the session set-up runs while connecting.
    DBXConnection.aoConectar = [this](Connection& c) { prepararSessao(c); };
    DBXConnection.open(params);
    // Reached only when open did not throw, so a first connect that fails is not taken for a lost
    // connection later.
    conectou_ = true;
    falhaReconexao_.reset();
    const ServidorConectado s = servidorConectado(DBXConnection);
    const auto copia = observadores_;  // an observer may stop observing while told
    for (const auto& [id, o] : copia)
        if (o.aoConectar) o.aoConectar(s.host + ":" + s.porta);
}

void TGlobal_Library::conectar() { abrir(params_); }

int TGlobal_Library::observarConexao(ObservadorConexao observador) {
    observadores_[++proximoObservador_] = std::move(observador);
    return proximoObservador_;
}

void TGlobal_Library::deixarDeObservarConexao(int id) { observadores_.erase(id); }

void TGlobal_Library::reconectarSePerdida() {
    // Inside a transaction the loss must reach the transaction's owner, which rolls back: a new
    // connection there would go on writing outside the transaction.
    if (!conectou_ || DBXConnection.emTransacao() || DBXConnection.viva()) return;
    // With the default pause, after a failure at second 0 a call at second 4 throws the stored
    // text again, while a call at second 5 makes a new try.
    if (falhaReconexao_ && relogio() < proximaTentativa_) throw SemConexao(*falhaReconexao_);
    // The shorter limit goes on a copy, so params_ keeps the host's own limit for conectar.
    ConnectionParams params = params_;
    params.limiteConexao = limiteReconexao;
    try {
        abrir(params);
    } catch (const ConexaoPerdida& erro) {
        // The new session was cut during its set-up.
        falhou(erro.detalhe());
    } catch (const std::exception& erro) {
        falhou(erro.what());
    }
}

// The failure and the pause are stored before the observers are told: one that asks for the
// connection meanwhile gets the stored error instead of starting another try.
void TGlobal_Library::falhou(const std::string& texto) {
    falhaReconexao_ = texto;
    proximaTentativa_ = relogio() + pausaReconexao;
    const auto copia = observadores_;
    for (const auto& [id, o] : copia)
        if (o.aoFalharReconexao) o.aoFalharReconexao(texto);
    throw SemConexao(texto);
}

void TGlobal_Library::prepararSessao(Connection& conexao) {
    prepararSessaoBanco(conexao, empresaSessao());
}

void TGlobal_Library::SetEmpresa(double empresa) {
    Query bloco(conexaoPrincipal(), dialeto::bloco("ZANTO.PKG_ZANTO.SET_EMPRESA", {"empresa"}));
    bloco.bind("empresa", empresa);
    bloco.abrir();
    // Only a company the database accepted is set up again on the next connection.
    empresaDefinida_ = empresa;
}

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) {
    namespace fs = std::filesystem;
    const std::string escolhida = pastaLogPDV(pastaDoExecutavel(), kPastaLogSistema);
    if (escolhida.empty()) return;
    const fs::path pasta = escolhida;

    const DateTime agora = agoraLocal();
    const std::string dia = formatarData(agora, "yymmdd");
    const fs::path arquivo = pasta / (Nome.empty() ? "Notificacoes_" + dia + ".txt"
                                                   : Nome + dia + ".txt");
    std::ofstream saida(arquivo, std::ios::app | std::ios::binary);
    if (!saida) throw std::runtime_error("Não foi possível abrir o log " + arquivo.string());
    // Messages with INICIO or FIM get no time stamp, and FIM adds a blank line after the block.
    // INICIO is tested first, so a text with both words gets no blank line.
    if (msg.find("INICIO") != std::string::npos)
        saida << msg << "\n";
    else if (msg.find("FIM") != std::string::npos)
        saida << msg << "\n\n";
    else
        saida << formatarData(agora, "dd/mm/yyyy hh:nn:ss") << " - " << msg << "\n";
    // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the
    // state tested next.
    saida.close();
    if (!saida) throw std::runtime_error("Erro de escrita no log " + arquivo.string());
}

// Ask for it again before each statement: a kept reference skips the check for a lost connection.
Connection& conexaoPrincipal() {
    if (!Global_Library)
        throw std::runtime_error("A biblioteca foi finalizada (LibExit): não há conexão.");
    Global_Library->reconectarSePerdida();
    if (!Global_Library->DBXConnection.isOpen())
        throw std::runtime_error(
            "Não há conexão com o banco de dados: chame DBSyncXE primeiro.");
    return Global_Library->DBXConnection;
}

double empresaDoTexto(const std::string& texto) {
    double numero = 0;
    return lerNumero(texto, numero) ? numero : 0.0;
}

namespace {

// A folder that exists (or can be made) and that this process can write to.
bool pastaGravavel(const std::filesystem::path& pasta) {
    std::error_code erro;
    // Returns false for a folder that already exists, so the error code is tested and not the
    // result.
    std::filesystem::create_directories(pasta, erro);
    return !erro && std::filesystem::is_directory(pasta, erro) &&
           ::access(pasta.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string pastaLogPDV(const std::string& pastaExecutavel, const std::string& pastaSistema) {
    namespace fs = std::filesystem;
    // Installed programs live under /usr, which stays read-only at run time (even for root):
    // their logs go to the system's log folder.
    const std::string exe = fs::path(pastaExecutavel).lexically_normal().string();
    // The slash in "/usr/" keeps a folder such as /usrdata from counting as installed.
    const bool instalado = exe == "/usr" || exe.rfind("/usr/", 0) == 0;
    if (!instalado) {
        const fs::path aoLado = fs::path(pastaExecutavel) / "LogPDV";
        if (pastaGravavel(aoLado)) return aoLado.string();
    }
    if (pastaGravavel(pastaSistema)) return pastaSistema;
    return {};
}

std::string pastaDoExecutavel() {
    std::error_code erro;
    const auto executavel = std::filesystem::read_symlink("/proc/self/exe", erro);
    if (erro) return "./";
    return executavel.parent_path().string() + "/";
}

}  // namespace zanto
