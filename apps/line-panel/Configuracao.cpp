#include "Configuracao.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace painel {

namespace {

std::string aparar(const std::string& s) {
    const auto inicio = s.find_first_not_of(" \t\r");
    if (inicio == std::string::npos) return {};
    const auto fim = s.find_last_not_of(" \t\r");
    return s.substr(inicio, fim - inicio + 1);
}

int inteiro(const std::string& valor, int minimo, int maximo, const std::string& onde) {
    std::size_t usados = 0;
    int n = 0;
    try {
        n = std::stoi(valor, &usados);
    } catch (const std::exception&) {
        usados = 0;
    }
    if (usados != valor.size() || n < minimo || n > maximo)
        throw std::runtime_error(onde + ": número inválido: " + valor);
    return n;
}

}  // namespace

Configuracao Configuracao::ler(const std::string& caminho) {
    std::ifstream arquivo(caminho);
    if (!arquivo) throw std::runtime_error("não foi possível ler " + caminho);
    const std::filesystem::path pasta = std::filesystem::absolute(caminho).parent_path();
    auto relativo = [&](const std::string& valor) {
        if (valor.empty()) return valor;
        const std::filesystem::path p(valor);
        return (p.is_absolute() ? p : pasta / p).string();
    };
    Configuracao c;
    std::string linha;
    int numero = 0;
    while (std::getline(arquivo, linha)) {
        ++numero;
        linha = aparar(linha);
        if (linha.empty() || linha[0] == '#') continue;
        const auto igual = linha.find('=');
        const std::string onde = caminho + ":" + std::to_string(numero);
        if (igual == std::string::npos) throw std::runtime_error(onde + ": falta '='");
        const std::string chave = aparar(linha.substr(0, igual));
        const std::string valor = aparar(linha.substr(igual + 1));
        if (chave == "listen_address") c.endereco = valor;
        else if (chave == "listen_port") c.porta = inteiro(valor, 0, 65535, onde);  // 0: any free port
        else if (chave == "tls_certificate") c.certificado = relativo(valor);
        else if (chave == "tls_key") c.chave = relativo(valor);
        else if (chave == "users_file") c.usuarios = relativo(valor);
        else if (chave == "db_host") c.bancoHost = valor;
        else if (chave == "db_port") c.bancoPorta = valor;
        else if (chave == "db_name") c.bancoNome = valor;
        else if (chave == "db_user") c.bancoUsuario = valor;
        else if (chave == "db_password") c.bancoSenha = valor;
        else if (chave == "poll_ms") c.sondagemMs = inteiro(valor, 20, 10000, onde);
        else throw std::runtime_error(onde + ": chave desconhecida: " + chave);
    }
    if (c.usuarios.empty()) c.usuarios = (pasta / "users").string();
    return c;
}

}  // namespace painel
