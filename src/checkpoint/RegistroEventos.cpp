/*
 * Turns station outcomes and indicator changes into rows of an event table. Hooks chained by ligar
 * and calls to indicador build events and hand them to anotar, which queues them and, when no
 * operation is running, has gravar write the whole queue in one INSERT. During an operation or an
 * open transaction the queue simply waits for a later gravar. Without a usable connection, or when
 * the INSERT fails, the events are dropped and counted through descartar. The screen state is held
 * by reference and read as events are noted and written, so it must outlive this object.
 */
#include "checkpoint/RegistroEventos.h"

#include <exception>
#include <utility>

#include "system/Connection.h"
#include "system/Query.h"
#include "state/CheckpointState.h"

namespace zanto {

namespace {

// These names are stored in the campo column. A value outside the enumeration gives an empty text,
// which textoOuNulo writes as null.
const char* nomeIndicador(Indicador indicador) {
    switch (indicador) {
        case Indicador::Banco:
            return "BANCO";
        case Indicador::Leitor1:
            return "LEITOR 1";
        case Indicador::Leitor2:
            return "LEITOR 2";
        case Indicador::Etiquetas:
            return "ETIQUETAS";
        case Indicador::Plataforma:
            return "PLATAFORMA";
        case Indicador::Painel:
            return "PAINEL";
    }
    return "";
}

// Stored in a column cut at 10 bytes; the longest name here, DESLIGADO, takes 9, so a longer new
// one would be truncated.
const char* nomeEstado(EstadoIndicador estado) {
    switch (estado) {
        case EstadoIndicador::Ok:
            return "OK";
        case EstadoIndicador::Alerta:
            return "ALERTA";
        case EstadoIndicador::Falha:
            return "FALHA";
        case EstadoIndicador::Desligado:
            return "DESLIGADO";
    }
    return "";
}

// The field a refusal sends the operator to, by its function key.
std::string campoDoAtalho(int atalho) {
    // The parameter shares its name with the scope of the constants. Before "::" C++ looks up only
    // namespaces and types, so the labels still resolve. An unlisted key gives an empty field,
    // stored as null.
    switch (atalho) {
        case atalho::F2:
            return "BRINCO";
        case atalho::F3:
            return "LOTE";
        case atalho::F4:
            return "CRACHÁ";
        case atalho::F5:
            return "SEXO";
        case atalho::F6:
            return "IDADE";
        case atalho::F7:
            return "RAÇA";
        case atalho::F9:
            return "GÊNERO";
        case atalho::F10:
            return "CARIMBO";
        case atalho::F12:
            return "CONFIRMAR";
        default:
            return {};
    }
}

// Texts are cut to the column's width (whole UTF-8 characters).
std::string cortar(std::string texto, std::size_t limite) {
    if (texto.size() <= limite) return texto;
    // The limit counts bytes, so the cut may land inside an accented letter; stepping back over
    // continuation bytes finds its start. "CRACHÁ" takes 7 bytes: with a limit of 6, byte 6 is the
    // second half of Á, so the cut moves to 5 and leaves "CRACH".
    std::size_t fim = limite;
    while (fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80) --fim;
    texto.resize(fim);
    return texto;
}

Value textoOuNulo(const std::string& texto, std::size_t limite) {
    return texto.empty() ? Value() : Value(cortar(texto, limite));
}

template <typename Funcao, typename Acrescimo>
void encadear(Funcao& gancho, Acrescimo acrescimo) {
    // The old hook is moved into the new lambda before the assignment, so the chain never calls
    // itself. It runs first, and the arguments go to both as lvalues, so neither call is handed
    // them to move from.
    gancho = [antes = std::move(gancho), acrescimo](auto&&... args) {
        if (antes) antes(args...);
        acrescimo(args...);
    };
}

}  // namespace

RegistroEventos::RegistroEventos(const CheckpointState& tela,
                                 std::function<Connection*()> conexao,
                                 std::function<bool()> ocupada,
                                 std::function<void(long long, const std::string&)> aoDescartar)
    : tela_(tela),
      conexao_(std::move(conexao)),
      ocupada_(std::move(ocupada)),
      aoDescartar_(std::move(aoDescartar)) {}

// Call it once per set of hooks: a second call would chain again and record each outcome twice.
// The lambdas capture this object, so it must live as long as the hooks can fire.
void RegistroEventos::ligar(EventosEstacao& eventos) {
    encadear(eventos.aoIniciarConfirmacao, [this] {
        // The steady clock keeps the duration right even if the system time is adjusted during a
        // confirmation.
        inicioConfirmacao_ = std::chrono::steady_clock::now();
        falhaPlataformaNestaConfirmacao_ = false;
    });
    encadear(eventos.aoConfirmar,
             [this](const Value& idRegistro, const Value& idLote, const Value& sequencia) {
                 EventoEstacao e{"CONFIRMADO", {}, {}, {}, idRegistro, idLote, sequencia, {}};
                 // With no recorded start the duration stays empty and is stored as null. The
                 // start is cleared below so that it cannot be measured twice.
                 if (inicioConfirmacao_)
                     e.duracaoMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - *inicioConfirmacao_)
                                       .count();
                 inicioConfirmacao_.reset();
                 anotar(std::move(e));
             });
    encadear(eventos.aoRecusarConfirmacao, [this](const std::string& mensagem, int atalhoCampo) {
        // The hook carries no lot, so the current one is taken from the screen state; no record id
        // or sequence is given.
        anotar({"RECUSADO", campoDoAtalho(atalhoCampo), {}, mensagem, {}, tela_.RegistroAbate.idLoteAbate,
                {}, {}});
    });
    encadear(eventos.aoFalharConfirmacao, [this](const std::string& erro) {
        // A failed platform report already has its own event.
        if (falhaPlataformaNestaConfirmacao_) return;
        anotar({"FALHA", {}, {}, erro, {}, tela_.RegistroAbate.idLoteAbate, {}, {}});
    });
    encadear(eventos.aoFalharPlataforma, [this](const std::string& erro) {
        // Set before the confirmation's own failure arrives, so that aoFalharConfirmacao stays
        // silent for the same cause. It holds until the next confirmation starts.
        falhaPlataformaNestaConfirmacao_ = true;
        anotar({"PLATAFORMA", {}, {}, erro, {}, tela_.RegistroAbate.idLoteAbate, {}, {}});
    });
    encadear(eventos.aoFalharEtiqueta, [this](const std::string& etiqueta, const std::string& erro) {
        anotar({"ETIQUETA", etiqueta, {}, erro, {}, {}, {}, {}});
    });
}

