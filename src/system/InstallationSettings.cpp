/*
 * Builds the settings of one installation by laying environment variables over an INI file, and
 * keeps one copy for the process. lerConfiguracaoInstalacao starts from the defaults, has
 * lerArquivo split the file into section, key and value for aplicarChave, then applies the
 * variables, so the later source replaces the earlier one. Steps that depend on the final values,
 * such as checking the database certificate file, come after the override they depend on. The kept
 * copy is read on first use and replaced as a whole by a reload.
 */
#include "system/InstallationSettings.h"
#include "system/Text.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace zanto {

namespace {

constexpr const char* kArquivoPadrao = "/etc/zanto-checkpoint/checkpoint.ini";

// A variable that is set but empty counts as unset, so it cannot blank a value that came from the
// file.
const char* ambiente(const char* nome) {
    const char* valor = std::getenv(nome);
    return (valor && *valor) ? valor : nullptr;
}

// "COM1=/dev/ttyUSB0;COM2=/dev/ttyUSB1"
void lerMapa(const std::string& texto, std::map<std::string, std::string>& mapa,
             const char* variavel) {
    // With the text above, the first item ends at the ";" at 17 and the next starts at 18; the
    // second ends at the text's length, 35, and 36 stops the loop. Empty items, as after a
    // trailing ";", are skipped.
    std::size_t inicio = 0;
    while (inicio <= texto.size()) {
        const std::size_t fim = std::min(texto.find(';', inicio), texto.size());
        const std::string item = aparar(texto.substr(inicio, fim - inicio));
        if (!item.empty()) {
            const auto igual = item.find('=');
            if (igual == std::string::npos || igual == 0)
                throw std::runtime_error(std::string("Configuração inválida em ") + variavel +
                                         ": \"" + item + "\" (esperado NOME=dispositivo)");
            // Entries are added to what the file gave: the same name replaces its device, other
            // names stay.
            mapa[maiusculas(aparar(item.substr(0, igual)))] = aparar(item.substr(igual + 1));
        }
        inicio = fim + 1;
    }
}

// The section arrives lower-cased from lerArquivo, but the key is compared as written, so
// "CA_File" counts as unknown. A repeated key keeps its last value.
void aplicarChave(InstallationSettings& s, const std::string& secao, const std::string& chave,
                  const std::string& valor) {
    if (secao == "database" && chave == "role_password")
        s.senhaPapel = valor;
    else if (secao == "database" && chave == "ca_file")
        s.certificadosBanco = valor;
    else if (secao == "database" && chave == "role_password_file")
        s.arquivoSenhaPapel = valor;
    else if (secao == "sound" && chave == "notice_file")
        s.arquivoSom = valor;
    else if (secao == "paths" && chave == "work_folder")
        s.pastaTrabalho = valor;
    else if (secao == "text" && chave == "ansi_codepage")
        s.paginaCodigoAnsi = valor;
    else if (secao == "platform" && chave == "ca_file")
        s.certificadosConfiaveis = valor;
    else if (secao == "serial")
        s.portasSeriais[maiusculas(chave)] = valor;
    else if (secao == "printers")
        s.portasImpressoras[maiusculas(chave)] = valor;
    else if (secao.rfind("database.", 0) == 0 && secao.size() > 9) {
        // 9 is the length of "database.", so [database.erp] fills the profile "ERP". The first key
        // creates the profile and later keys complete the same one.
        PerfilBanco& perfil = s.bancosNomeados[maiusculas(secao.substr(9))];
        if (chave == "server") perfil.servidor = valor;
        else if (chave == "user") perfil.usuario = valor;
        else if (chave == "password") perfil.senha = valor;
    }
    // Unknown keys are left for newer versions of the library.
}

// Fills s as it goes, so after an exception s may hold part of the file; the caller lets the
// exception pass and s is dropped with it.
void lerArquivo(const std::string& caminho, InstallationSettings& s) {
    std::ifstream arquivo(caminho);
    if (!arquivo)
        throw ArquivoIlegivel("Não foi possível ler o arquivo de configuração " + caminho + ": " +
                                  std::strerror(errno),
                              caminho);
    std::string linha, secao;
    int numero = 0;
    while (std::getline(arquivo, linha)) {
        ++numero;
        linha = aparar(linha);
        // Comments take a whole line: a ";" or "#" after a value stays part of the value.
        if (linha.empty() || linha[0] == '#' || linha[0] == ';') continue;
        if (linha.front() == '[') {
            if (linha.back() != ']')
                throw std::runtime_error("Configuração inválida em " + caminho + ", linha " +
                                         std::to_string(numero) + ": seção sem \"]\"");
            secao = aparar(linha.substr(1, linha.size() - 2));
            // tolower is undefined for negative values other than EOF, which a plain char can hold
            // for non-ASCII bytes; hence the cast.
            for (char& c : secao) c = char(std::tolower(static_cast<unsigned char>(c)));
            continue;
        }
        // Only the first "=" splits, so a value such as a password may contain others. Nothing
        // after it gives an empty value.
        const auto igual = linha.find('=');
        if (igual == std::string::npos || igual == 0)
            throw std::runtime_error("Configuração inválida em " + caminho + ", linha " +
                                     std::to_string(numero) + ": esperado chave=valor");
        aplicarChave(s, secao, aparar(linha.substr(0, igual)), aparar(linha.substr(igual + 1)));
    }
    s.arquivo = caminho;
}

// The role password kept in a file of its own: its first line, without surrounding blanks.
std::string lerSenhaPapel(const std::string& caminho) {
    std::ifstream arquivo(caminho);
    if (!arquivo)
        throw ArquivoIlegivel("Não foi possível ler o arquivo da senha do papel " + caminho + ": " +
                                  std::strerror(errno),
                              caminho);
    std::string linha;
    std::getline(arquivo, linha);
    return aparar(linha);
}

// The database servers' CA named by the installation: a file that can be read and holds a
// certificate in PEM form, so that a wrong path says so here rather than as a TLS failure of
// every connect.
void verificarCertificadosBanco(const std::string& caminho) {
    // The error number comes in as an argument, so it is fixed before the message is built, which
    // could change errno.
    const auto ilegivel = [&](int erro) {
        return ArquivoIlegivel("Não foi possível ler o arquivo de certificados do banco de dados " +
                                   caminho + ": " + std::strerror(erro),
                               caminho);
    };
    std::error_code erro;
    // On Linux a folder can be opened for reading and only the read fails, which would end in the
    // "no certificate" message; it is told apart first.
    if (std::filesystem::is_directory(caminho, erro)) throw ilegivel(EISDIR);
    std::ifstream arquivo(caminho);
    if (!arquivo) throw ilegivel(errno);
    std::string linha;
    // Only the marker line is looked for; the certificate itself is not decoded.
    while (std::getline(arquivo, linha))
        if (aparar(linha) == "-----BEGIN CERTIFICATE-----") return;
    throw std::runtime_error("Configuração inválida: o arquivo de certificados do banco de dados " +
                             caminho + " não contém nenhum certificado (PEM)");
}

std::unique_ptr<InstallationSettings>& atual() {
    static std::unique_ptr<InstallationSettings> configuracao;
    return configuracao;
}

}  // namespace

