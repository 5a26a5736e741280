// The slaughter correlation of one registration: its origin (producer, invoices) and its place
// in the lot, sent to the platform before the registration commits.
#include "traceability/TCorrelacionamentoEcotrace.h"

#include <charconv>

#include "data/GlobalLibrary.h"
#include "traceability/TFMXAutenticacao.h"
#include "traceability/TFMXEcoTrace.h"

namespace zanto {

namespace {

// The lot's head count over its pens, and the lowest sequence over all its registrations (the
// window runs before the filter on the registration).
constexpr const char* kCorrelacionamento = R"(
    SELECT *
      FROM (SELECT r.data_abate,
                   COALESCE(pr.cnpj_propriedade, fornecedor.cpf_cnpj) AS st_forn_cpf_cnpj,
                   COALESCE(pr.inscricao_produtor, fornecedor.rg_inscricao) AS st_forn_ie,
                   pkg_nota_fiscal_produtor.concatena_nota_produtor(oc.id_ordem_compra_gado)
                       AS forn_nfs,
                   lote.id_ordem_compra_gado || '-' || lote.sequencia AS nr_lote_abate,
                   r.sequencia_abate AS nr_sequencial,
                   min(r.sequencia_abate) OVER (PARTITION BY r.id_lote_abate)
                       + lote.quantidade_cabecas - 1 AS nr_sequencial_final,
                   lote.sequencia AS id_escala_abate,
                   r.id_registro_abate
              FROM zanto_pec.especie_gado e
              JOIN zanto_pec.registro_abate r ON e.id_especie_gado = r.id_especie
              JOIN (SELECT ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote,
                           ll.sequencia, sum(lc.quantidade) AS quantidade_cabecas
                      FROM zanto_pec.lote_abate_curral lc
                      JOIN zanto_pec.lote_abate ll ON lc.id_lote_abate = ll.id_lote_abate
                     WHERE ll.id_lote_abate = :id_lote_abate_1
                     GROUP BY ll.id_lote_abate, ll.id_ordem_compra_gado, ll.numero_lote,
                              ll.sequencia) lote
                ON lote.id_lote_abate = r.id_lote_abate
              JOIN zanto_pec.ordem_compra_gado oc
                ON lote.id_ordem_compra_gado = oc.id_ordem_compra_gado
              JOIN zanto_pec.propriedade_rural pr
                ON pr.id_propriedade_rural = oc.id_propriedade_rural
              JOIN zanto_ven.entidade fornecedor
                ON oc.id_entidade_proprietario = fornecedor.id_entidade
             WHERE r.id_lote_abate = :id_lote_abate_2) correlacionamento
     WHERE id_registro_abate = :id_registro_abate)";

// The port text as a number; the operations object does not use it, so a URL without a numeric
// port must not stop the submission.
int portaComoNumero(const std::string& porta) {
    // from_chars leaves 0 when no number can be read, so "" and "abc" give 0 and "8080" gives
    // 8080. Its error result is ignored on purpose, as is text after the digits.
    int numero = 0;
    std::from_chars(porta.data(), porta.data() + porta.size(), numero);
    return numero;
}

}  // namespace

// Reads only the current row, so the cursor must be placed first. For order 512, lot sequence 3
// and slaughter sequence 17 the text is "Lote 512-3 - Sequêncial 17"; a null sequence is shown as
// 0.
std::string TCorrelacionamentoEcotrace::identificadorLog(const ResultSet& correlacionamento) {
    std::string lote;
    long long sequencial = 0;
    if (!correlacionamento.eof()) {
        lote = correlacionamento.campo("NR_LOTE_ABATE").toString();
        const Value& seq = correlacionamento.campo("NR_SEQUENCIAL");
        if (!seq.isNull()) sequencial = seq.toInt64();
    }
    return "Lote " + lote + " - Sequêncial " + std::to_string(sequencial);
}

void TCorrelacionamentoEcotrace::AquecerConexao() {
    TFMXTransporte transporte;
    // Uses the same main connection and company as ConfirmarCorrelacionamentoEcotrace, so that
    // both work from the same settings.
    transporte.Acesso = AcessoBanco::porConexao(&conexaoPrincipal());
    transporte.FCodigoEmpresaAutenticacao = empresa_;
    transporte.AquecerConexao();
}

// Loads the credentials, queries the registration, sends it and sorts the outcome into the result.
// Nothing is caught here, so a failing query or submission reaches the caller while its
// transaction is still open.
ResultadoCorrelacionamento TCorrelacionamentoEcotrace::ConfirmarCorrelacionamentoEcotrace(
    const Value& idLoteAbate, const Value& idRegistroAbate) {
    // Credentials, query and submission share this connection. The registration is not committed
    // yet, so a query on another connection would not find it.
    Connection& conexao = conexaoPrincipal();
    const TFMXAutenticacao credenciais(&conexao, empresa_, "ECOTRACE", 0);
    TFMXEcoTrace ecoTrace(credenciais.HOST(), portaComoNumero(credenciais.PORTA()));
    ecoTrace.setCodigoEmpresaAutenticacao(empresa_);
    ecoTrace.setSQLConexao(&conexao);

    Query q(conexao, kCorrelacionamento);
    q.bind("id_lote_abate_1", Value(idLoteAbate.toDouble()))
        .bind("id_lote_abate_2", Value(idLoteAbate.toDouble()))
        .bind("id_registro_abate", Value(idRegistroAbate.toDouble()));
    // Kept in the member so the rows remain readable after the call; the next submission replaces
    // them. The move to the first row must come before identificadorLog, which reads the current
    // one.
    Q_Correlacionamento = q.abrir();
    Q_Correlacionamento.primeiro();

    ecoTrace.setIdentificador(identificadorLog(Q_Correlacionamento));
    // False (payload not prepared, already logged) lets the registration stand.
    ResultadoCorrelacionamento resultado;
    const bool enviado = ecoTrace.EnviaCorrelacionamentoAbateEcotraceMETODO(&Q_Correlacionamento);
    // Copied before the early return, so the network warning reaches the caller whether or not the
    // report was sent.
    resultado.aviso = ecoTrace.Transporte().FAvisoRede;
    if (!enviado) {
        // situacao keeps its initial NaoEnviado, so chegou() is false and mensagem carries the
        // reason.
        resultado.mensagem = ecoTrace.MotivoNaoEnviado();
        return resultado;
    }
    // From here chegou() is true either way; the platform's reply only decides between Recusado
    // and Entregue. A refusal is returned as a result and not thrown, which leaves the caller to
    // decide about the registration.
    resultado.situacao = TFMXEcoTrace::RetornoRecusado(ecoTrace.MSGRetorno(), resultado.mensagem)
                             ? ResultadoCorrelacionamento::Situacao::Recusado
                             : ResultadoCorrelacionamento::Situacao::Entregue;
    return resultado;
}

}  // namespace zanto