void RegistroEventos::indicador(Indicador indicador, EstadoIndicador estado,
                                const std::string& texto, const std::string& dica) {
    // The record's own indicator is not recorded: it speaks of writes that failed.
    if (indicador == Indicador::Painel) return;
    const auto anterior = estados_.find(indicador);
    // Only a change of state is recorded; a new text or hint under the same state is ignored.
    if (anterior != estados_.end() && anterior->second == estado) return;
    // True when the previous state was Alerta or Falha, false on the first report. It must be
    // worked out before the map is updated, because the iterator points at the entry being
    // overwritten.
    const bool vinhaDeFalha = anterior != estados_.end() && anterior->second != EstadoIndicador::Ok &&
                              anterior->second != EstadoIndicador::Desligado;
    estados_[indicador] = estado;

    // A reader going from Falha to Ok gives LEITOR_VOLTOU, but one first seen as Ok, or coming
    // from Desligado, stays ESTADO. The database losing its connection is also a plain ESTADO;
    // only its return has a type of its own.
    std::string tipo = "ESTADO";
    const bool leitor = indicador == Indicador::Leitor1 || indicador == Indicador::Leitor2;
    if (leitor && estado == EstadoIndicador::Falha)
        tipo = "LEITOR_PERDIDO";
    else if (leitor && estado == EstadoIndicador::Ok && vinhaDeFalha)
        tipo = "LEITOR_VOLTOU";
    else if (indicador == Indicador::Banco && estado == EstadoIndicador::Ok && vinhaDeFalha)
        tipo = "BANCO_RECONECTADO";
    anotar({tipo, nomeIndicador(indicador), nomeEstado(estado),
            dica.empty() ? texto : texto + " - " + dica, {}, {}, {}, {}});
}

