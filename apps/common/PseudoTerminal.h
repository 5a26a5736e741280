#pragma once

#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zanto::ferramentas {

// A pseudo-terminal pair for a tool that stands in for a device: `mestre` is the tool's side,
// `escravo` the station's side, set raw so that no byte is translated or echoed. When `link` is
// given it becomes a symbolic link to the station's side (an old link is replaced; any other file
// is refused). Returns the station's device path, or "" with the reason in `erro`.
inline std::string abrirPseudoTerminal(const std::string& link, int& mestre, int& escravo,
                                       std::string& erro) {
    char nome[256] = {};
    if (openpty(&mestre, &escravo, nome, nullptr, nullptr) != 0) {
        erro = std::string("openpty: ") + std::strerror(errno);
        return {};
    }
    termios t{};
    if (tcgetattr(escravo, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(escravo, TCSANOW, &t);
    }
    if (link.empty()) return nome;
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            erro = link + " exists and is no link";
            return {};
        }
        ::unlink(link.c_str());
    }
    if (symlink(nome, link.c_str()) != 0) {
        erro = link + ": " + std::strerror(errno);
        return {};
    }
    return nome;
}

}  // namespace zanto::ferramentas
