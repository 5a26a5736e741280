/*
 * Writes log entries to the systemd journal after masking secrets in them. escreverJournal makes a
 * masked copy through limpa, and that copy alone goes on: to the function set by desviarJournal if
 * there is one, otherwise to the journal, or to standard error when the journal is absent or
 * refuses it.
 */
#include "system/Journal.h"

#include <sys/uio.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <iostream>
#include <regex>

namespace zanto {

namespace {

constexpr const char* kIdentificador = "zanto-checkpoint";

std::function<void(const EntradaJournal&)>& desvio() {
    static std::function<void(const EntradaJournal&)> destino;
    return destino;
}

// The journal's socket: present when systemd-journald runs on this machine.
bool haJournal() {
    return ::access("/run/systemd/journal/socket", W_OK) == 0;
}

// Field names pass unchanged; only the message and the field values are masked.
EntradaJournal limpa(const EntradaJournal& entrada) {
    EntradaJournal e{entrada.prioridade, limparSegredos(entrada.mensagem), {}};
    for (const auto& [nome, valor] : entrada.campos)
        e.campos.emplace_back(nome, limparSegredos(valor));
    return e;
}

}  // namespace

std::string limparSegredos(const std::string& texto) {
    // Key and separator kept, value hidden: "senha":"x", password=x, x-access-token: x,
    // Authorization: Bearer x.
    static const std::regex chave(
        R"re(((?:"|\b)(?:password|senha|passwd|token|access_token|x-access-token|authorization|)re"
        R"re(role_password)"?\s*[:=]\s*)(?:"(?:[^"\\]|\\.)*"|(?:bearer\s+)?[^\s,;&}"]+))re",
        std::regex::icase);
    static const std::regex portador(R"re(\b(bearer\s+)[A-Za-z0-9._~+/=-]+)re", std::regex::icase);
    // CPF 000.000.000-00 and CNPJ 00.000.000/0000-00, punctuated or as bare 11 or 14 digits.
    static const std::regex documento(
        R"re((^|[^0-9])(\d{3}\.\d{3}\.\d{3}-\d{2}|\d{2}\.\d{3}\.\d{3}/\d{4}-\d{2}|\d{14}|\d{11})(?![0-9]))re");
    // "senha=abc, x=1" becomes "senha=***, x=1": an unquoted value ends at a blank, comma or
    // similar mark.
    std::string t = std::regex_replace(texto, chave, "$1***");
    t = std::regex_replace(t, portador, "$1***");
    // "$1" puts back the character before the number. The one after it is only looked at, so the
    // single space between two CPFs can still begin the second match. A run of twelve digits fits
    // neither length and stays.
    t = std::regex_replace(t, documento, "$1***");
    return t;
}

// Gives "zanto-checkpoint: text [A=1 B=2]", with brackets only when there are fields. It masks
// nothing itself.
std::string linhaJournal(const EntradaJournal& entrada) {
    std::string linha = std::string(kIdentificador) + ": " + entrada.mensagem;
    if (!entrada.campos.empty()) {
        linha += " [";
        bool primeiro = true;
        for (const auto& [nome, valor] : entrada.campos) {
            if (!primeiro) linha += ' ';
            linha += nome + "=" + valor;
            primeiro = false;
        }
        linha += "]";
    }
    return linha;
}

void escreverJournal(const EntradaJournal& entrada) {
    const EntradaJournal e = limpa(entrada);
    if (desvio()) {
        desvio()(e);
        return;
    }
    if (!haJournal()) {
        std::cerr << linhaJournal(e) << std::endl;
        return;
    }
    std::vector<std::string> textos;
    textos.push_back("MESSAGE=" + e.mensagem);
    textos.push_back("PRIORITY=" + std::to_string(static_cast<int>(e.prioridade)));
    textos.push_back(std::string("SYSLOG_IDENTIFIER=") + kIdentificador);
    for (const auto& [nome, valor] : e.campos) textos.push_back(nome + "=" + valor);
    // Each iovec points into a string of textos, so textos must be complete by now and stay
    // unchanged until the send.
    std::vector<iovec> partes;
    for (std::string& t : textos) partes.push_back({t.data(), t.size()});
    // A journal that refuses the entry must not lose it: standard error instead.
    if (sd_journal_sendv(partes.data(), static_cast<int>(partes.size())) < 0)
        std::cerr << linhaJournal(e) << std::endl;
}

// An empty function ends the redirection.
void desviarJournal(std::function<void(const EntradaJournal&)> destino) {
    desvio() = std::move(destino);
}

}  // namespace zanto
