#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "system/InstallationSettings.h"
#include "system/JsonTexto.h"
#include "support/TestDatabase.h"

namespace zanto::teste {

// The platform login the tests configure; the password holds a blank and a quote so that its
// escaping is exercised on the way.
inline constexpr const char* kEmailPlataforma = "demo@frigo.example";
inline constexpr const char* kSenhaPlataforma = "s3nh@ \"forte\"";
inline constexpr const char* kCnpjEmpresa1 = "12345678000190";

// A private temporary folder, removed with everything in it.
class PastaTemporaria {
  public:
    PastaTemporaria() {
        char modelo[] = "/tmp/zanto-platform-XXXXXX";
        if (!mkdtemp(modelo)) throw std::runtime_error("mkdtemp failed");
        caminho_ = modelo;
    }
    ~PastaTemporaria() {
        std::error_code erro;
        std::filesystem::remove_all(caminho_, erro);
    }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;
    const std::string& caminho() const { return caminho_; }

  private:
    std::string caminho_;
};

// The platform stand-in (bin/zanto-platform-sim beside the tests' build) on 127.0.0.1 with a free
// port, recording into a private folder; stopped by this object whatever happens in the test.
class PlataformaSimulada {
  public:
    static std::string programa() {
        std::error_code erro;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
        return (exe.parent_path().parent_path() / "bin" / "zanto-platform-sim").string();
    }

    explicit PlataformaSimulada(std::vector<std::string> argumentos = {}) {
        registro_ = pasta_.caminho() + "/requests.jsonl";
        std::vector<std::string> todos{programa(),    "--email",  kEmailPlataforma, "--cnpj",
                                       kCnpjEmpresa1, "--record", registro_};
        todos.insert(todos.end(), argumentos.begin(), argumentos.end());
        int saida[2];
        if (pipe(saida) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(saida[1], STDOUT_FILENO);
            ::close(saida[0]);
            setenv("ZANTO_PLATFORM_PASSWORD", kSenhaPlataforma, 1);
            std::vector<char*> argv;
            for (auto& a : todos) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        ::close(saida[1]);
        char c;
        while (::read(saida[0], &c, 1) == 1 && c != '\n') url_.push_back(c);
        ::close(saida[0]);
        if (url_.empty()) {
            parar();
            throw std::runtime_error("the platform stand-in did not start: " + programa());
        }
    }
    ~PlataformaSimulada() { parar(); }
    PlataformaSimulada(const PlataformaSimulada&) = delete;
    PlataformaSimulada& operator=(const PlataformaSimulada&) = delete;

    const std::string& url() const { return url_; }
    const std::string& arquivoRegistro() const { return registro_; }

    // The requests recorded so far, one parsed JSON line each.
    std::vector<json::LeituraJson> registros() const {
        std::vector<json::LeituraJson> linhas;
        std::ifstream entrada(registro_);
        std::string linha;
        while (std::getline(entrada, linha)) linhas.push_back(json::LeituraJson::ler(linha));
        return linhas;
    }

  private:
    void parar() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    PastaTemporaria pasta_;
    std::string registro_;
    std::string url_;
    pid_t pid_ = -1;
};

// A self-signed certificate and key for 127.0.0.1 (or the given subject alternative name),
// made with the openssl tool.
inline void criarCertificado(const std::string& pasta, const std::string& nomeAlternativo) {
    const std::string comando =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=zanto-test -addext subjectAltName=" +
        nomeAlternativo + " -keyout " + pasta + "/key.pem -out " + pasta +
        "/cert.pem >/dev/null 2>&1";
    if (std::system(comando.c_str()) != 0) throw std::runtime_error("openssl req failed");
}

// An environment variable set for the life of this object, then restored; the installation
// settings are read again both times.
class VariavelAmbiente {
  public:
    VariavelAmbiente(const char* nome, const std::string& valor) : nome_(nome) {
        if (const char* antigo = std::getenv(nome)) antigo_ = antigo, existia_ = true;
        setenv(nome, valor.c_str(), 1);
        recarregarConfiguracaoInstalacao();
    }
    ~VariavelAmbiente() {
        if (existia_)
            setenv(nome_, antigo_.c_str(), 1);
        else
            unsetenv(nome_);
        recarregarConfiguracaoInstalacao();
    }
    VariavelAmbiente(const VariavelAmbiente&) = delete;
    VariavelAmbiente& operator=(const VariavelAmbiente&) = delete;

  private:
    const char* nome_;
    std::string antigo_;
    bool existia_ = false;
};

inline int portaDaUrl(const std::string& url) {
    return std::stoi(url.substr(url.rfind(':') + 1));
}

// The local ports of this machine's established TCP connections to 127.0.0.1:porta.
inline std::set<int> conexoesAbertas(int porta) {
    char servidor[32];
    std::snprintf(servidor, sizeof servidor, "0100007F:%04X", porta);
    std::set<int> portas;
    std::ifstream tabela("/proc/net/tcp");
    std::string linha;
    std::getline(tabela, linha);  // titles
    while (std::getline(tabela, linha)) {
        std::istringstream campos(linha);
        std::string indice, local, remoto, estado;
        campos >> indice >> local >> remoto >> estado;
        if (estado != "01" || remoto != servidor) continue;
        portas.insert(std::stoi(local.substr(local.find(':') + 1), nullptr, 16));
    }
    return portas;
}

// The one connection opened ahead to the server, once it is up; -1 when none is after 10 s.
inline int conexaoAquecida(int porta) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < fim) {
        const auto portas = conexoesAbertas(porta);
        if (portas.size() == 1) return *portas.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The platform's configuration rows: API 7 named "ECOTRACE" at the given address with the test
// login, and its resources (name -> endpoint).
inline void configurarPlataforma(const TestDatabase& banco, const std::string& url,
                                 const std::vector<std::pair<std::string, std::string>>& recursos) {
    auto literal = [](const std::string& texto) {
        std::string saida = "'";
        for (char c : texto) saida += c == '\'' ? std::string("''") : std::string(1, c);
        return saida + "'";
    };
    std::string sql =
        "INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url) "
        "VALUES (7, 'ECOTRACE', " +
        literal(kEmailPlataforma) + ", " + literal(kSenhaPlataforma) + ", " + literal(url) + ");";
    int id = 70;
    for (const auto& [nome, endpoint] : recursos)
        sql +=
            "INSERT INTO zanto_mat.integracao_recurso (id_integracao_recurso, "
            "id_integracao_api, nome_recurso, stored_procedure) VALUES (" +
            std::to_string(id++) + ", 7, " + literal(nome) + ", " + literal(endpoint) + ");";
    banco.admin(sql);
}

}  // namespace zanto::teste
