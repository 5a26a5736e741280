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
            // Only the pipes: a descriptor of the test (a pseudo-terminal's master) left open in
            // the tool would keep its device from ever hanging up.
            close_range(3, ~0U, 0);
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
    // Waits up to the given time for the tool to end; its exit status, or -1 while it runs.
    int esperarFim(int milissegundos) {
        for (int passado = 0; pid_ > 0 && passado <= milissegundos; passado += 20) {
            int estado = 0;
            if (waitpid(pid_, &estado, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128;
            }
            usleep(20000);
        }
        return -1;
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
