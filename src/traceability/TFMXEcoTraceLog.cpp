// What the platform operations write to the database besides their requests: the integration
// log row of every exchange and the barcodes the platform issues.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "system/Connection.h"
#include "system/JsonTexto.h"
#include "system/Query.h"
#include "system/SqlDialect.h"
#include "system/Text.h"
#include "system/Utf8.h"
#include "traceability/TFMXEcoTrace.h"

namespace zanto {

namespace {

struct ValoresLog {
    std::string jsonRetorno;
    std::string mensagem;
    std::string sucesso;
};

// The reply's parts as the log keeps them; false when nothing is to be written.
bool lerRetorno(const std::string& retorno, bool porNome, ValoresLog& v) {
    std::optional<json::LeituraJson> lido;
    try {
        lido = json::LeituraJson::ler(retorno);
        if (!lido->ehObjeto()) lido.reset();
    } catch (const json::ErroJson&) {
        lido.reset();
    }
    if (!lido) {
        v.mensagem = retorno;
        v.sucesso = "false";
        return true;
    }
    v.jsonRetorno = retorno;
    if (lido->temMembro("msg"))
        v.mensagem = lido->membro("msg");
    else if (!porNome)
        v.mensagem = retorno;
    else if (lido->temMembro("error"))
        v.mensagem = lido->membro("error");
    else
        return false;
    // A reply that does not say it succeeded is not recorded as executed.
    v.sucesso = lido->temMembro("success") ? lido->membro("success") : std::string();
    if (v.sucesso.empty()) v.sucesso = "false";
    return true;
}

// Runs the work inside a savepoint when a transaction is open, so that a failed log row cannot
// leave the caller's transaction aborted.
void isolado(Connection& conexao, const std::function<void()>& trabalho) {
    if (!conexao.emTransacao()) return trabalho();
    conexao.executarDireto("SAVEPOINT zanto_log_ecotrace");
    try {
        trabalho();
    } catch (...) {
        conexao.executarDireto("ROLLBACK TO SAVEPOINT zanto_log_ecotrace");
        throw;
    }
    conexao.executarDireto("RELEASE SAVEPOINT zanto_log_ecotrace");
}

// A number as the reader gives it; one with a fraction comes enclosed in double quotes, which
// the numeric column would refuse.
Value numeroLido(const std::string& texto) {
    if (texto.size() >= 2 && texto.front() == '"' && texto.back() == '"')
        return Value(texto.substr(1, texto.size() - 2));
    return Value(texto);
}

}  // namespace

bool TFMXEcoTrace::RetornoRecusado(const std::string& ARetorno, std::string& AMensagem) {
    ValoresLog v;
    lerRetorno(utf8Gravavel(ARetorno), false, v);
    AMensagem = v.mensagem;
    return v.sucesso == "false";
}

void TFMXEcoTrace::GravarLogEcotrace(const std::string& AEnviado, const std::string& ARetorno) {
    try {
        // A reply is outside input: invalid UTF-8 or a NUL would make the database refuse the
        // whole row, so such bytes are stored as U+FFFD instead of losing the exchange.
        const std::string retorno = utf8Gravavel(ARetorno);
        if (aparar(retorno).empty()) return;
        const AcessoBanco& acesso = FTransporte.Acesso;
        if (!acesso.vinculado()) return;
        ValoresLog v;
        if (!lerRetorno(retorno, !acesso.IsDBX(), v)) return;
        // Members decoded from \u escapes may hold a NUL again.
        v.mensagem = utf8Gravavel(v.mensagem);
        const std::string situacao = v.sucesso == "false" ? "Falha na Execução" : "Executada";
        std::string identificador = FIdentificador;
        if (FTransporte.FIntegracao == TIntegracao::tiCodigoDeBarra) {
            identificador = FSeqCodBarras + FBandaCodBarras + FLoteCodBarras;
            if (situacao == "Executada") v.mensagem = "Código Solicitado com Sucesso";
        }
        const int idRecurso = FRecursoAPI ? FRecursoAPI->ULTIMOIDINTEGRACAO() : 0;
        const std::string dataHora = formatarData(agoraLocal(), "dd/mm/yyyy  hh:nn:ss");
        acesso.executar([&](Connection& conexao) {
            isolado(conexao, [&] {
                Query q(conexao, dialeto::bloco("zanto_mat.pkg_integracao_log.inserir_log_ecotrace",
                                                {"id_integracao_recurso", "datahora",
                                                 "identificador", "chave", "situacao", "json_envio",
                                                 "json_retorno", "mensagem_retorno"}));
                q.bind("id_integracao_recurso", Value(idRecurso))
                    .bind("datahora", Value(dataHora))
                    .bind("identificador", Value(utf8Gravavel(identificador)))
                    .bind("chave", Value(idRecurso))
                    .bind("situacao", Value(situacao))
                    .bind("json_envio", Value(utf8Gravavel(AEnviado)))
                    .bind("json_retorno", Value(v.jsonRetorno))
                    .bind("mensagem_retorno", Value(v.mensagem));
                q.abrir();
            });
        });
    } catch (...) {
        // The log never changes the outcome of an exchange; the row is simply missing.
    }
}

void TFMXEcoTrace::GravarCodigoBarras(const std::string& AResposta, long long AIdCarcacaPesagem) {
    const json::LeituraJson resposta = json::LeituraJson::ler(AResposta);
    const json::LeituraJson dados = json::LeituraJson::ler(resposta.membro("msg"));
    // "yyyy-mm-ddThh:..." becomes "dd/mm/yyyy".
    std::string data = dados.membro("dt_abate");
    data = data.substr(0, data.find('T'));
    for (char& c : data)
        if (c == '-') c = '/';
    const std::string dataAbate =
        data.size() >= 10 ? data.substr(8, 2) + "/" + data.substr(5, 2) + "/" + data.substr(0, 4)
                          : data;
    const Value pesoCarcaca =
        dados.temMembro("pesoCarcaca") ? numeroLido(dados.membro("pesoCarcaca")) : Value(0);
    const Value codigo(dados.membro("cod_barra"));
    const Value sequencial = numeroLido(dados.membro("nr_sequencial"));
    const Value lote(dados.membro("nr_lote_abate"));
    const Value selo(dados.membro("tipo_selo"));
    const Value pesoVivo = numeroLido(dados.membro("pesoVivo"));
    const Value pesoPagadoria = numeroLido(dados.membro("pesoPagadoria"));
    const Value lado = numeroLido(dados.membro("nr_lado"));
    FTransporte.Acesso.executar([&](Connection& conexao) {
        Query q(conexao, R"(
            INSERT INTO zanto_pec.carcaca_pesagem_ecotrace
                   (id_carcaca_pesagem, data_abate, codigo_barra, sequencial, numero_lote_abate,
                    tipo_selo, peso_vivo, peso_carcaca, peso_pagadoria, numero_lado)
            VALUES (:ID_CARCACA_PESAGEM, to_timestamp(:DATA_ABATE, 'DD/MM/YYYY'), :CODIGO_BARRA,
                    :SEQUENCIAL, :NUMERO_LOTE_ABATE, :TIPO_SELO, :PESO_VIVO, :PESO_CARCACA,
                    :PESO_PAGADORIA, :NUMERO_LADO))");
        q.bind("ID_CARCACA_PESAGEM", Value(static_cast<std::int64_t>(AIdCarcacaPesagem)))
            .bind("DATA_ABATE", Value(dataAbate))
            .bind("CODIGO_BARRA", codigo)
            .bind("SEQUENCIAL", sequencial)
            .bind("NUMERO_LOTE_ABATE", lote)
            .bind("TIPO_SELO", selo)
            .bind("PESO_VIVO", pesoVivo)
            .bind("PESO_CARCACA", pesoCarcaca)
            .bind("PESO_PAGADORIA", pesoPagadoria)
            .bind("NUMERO_LADO", lado);
        q.executar();
    });
}

}  // namespace zanto
