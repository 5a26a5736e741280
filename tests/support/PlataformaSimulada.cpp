#include "support/PlataformaSimulada.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zanto::teste {

namespace {

// Reads the stand-in's first output line (its base URL), waiting at most a few seconds.
std::string primeiraLinha(int descritor) {
    std::string linha;
    char c = 0;
    // Reading byte by byte takes nothing beyond the line end. The 5 s limit starts anew for each
    // byte, and 200 characters without a line end count as wrong output.
    while (linha.size() < 200) {
        pollfd p{descritor, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) throw std::runtime_error("platform stand-in did not start");
        if (read(descritor, &c, 1) != 1) throw std::runtime_error("platform stand-in ended");
        if (c == '\n') return linha;
        linha += c;
    }
    throw std::runtime_error("platform stand-in: unexpected output");
}

}  // namespace

PlataformaSimulada::PlataformaSimulada(Opcoes opcoes) {
    char modelo[] = "/tmp/zanto-plataforma.XXXXXX";
    if (!mkdtemp(modelo)) throw std::runtime_error("mkdtemp failed");
    pasta_ = modelo;
    registro_ = pasta_ + "/pedidos.jsonl";
    const std::string senha = pasta_ + "/senha";
    // The temporary stream closes at the end of this statement, so the password is in the file
    // before the child starts.
    std::ofstream(senha) << kSenha;

    std::vector<std::string> args = {ZANTO_PLATFORM_SIM, "--email", kEmail, "--password-file",
                                     senha,              "--port",  "0",    "--record",
                                     registro_,          "--fault", opcoes.falha};
    // A count of 0 is still passed on; only a negative one leaves the option out.
    if (opcoes.quantidadeFalhas >= 0)
        args.insert(args.end(), {"--fault-count", std::to_string(opcoes.quantidadeFalhas)});
    if (!opcoes.caminhoFalha.empty()) args.insert(args.end(), {"--fault-path", opcoes.caminhoFalha});
    if (opcoes.atrasoMs > 0) args.insert(args.end(), {"--delay", std::to_string(opcoes.atrasoMs)});

    int canal[2];
    if (pipe(canal) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(canal[1], STDOUT_FILENO);
        close(canal[0]);
        close(canal[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the exit handlers inherited from the test
        // process.
        _exit(127);
    }
    // With this write end still open here, read would not see the end of the pipe if the child
    // died early.
    close(canal[1]);
    try {
        url_ = primeiraLinha(canal[0]);
    } catch (...) {
        close(canal[0]);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(pasta_);
        throw;
    }
    close(canal[0]);
}

PlataformaSimulada::~PlataformaSimulada() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // A stand-in holding a stalled request stops within its polling interval; force it
        // after a second.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                // Marks the child as collected: the forced stop below is skipped, and an id the
                // system may reuse gets no further signal.
                pid_ = -1;
                break;
            }
            usleep(10000);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::error_code erro;
    std::filesystem::remove_all(pasta_, erro);
}

std::vector<json::LeituraJson> PlataformaSimulada::pedidos() const {
    std::vector<json::LeituraJson> lidos;
    // Opened anew on each call, so later requests show up; a file that cannot be opened gives an
    // empty list.
    std::ifstream arquivo(registro_);
    for (std::string linha; std::getline(arquivo, linha);)
        if (!linha.empty()) lidos.push_back(json::LeituraJson::ler(linha));
    return lidos;
}

std::vector<json::LeituraJson> PlataformaSimulada::pedidosDeRecurso() const {
    std::vector<json::LeituraJson> recursos;
    for (auto& p : pedidos()) {
        const std::string caminho = p.membro("path");
        if (caminho != "/Ecotrace/Autenticacao" && caminho != "/auth/get-token")
            recursos.push_back(p);
    }
    return recursos;
}

}  // namespace zanto::teste
