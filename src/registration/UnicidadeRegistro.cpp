// Locks and checks that make a confirmation safe against another station confirming at the
// same time on the same database.
#include "registration/UnicidadeRegistro.h"

#include "data/GlobalLibrary.h"
#include "system/DatabaseError.h"
#include "system/Query.h"
#include "registration/BrincoLido.h"
#include "registration/EscopoSequencia.h"
#include "registration/RegistrationUtil.h"

namespace zanto {

namespace {

// Lock classes (first key of the two-key advisory locks), always taken in this order so that
// two stations never wait for each other in a circle.
constexpr int kClasseSequencia = 15150;
constexpr int kClasseLote = 15151;
constexpr int kClasseBrinco = 15152;
constexpr int kClasseCracha = 15153;
constexpr int kClasseRFID = 15154;

// A key text, or null when there is nothing to lock (the lock functions skip nulls).
Value chave(const std::string& texto) { return texto.empty() ? Value() : Value(texto); }

// Refused on what the other stations committed: red, and the Confirm button weighed again.
ConfirmacaoRecusada recusa(const std::string& mensagem, int campo) {
    ConfirmacaoRecusada r;
    r.campo = campo;
    r.mensagem = mensagem;
    r.cor = Cor::Vermelho;
    r.noBanco = true;
    return r;
}

}  // namespace

std::optional<ConfirmacaoRecusada> UnicidadeRegistro::garantir() {
    if (auto recusada = travar()) return recusada;
    return verificar();
}

std::optional<ConfirmacaoRecusada> UnicidadeRegistro::travar() {
    const TParametros& p = tela_.Parametros;
    const TRegistroAbate& r = tela_.RegistroAbate;
    const std::string data = formatarData(tela_.dataAbate, "dd/mm/yyyy");
    const std::string lote = r.idLoteAbate.toString();

    // What the slaughter sequence computed next is numbered over.
    const std::string sequencia = escopoSequencia(p, r.idLoteAbate, tela_.dataAbate).chaveTrava();

    const std::string brinco =
        r.DIA.idDIA.isNull()
            ? "brinco:" + lote + ":" + data + ":" + r.numeroBrinco.toString()
            : "dia:" + r.DIA.idDIA.toString();
    const std::string cracha = registro::vazio(r.numeroCracha)
                                   ? std::string()
                                   : "cracha:" + data + ":" + r.numeroCracha.toString();
    const std::string rfid = registro::vazio(r.tagRFID)
                                 ? std::string()
                                 : "rfid:" + lote + ":" + r.tagRFID.toString();

    // One round trip: the wait limit for this transaction, then the locks left to right.
    Query q(conexaoPrincipal(), R"(
        SELECT set_config('lock_timeout', :ESPERA, true),
               pg_advisory_xact_lock(:C1, hashtext(:K1)), pg_advisory_xact_lock(:C2, hashtext(:K2)),
               pg_advisory_xact_lock(:C3, hashtext(:K3)), pg_advisory_xact_lock(:C4, hashtext(:K4)),
               pg_advisory_xact_lock(:C5, hashtext(:K5)))");
    q.bind("ESPERA", kEsperaMaxima)
        .bind("C1", kClasseSequencia).bind("K1", chave(sequencia))
        .bind("C2", kClasseLote).bind("K2", chave("lote:" + lote))
        .bind("C3", kClasseBrinco).bind("K3", chave(brinco))
        .bind("C4", kClasseCracha).bind("K4", chave(cracha))
        .bind("C5", kClasseRFID).bind("K5", chave(rfid));
    try {
        q.abrir();
    } catch (const DatabaseError& erro) {
        // 55P03: the wait limit passed; 40P01: the server broke a circular wait.
        if (erro.sqlState() != "55P03" && erro.sqlState() != "40P01") throw;
        ConfirmacaoRecusada outraEstacao =
            recusa("Outra estação está confirmando: CONFIRME novamente!", atalho::F12);
        outraEstacao.mensagemTecnica = std::string("Mensagem Técnica: ") + erro.what();
        return outraEstacao;
    }
    return std::nullopt;
}

std::optional<ConfirmacaoRecusada> UnicidadeRegistro::verificar() {
    const TParametros& p = tela_.Parametros;
    TRegistroAbate& r = tela_.RegistroAbate;
    // The badge written is the one read, unless the label method makes it from the sequence.
    const bool crachaDaSequencia =
        p.metodoIdentificaAnimalAbate == Value("E") && p.pontoLeituraCracha == Value(1);
    const Value cracha = crachaDaSequencia ? Value() : registro::paraGravar(r.numeroCracha);
    const Value tag = tela_.segundoLeitorAtivo() ? registro::paraGravar(r.tagRFID) : Value();

    // A statement of its own, after the locks: it sees what the other stations committed.
    Query q(conexaoPrincipal(), R"(
        SELECT (SELECT COUNT(*) FROM zanto_pec.registro_abate R
                 WHERE R.ID_LOTE_ABATE = :LOTE AND R.SEQUENCIA_ABATE IS NOT NULL) AS ABATIDOS,
               (SELECT COALESCE(SUM(LC.QUANTIDADE), 0) FROM zanto_pec.lote_abate_curral LC
                 WHERE LC.ID_LOTE_ABATE = :LOTE) AS CABECAS,
               CASE WHEN CAST(:ID_DIA AS numeric) IS NOT NULL THEN EXISTS (
                      SELECT 1 FROM zanto_pec.registro_abate R
                       WHERE R.ID_DIA = :ID_DIA AND R.DATA_ABATE = CAST(:DATA AS timestamp))
                    ELSE EXISTS (
                      SELECT 1 FROM zanto_pec.registro_abate R
                       WHERE R.ID_LOTE_ABATE = :LOTE AND R.DATA_ABATE = CAST(:DATA AS timestamp)
                         AND R.NUMERO_BRINCO = :NUMERO_BRINCO
                         AND )" + std::string(registro::kBrincoNaoEhPseudo) + R"() END AS BRINCO_LIDO,
               EXISTS (SELECT 1 FROM zanto_pec.registro_abate R
                        WHERE R.DATA_ABATE = CAST(:DATA AS timestamp) AND R.CRACHA = :CRACHA)
                   AS CRACHA_LIDO,
               EXISTS (SELECT 1 FROM zanto_pec.registro_abate R
                        WHERE R.ID_LOTE_ABATE = :LOTE AND R.TAG_RFID = :TAG_RFID) AS RFID_LIDO)");
    q.bind("LOTE", r.idLoteAbate)
        .bind("ID_DIA", r.DIA.idDIA)
        .bind("DATA", Value(tela_.dataAbate))
        .bind("NUMERO_BRINCO", r.numeroBrinco)
        .bind("CRACHA", cracha)
        .bind("TAG_RFID", tag);
    const ResultSet v = q.abrir();

    if (v.campo("BRINCO_LIDO") == Value(true)) {
        tela_.operacaoTela.leuBrinco = false;
        return recusa("Brinco já foi lido", atalho::F2);
    }
    if (v.campo("CRACHA_LIDO") == Value(true)) {
        tela_.operacaoTela.leuCracha = false;
        r.numeroCracha = {};
        return recusa("Crachá já lido nesta data de abate (" +
                          formatarData(tela_.dataAbate, "dd/mm/yyyy") + ") !",
                      atalho::F4);
    }
    if (v.campo("RFID_LIDO") == Value(true)) {
        tela_.operacaoTela.erroLeituraRFID = true;
        r.tagRFID = {};
        // The field stays red until the message timer clears it.
        view_.colorirCampo(Area::RFID, Cor::Vermelho);
        view_.iniciarTimerMensagem(2000);
        return recusa("O Identificador RFID já foi lido neste lote!", atalho::F12);
    }
    if (v.campo("ABATIDOS").toDouble() >= v.campo("CABECAS").toDouble()) {
        // The screen's counters catch up with what the other stations registered.
        r.quantidadeCbAbatidaLote = v.campo("ABATIDOS");
        r.quantidadeCbLote = v.campo("CABECAS");
        view_.definirTexto(Campo::Quantidade, r.quantidadeCbAbatidaLote.toString() + " - " +
                                                  r.quantidadeCbLote.toString());
        return recusa("Lote Esgotado !", atalho::F2);
    }
    return std::nullopt;
}

}  // namespace zanto
