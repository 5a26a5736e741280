#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zanto::teste {

// One of the project's tools from the bin folder beside the tests' build, run with pipes on its
// standard input and output; stopped by its id whatever happens in the test.
class ProgramaFerramenta {
  public:
    static std::string caminho(const std::string& nome) {
        std::error_code erro;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", erro);
        return (exe.parent_path().parent_path() / "bin" / nome).string();
    }

    ProgramaFerramenta(const std::string& nome, const std::vector<std::string>& argumentos) {
        int entrada[2], saida[2];
        if (pipe(entrada) != 0 || pipe(saida) != 0) return;
        const std::string programa = caminho(nome);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(entrada[0], STDIN_FILENO);
            dup2(saida[1], STDOUT_FILENO);
            ::close(entrada[1]);
            ::close(saida[0]);
            std::vector<char*> argv{const_cast<char*>(programa.c_str())};
            for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(programa.c_str(), argv.data());
            _exit(127);
        }
        ::close(entrada[0]);
        ::close(saida[1]);
        escrita_ = entrada[1];
        leitura_ = saida[0];
    }
    ~ProgramaFerramenta() {
        if (escrita_ >= 0) ::close(escrita_);
        if (leitura_ >= 0) ::close(leitura_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProgramaFerramenta(const ProgramaFerramenta&) = delete;
    ProgramaFerramenta& operator=(const ProgramaFerramenta&) = delete;

    // The next line the tool prints, without its line end.
    std::string linha() {
        std::string texto;
        char c;
        while (::read(leitura_, &c, 1) == 1 && c != '\n') texto.push_back(c);
        return texto;
    }
    bool escrever(const std::string& texto) {
        return ::write(escrita_, texto.data(), texto.size()) == static_cast<ssize_t>(texto.size());
    }

  private:
    pid_t pid_ = -1;
    int escrita_ = -1;
    int leitura_ = -1;
};

}  // namespace zanto::teste
