#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace painel {

// The panel's users: one "name:hash" line each, the hash an argon2id string of libsodium.
// Checking a password is slow on purpose, so a login that passed is remembered for a while
// (by a digest of name and password, never the password itself).
class Usuarios {
  public:
    explicit Usuarios(std::string caminho);

    // Adds the user or changes the password; the file is rewritten with mode 0600.
    void definir(const std::string& nome, const std::string& senha);
    bool verificar(const std::string& nome, const std::string& senha);
    // Reads the file (at start; checking a login reads it again when it changed since).
    void carregar();

    static bool nomeValido(const std::string& nome);

  private:
    std::string caminho_;
    std::mutex mutex_;
    std::map<std::string, std::string> hashes_;
    std::map<std::string, std::chrono::steady_clock::time_point> aceitos_;
    long long lidoEm_ = -1;  // modification time (ns) of the file as last read
};

}  // namespace painel
