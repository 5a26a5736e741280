/*
 * Turns station happenings into journal entries. Each named method picks a priority, an event name
 * and an English sentence, and hands them to escrever, which adds the identifying fields from the
 * shared state records. The rules' label, platform and refusal events arrive through acompanhar,
 * which hooks itself into EventosEstacao; connection and reader entries are written when their
 * methods are called directly.
 */
#include "checkpoint/DiarioEstacao.h"

#include "system/Journal.h"

namespace zanto {

namespace {

// A null value gives an empty string, so the field is still present in the entry.
std::string texto(const Value& valor) {
    return valor.isNull() ? std::string() : valor.toString();
}

}  // namespace

void DiarioEstacao::escrever(PrioridadeJournal prioridade, const char* evento,
                             const std::string& mensagem) {
    EntradaJournal e;
    e.prioridade = prioridade;
    e.mensagem = mensagem;
    // The records are read at each write, so an entry carries the lot and sequence held at that
    // moment; nothing is cached from construction.
    e.campos = {{"ZANTO_EVENT", evento},
                {"ZANTO_STATION", texto(estado_.Parametros.estacao)},
                {"ZANTO_COMPANY", texto(estado_.Parametros.defaultCompany)},
                {"ZANTO_LOT", texto(estado_.RegistroAbate.numeroLoteAbate)},
                {"ZANTO_SEQUENCE", texto(estado_.RegistroAbate.sequenciaAbate)}};
    escreverJournal(e);
}

void DiarioEstacao::bancoConectado(const std::string& servidor) {
    escrever(PrioridadeJournal::Info, "connected", "database connected (" + servidor + ")");
}

void DiarioEstacao::bancoPerdido(const std::string& erro) {
    escrever(PrioridadeJournal::Aviso, "reconnecting",
             "database connection lost, reconnecting: " + erro);
}

void DiarioEstacao::bancoSemConexao(const std::string& erro) {
    escrever(PrioridadeJournal::Erro, "database-unavailable",
             "database unavailable, reconnecting failed: " + erro);
}

void DiarioEstacao::leitorPerdido(int leitor, const std::string& porta) {
    escrever(PrioridadeJournal::Erro, "reader-lost",
             "reader " + std::to_string(leitor) + " lost (" + porta + ")");
}

void DiarioEstacao::etiquetaFalhou(const std::string& etiqueta, const std::string& erro) {
    escrever(PrioridadeJournal::Erro, "label-failed", "label \"" + etiqueta + "\" failed: " + erro);
}

void DiarioEstacao::plataformaFalhou(const std::string& erro) {
    escrever(PrioridadeJournal::Erro, "platform-failed",
             "traceability platform report failed: " + erro);
}

void DiarioEstacao::confirmacaoRecusada(const std::string& motivo) {
    escrever(
        PrioridadeJournal::Aviso, "confirmation-refused",
        motivo.empty() ? std::string("confirmation refused") : "confirmation refused: " + motivo);
}

// Each hook is replaced by a lambda that holds the previous one by value and calls it first. Hooks
// assigned afterwards would drop the journal, and a second call on the same hooks would write each
// event twice. The lambdas keep this, so the object must outlive the hooks.
void DiarioEstacao::acompanhar(EventosEstacao& eventos) {
    eventos.aoFalharEtiqueta = [this, antes = eventos.aoFalharEtiqueta](const std::string& etiqueta,
                                                                        const std::string& erro) {
        EventosEstacao::chamar(antes, etiqueta, erro);
        etiquetaFalhou(etiqueta, erro);
    };
    eventos.aoFalharPlataforma = [this,
                                  antes = eventos.aoFalharPlataforma](const std::string& erro) {
        EventosEstacao::chamar(antes, erro);
        plataformaFalhou(erro);
    };
    eventos.aoRecusarConfirmacao =
        [this, antes = eventos.aoRecusarConfirmacao](const std::string& motivo, int atalhoCampo) {
            EventosEstacao::chamar(antes, motivo, atalhoCampo);
            confirmacaoRecusada(motivo);
        };
}

}  // namespace zanto
