#pragma once

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "LabelsFixture.h"

extern char** environ;

namespace zanto::teste {

// A print spooler of the test's own (scripts/private-spooler.sh in a temporary folder), its raw
// queue "etiquetas" (and any text queue added) printing to one port-9100 style listener on
// 127.0.0.1 (socat appending every job to a capture file). Both processes are stopped by their
// ids when the object is destroyed.
class PrivateSpooler {
  public:
    PrivateSpooler() {
        char modelo[] = "/tmp/zanto-cups.XXXXXX";
        if (!mkdtemp(modelo)) throw std::runtime_error("mkdtemp failed");
        pasta_ = modelo;
        const int porta = portaLivre();
        socat_ = iniciar({"socat", "-u",
                          "TCP-LISTEN:" + std::to_string(porta) + ",bind=127.0.0.1,reuseaddr,fork",
                          "OPEN:" + captura() + ",creat,append"});
        dispositivo_ = "socket://127.0.0.1:" + std::to_string(porta);
        script("start", {dispositivo_});

        // This process talks to the private daemon only.
        setenv("CUPS_SERVER", soquete().c_str(), 1);
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        cupsSetServer(nullptr);
    }

    ~PrivateSpooler() {
        try {
            script("stop");
        } catch (const std::exception&) {
        }
        if (socat_ > 0) {
            kill(socat_, SIGTERM);
            waitpid(socat_, nullptr, 0);
        }
        unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }

    void tornarPadrao(const std::string& fila = "etiquetas") { script("default", {fila}); }

    // Adds a queue that runs the spooler's text filter (a text-only printer taking Windows-1252),
    // printing to the same listener.
    void criarFilaTexto(const std::string& fila) { script("text-queue", {fila, dispositivo_}); }

    // The bytes the printer has received, once they amount to at least `bytes` (or after 15 s).
    std::string recebido(std::size_t bytes) const { return esperarConteudo(captura(), bytes); }

    // Waits until no queue has a pending job.
    void esperarFila() const {
        for (int i = 0; i < 300; ++i) {
            cups_job_t* trabalhos = nullptr;
            const int n = cupsGetJobs(&trabalhos, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
            cupsFreeJobs(n, trabalhos);
            if (n <= 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    std::string soquete() const { return pasta_ + "/cups.sock"; }

  private:
    std::string captura() const { return pasta_ + "/out.prn"; }

    static int portaLivre() {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        bind(s, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        getsockname(s, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        close(s);
        return ntohs(endereco.sin_port);
    }

    static pid_t iniciar(const std::vector<std::string>& argumentos) {
        std::vector<char*> argv;
        for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + argumentos[0]);
        return pid;
    }

    void script(const std::string& comando, const std::vector<std::string>& argumentos = {}) const {
        std::string linha = std::string(ZANTO_SOURCE_DIR) + "/scripts/private-spooler.sh " +
                            comando + " '" + pasta_ + "'";
        for (const std::string& argumento : argumentos) linha += " '" + argumento + "'";
        if (std::system(linha.c_str()) != 0) throw std::runtime_error("failed: " + linha);
    }

    std::string pasta_, dispositivo_;
    pid_t socat_ = 0;
};

}  // namespace zanto::teste