void RegistroEventos::anotar(EventoEstacao evento) {
    // Room is made before adding: with 200 waiting, the oldest goes and the new event becomes the
    // 200th.
    if (pendentes_.size() >= kMaximoPendentes) descartar(1, "fila de eventos cheia");
    pendentes_.push_back(std::move(evento));
    if (!(ocupada_ && ocupada_())) gravar();
}

void RegistroEventos::descartar(std::size_t quantos, const std::string& erro) {
    if (quantos == 0) return;
    // Clamped so that the erase cannot pass the end. Removal starts at the front, where the oldest
    // events are, and the callback receives the running total, not this call's count.
    quantos = std::min(quantos, pendentes_.size());
    pendentes_.erase(pendentes_.begin(), pendentes_.begin() + static_cast<long>(quantos));
    descartados_ += static_cast<long long>(quantos);
    if (aoDescartar_) aoDescartar_(descartados_, erro);
}

void RegistroEventos::gravar() {
    // A nested call, such as one from a callback that notes an event during the write, returns
    // here and leaves its event queued.
    if (pendentes_.empty() || gravando_) return;
    gravando_ = true;
    // Clears the flag on every way out, including the early returns and exceptions; left set, it
    // would block all later writes.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{gravando_};

    Connection* conexao = conexao_ ? conexao_() : nullptr;
    // Tested before the connection checks so that events inside a transaction are kept rather than
    // dropped.
    if (conexao && conexao->emTransacao()) return;  // the registration's transaction: wait
    if (!conexao || !conexao->isOpen() || !conexao->viva()) {
        descartar(pendentes_.size(), "sem conexão com o banco de dados");
        return;
    }
    std::string sql =
        "INSERT INTO zanto_painel.evento_estacao (estacao, codigo_empresa, tipo, campo, estado, "
        "texto, id_registro_abate, id_lote_abate, sequencia_abate, duracao_ms) VALUES ";
    for (std::size_t i = 0; i < pendentes_.size(); ++i) {
        const std::string n = std::to_string(i);
        if (i) sql += ", ";
        // Parameters are numbered by row, :EST0 for the first event and :EST1 for the second, and
        // the binding loop below must build the same names.
        sql += "(:EST" + n + ", :EMP" + n + ", :TIPO" + n + ", :CAMPO" + n + ", :ESTADO" + n +
               ", :TEXTO" + n + ", :REG" + n + ", :LOTE" + n + ", :SEQ" + n + ", :MS" + n + ")";
    }
    std::vector<EventoEstacao> lote;
    // Swapping empties the queue before the write, so events noted meanwhile collect apart from
    // this batch.
    lote.swap(pendentes_);
    try {
        Query q(*conexao, sql);
        const std::string estacao = cortar(tela_.Parametros.estacao.toString(), 64);
        for (std::size_t i = 0; i < lote.size(); ++i) {
            const std::string n = std::to_string(i);
            const EventoEstacao& e = lote[i];
            q.bind("EST" + n, Value(estacao.empty() ? std::string("?") : estacao))
                .bind("EMP" + n, tela_.Parametros.defaultCompany)
                .bind("TIPO" + n, Value(e.tipo))
                .bind("CAMPO" + n, textoOuNulo(e.campo, 40))
                .bind("ESTADO" + n, textoOuNulo(e.estado, 10))
                .bind("TEXTO" + n, textoOuNulo(e.texto, 500))
                .bind("REG" + n, e.idRegistro)
                .bind("LOTE" + n, e.idLote)
                .bind("SEQ" + n, e.sequencia)
                .bind("MS" + n, e.duracaoMs ? Value(static_cast<std::int64_t>(*e.duracaoMs)) : Value());
        }
        q.executar();
    } catch (const std::exception& erro) {
        // Dropped: the events are the panel's, never the operator's concern.
        pendentes_.insert(pendentes_.begin(), std::make_move_iterator(lote.begin()),
                          std::make_move_iterator(lote.end()));
        // Moving the elements out leaves lote.size() unchanged, and the batch was put back at the
        // front, so exactly these events are dropped. With 3 in the batch and 1 noted meanwhile,
        // the first 3 go and the new one stays.
        descartar(lote.size(), erro.what());
    }
}

}  // namespace zanto
