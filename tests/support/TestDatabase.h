#pragma once

#include <string>

#include "system/Connection.h"

namespace zanto::teste {

// Environment that scripts/test.sh sets up: a private server, a template database loaded with
// the host schema and demo data, a login role and the role password.
struct AmbienteTeste {
    std::string host, porta, senhaAdmin, login, senhaLogin, modelo;
    static const AmbienteTeste& atual();  // throws when the variables are missing
};

// A fresh database copied from the template, dropped again at destruction.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& nome() const { return nome_; }
    // "host:port/database" as the host writes SERVER NAME.
    std::string nomeServidor() const;
    // The host's connection text for the test login.
    std::string textoConexao(const std::string& empresa = "1") const;
    ConnectionParams parametrosLogin() const;
    // Runs statements as the server's superuser on this database (fixtures only).
    void admin(const std::string& sql) const;

private:
    std::string nome_;
};

}  // namespace zanto::teste
