#include "Usuarios.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace painel {

namespace {

constexpr auto kLembrarLogin = std::chrono::minutes(5);

std::string digestoLogin(const std::string& nome, const std::string& senha) {
    unsigned char d[crypto_generichash_BYTES];
    const std::string texto = nome + '\0' + senha;
    crypto_generichash(d, sizeof d, reinterpret_cast<const unsigned char*>(texto.data()),
                       texto.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(d), sizeof d);
}

long long modificadoEm(const std::string& caminho) {
    struct stat st {};
    if (stat(caminho.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

Usuarios::Usuarios(std::string caminho) : caminho_(std::move(caminho)) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium não iniciou");
}

bool Usuarios::nomeValido(const std::string& nome) {
    if (nome.empty() || nome.size() > 64) return false;
    for (char c : nome)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

void Usuarios::carregar() {
    const long long modificado = modificadoEm(caminho_);
    std::map<std::string, std::string> lidos;
    std::ifstream arquivo(caminho_);
    std::string linha;
    while (std::getline(arquivo, linha)) {
        const auto doisPontos = linha.find(':');
        if (doisPontos == std::string::npos) continue;
        lidos[linha.substr(0, doisPontos)] = linha.substr(doisPontos + 1);
    }
    std::lock_guard trava(mutex_);
    hashes_ = std::move(lidos);
    aceitos_.clear();
    lidoEm_ = modificado;
}

void Usuarios::definir(const std::string& nome, const std::string& senha) {
    if (!nomeValido(nome))
        throw std::runtime_error("nome de usuário inválido (letras, dígitos, '.', '_', '-')");
    if (senha.empty()) throw std::runtime_error("senha vazia");
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(hash, senha.data(), senha.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("memória insuficiente para o hash da senha");
    carregar();
    std::lock_guard trava(mutex_);
    hashes_[nome] = hash;
    const std::string temporario = caminho_ + ".novo";
    {
        const mode_t antes = umask(077);
        std::ofstream saida(temporario, std::ios::trunc);
        umask(antes);
        for (const auto& [n, h] : hashes_) saida << n << ':' << h << '\n';
        if (!saida.flush()) throw std::runtime_error("não foi possível gravar " + temporario);
    }
    chmod(temporario.c_str(), 0600);
    if (std::rename(temporario.c_str(), caminho_.c_str()) != 0)
        throw std::runtime_error("não foi possível gravar " + caminho_);
    aceitos_.clear();
}

bool Usuarios::verificar(const std::string& nome, const std::string& senha) {
    bool mudou = false;
    {
        std::lock_guard trava(mutex_);
        mudou = modificadoEm(caminho_) != lidoEm_;
    }
    if (mudou) carregar();  // a user added or changed, or a password changed, while running
    const std::string digesto = digestoLogin(nome, senha);
    std::string hash;
    {
        std::lock_guard trava(mutex_);
        const auto aceito = aceitos_.find(digesto);
        if (aceito != aceitos_.end() && std::chrono::steady_clock::now() < aceito->second)
            return true;
        const auto h = hashes_.find(nome);
        if (h == hashes_.end()) return false;
        hash = h->second;
    }
    if (crypto_pwhash_str_verify(hash.c_str(), senha.data(), senha.size()) != 0) return false;
    std::lock_guard trava(mutex_);
    aceitos_[digesto] = std::chrono::steady_clock::now() + kLembrarLogin;
    return true;
}

}  // namespace painel