// Tries a path, then a configured name, then the default rule, so a [serial] entry wins: "com3"
// gives /dev/ttyS2 unless COM3 is mapped.
std::string InstallationSettings::dispositivoSerial(const std::string& nome) const {
    const std::string limpo = aparar(nome);
    if (!limpo.empty() && limpo.front() == '/') return limpo;
    const std::string chave = maiusculas(limpo);
    if (const auto achado = portasSeriais.find(chave); achado != portasSeriais.end())
        return achado->second;
    // Requires at least one digit and nothing else after "COM", so strtol reads all the rest. A
    // number too large for long becomes LONG_MAX and fails the range check; like COM0 and COM257,
    // it is returned as a plain name.
    if (chave.size() > 3 && chave.rfind("COM", 0) == 0 &&
        chave.find_first_not_of("0123456789", 3) == std::string::npos) {
        const long numero = std::strtol(chave.c_str() + 3, nullptr, 10);
        if (numero >= 1 && numero <= 256) return "/dev/ttyS" + std::to_string(numero - 1);
    }
    return chave;
}

InstallationSettings lerConfiguracaoInstalacao() {
    InstallationSettings s;
    const char* escolhido = ambiente("ZANTO_SETTINGS");
    const std::string caminho = escolhido ? escolhido : kArquivoPadrao;
    std::error_code erro;
    // A file that cannot even be looked at (a folder this account may not enter) is read, so
    // that the error says why, instead of being taken for missing.
    const bool existe = std::filesystem::exists(caminho, erro);
    // A file named by ZANTO_SETTINGS must exist, while a missing default file just leaves the
    // defaults.
    if (escolhido || existe || (erro && erro != std::errc::no_such_file_or_directory))
        lerArquivo(caminho, s);

    // The password file is opened only when neither other source gave a password, so an unreadable
    // one does not matter otherwise.
    if (const char* v = ambiente("ZANTO_ROLE_PASSWORD"))
        s.senhaPapel = v;
    else if (s.senhaPapel.empty() && !s.arquivoSenhaPapel.empty())
        s.senhaPapel = lerSenhaPapel(s.arquivoSenhaPapel);
    if (const char* v = ambiente("ZANTO_SOUND_FILE")) s.arquivoSom = v;
    if (const char* v = ambiente("ZANTO_WORK_FOLDER")) s.pastaTrabalho = v;
    if (const char* v = ambiente("ZANTO_ANSI_CODEPAGE")) s.paginaCodigoAnsi = v;
    if (const char* v = ambiente("ZANTO_CA_FILE")) s.certificadosConfiaveis = v;
    if (const char* v = ambiente("ZANTO_DB_CA_FILE")) s.certificadosBanco = v;
    // Checked after the override, so only the path finally chosen has to be valid.
    if (!s.certificadosBanco.empty()) verificarCertificadosBanco(s.certificadosBanco);
    if (const char* v = ambiente("ZANTO_SERIAL_PORTS"))
        lerMapa(v, s.portasSeriais, "ZANTO_SERIAL_PORTS");
    if (const char* v = ambiente("ZANTO_PRINTER_PORTS"))
        lerMapa(v, s.portasImpressoras, "ZANTO_PRINTER_PORTS");

    // The folder leaves here ending in "/", so a file name can be appended directly: "/data"
    // becomes "/data/". It is not created here.
    if (s.pastaTrabalho.empty()) {
        const std::filesystem::path temp = std::filesystem::temp_directory_path(erro);
        s.pastaTrabalho =
            ((erro ? std::filesystem::path("/tmp") : temp) / "CORVANTA").string() + "/";
    } else if (s.pastaTrabalho.back() != '/') {
        s.pastaTrabalho += '/';
    }
    return s;
}

// The reference points into the held object, which a reload destroys: fetch it again after
// recarregarConfiguracaoInstalacao.
const InstallationSettings& configuracaoInstalacao() {
    if (!atual()) atual() = std::make_unique<InstallationSettings>(lerConfiguracaoInstalacao());
    return *atual();
}

// The new settings are read in full before the old ones are replaced, so the old ones stay in
// force if reading throws.
void recarregarConfiguracaoInstalacao() {
    atual() = std::make_unique<InstallationSettings>(lerConfiguracaoInstalacao());
}

}  // namespace zanto
