#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zanto {

// The station's operational events for plant IT: the system journal when it runs (through
// sd_journal_send, with structured fields), else one line on standard error. Every text is
// cleaned of secrets first (limparSegredos).
enum class PrioridadeJournal { Erro = 3, Aviso = 4, Info = 6 };

// A structured field: an upper-case journal field name (A-Z, 0-9, _) and its value.
using CampoJournal = std::pair<std::string, std::string>;

struct EntradaJournal {
    PrioridadeJournal prioridade = PrioridadeJournal::Info;
    std::string mensagem;
    std::vector<CampoJournal> campos;
};

void escreverJournal(const EntradaJournal& entrada);

// Where entries go instead of the journal (tests); an empty function restores the journal.
void desviarJournal(std::function<void(const EntradaJournal&)> destino);

// The text with passwords, tokens and personal document numbers (CPF, CNPJ) replaced by "***":
// values of password/senha/token/authorization keys (JSON, headers, key=value), bearer tokens,
// and numbers shaped like a CPF or a CNPJ, punctuated or not.
std::string limparSegredos(const std::string& texto);

// The line written to standard error when there is no journal: "zanto-checkpoint: MESSAGE
// [FIELD=value ...]".
std::string linhaJournal(const EntradaJournal& entrada);

}  // namespace zanto
