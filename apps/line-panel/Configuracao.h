#pragma once

#include <string>

namespace painel {

// The panel's settings file: "key = value" lines, '#' starts a comment.
struct Configuracao {
    std::string endereco = "0.0.0.0";
    int porta = 8443;  // 0: a free port, printed at start
    std::string certificado;  // PEM; with the key empty, one is made at first start
    std::string chave;
    std::string usuarios;     // file of users and their password hashes
    // The database, with the panel's read-only role.
    std::string bancoHost, bancoPorta, bancoNome, bancoUsuario, bancoSenha;
    int sondagemMs = 250;  // how often the reader looks for new station events

    // Reads the file; relative paths in it are taken from the file's folder. Throws with the
    // line on an unknown key or a bad value.
    static Configuracao ler(const std::string& caminho);
};

}  // namespace painel
