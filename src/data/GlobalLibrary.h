#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "system/Connection.h"

namespace zanto {

// The process-wide data context: owns the one connection every statement of the library runs on
// and sets up each new session (role, language settings, company).
class TGlobal_Library {
public:
    TGlobal_Library();
    ~TGlobal_Library();
    TGlobal_Library(const TGlobal_Library&) = delete;
    TGlobal_Library& operator=(const TGlobal_Library&) = delete;

    Connection DBXConnection;
    // Kept closed: nothing in the library uses a second connection.
    Connection SQLconectionThreads;

    // Values the host handed over; the connection opens with these and nothing else. The
    // session company starts again from "DEFAULT COMPANY".
    void definirParametros(ConnectionParams params, std::string defaultCompany);
    const std::string& defaultCompany() const { return defaultCompany_; }
    bool parametrosDefinidos() const { return definidos_; }
    // The company every new session is set up for: the last one SetEmpresa set, else
    // "DEFAULT COMPANY". A reconnection keeps it, so the screen, its labels and the platform go on
    // working for the company the host chose.
    double empresaSessao() const;

    // Opens (or reopens) DBXConnection; the session set-up runs on every connect.
    void conectar();
    // After the connection was lost, outside a transaction: connects again (with the session
    // set-up). A failed try throws SemConexao, and the next try waits pausaReconexao: a call
    // inside that pause fails at once with the same text instead of waiting for the server
    // again, so the screen stays responsive while the server is away.
    void reconectarSePerdida();

    // Time between two tries to reconnect, and the connect limit of each try (shorter than the
    // host's first connect: the server was reachable a moment ago, and the screen waits for it).
    std::chrono::milliseconds pausaReconexao{5000};
    std::chrono::seconds limiteReconexao{3};
    // The clock the pause is measured on (replaceable in tests).
    std::function<std::chrono::steady_clock::time_point()> relogio = [] {
        return std::chrono::steady_clock::now();
    };

    void SetEmpresa(double empresa);
    // Observers of the main connection (the screens' status lines): told "host:port" after
    // every connect, and the error when connecting again after a loss failed.
    struct ObservadorConexao {
        std::function<void(const std::string& servidor)> aoConectar;
        std::function<void(const std::string& erro)> aoFalharReconexao;
    };
    int observarConexao(ObservadorConexao observador);
    void deixarDeObservarConexao(int id);
    // Appends a line to the day's text log Nome+yymmdd.txt in the folder pastaLogPDV chooses.
    void SaveLog(const std::string& msg, const std::string& Nome);

private:
    void prepararSessao(Connection& conexao);
    void abrir(const ConnectionParams& params);
    [[noreturn]] void falhou(const std::string& texto);

    ConnectionParams params_;
    std::string defaultCompany_;
    std::optional<double> empresaDefinida_;  // set by SetEmpresa
    bool definidos_ = false;
    bool conectou_ = false;  // connected once: a closed connection since then was lost
    // The last reconnection failed: its text, and when the next try may be made.
    std::optional<std::string> falhaReconexao_;
    std::chrono::steady_clock::time_point proximaTentativa_{};
    std::map<int, ObservadorConexao> observadores_;
    int proximoObservador_ = 0;
};

// The one instance, created at load and destroyed by LibExit; null outside that span.
extern TGlobal_Library* Global_Library;

// The main connection; throws a clear error when the library is not connected.
Connection& conexaoPrincipal();

// "DEFAULT COMPANY" as a number: text that is not a number gives 0.
double empresaDoTexto(const std::string& texto);

// Path of the folder of the running executable, with a trailing "/".
std::string pastaDoExecutavel();

// The system's folder of the daily text logs (made by the package, rotated by its logrotate rule).
inline constexpr const char* kPastaLogSistema = "/var/log/zanto-checkpoint/LogPDV";
// The folder SaveLog writes to: LogPDV beside the executable when it can be written there
// (never under /usr, where installed programs live), else pastaSistema; empty when neither can
// be written.
std::string pastaLogPDV(const std::string& pastaExecutavel, const std::string& pastaSistema);

}  // namespace zanto
