#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/Connection.h"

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

    // Values the host handed over; the connection opens with these and nothing else.
    void definirParametros(ConnectionParams params, std::string defaultCompany);
    const std::string& defaultCompany() const { return defaultCompany_; }
    bool parametrosDefinidos() const { return definidos_; }

    // Opens (or reopens) DBXConnection; the session set-up runs on every connect.
    void conectar();
    // After the connection was lost, outside a transaction: connects again (with the session
    // set-up); a failure throws ConexaoPerdida and the next call tries again.
    void reconectarSePerdida();

    void SetEmpresa(double empresa);
    // Observers of the main connection (the screens' status lines): told "host:port" after
    // every connect, and the error when connecting again after a loss failed.
    struct ObservadorConexao {
        std::function<void(const std::string& servidor)> aoConectar;
        std::function<void(const std::string& erro)> aoFalharReconexao;
    };
    int observarConexao(ObservadorConexao observador);
    void deixarDeObservarConexao(int id);
    void SaveLog(const std::string& msg, const std::string& Nome);

private:
    void prepararSessao(Connection& conexao);

    ConnectionParams params_;
    std::string defaultCompany_;
    bool definidos_ = false;
    bool conectou_ = false;
    std::map<int, ObservadorConexao> observadores_;
    int proximoObservador_ = 0;  // connected once: a closed connection since then was lost
};

// The one instance, created at load and destroyed by LibExit; null outside that span.
extern TGlobal_Library* Global_Library;

// The main connection; throws a clear error when the library is not connected.
Connection& conexaoPrincipal();

// "DEFAULT COMPANY" as a number: text that is not a number gives 0.
double empresaDoTexto(const std::string& texto);

// Path of the folder of the running executable, with a trailing "/".
std::string pastaDoExecutavel();

}  // namespace zanto
