#pragma once

#include <string>
#include <vector>

#include "data/GlobalLibrary.h"
#include "system/Query.h"
#include "support/Connected.h"
#include "traceability/PlatformSupport.h"

namespace zanto::teste {

// One integration log row, as the procedure stored it.
struct LinhaLog {
    long long recurso = 0, chave = 0;
    std::string dataHora, identificador, situacao, envio, retorno, mensagem;
};

// The nine resources of the platform, in the order the configuration lists them.
inline const std::vector<std::string> kRecursosPlataforma = {
    "EnviaCorrelacionamentoAbate", "EnviaClassificacaoAbate", "SolicitaCodigoBarras",
    "EscalaAbate",                 "CancelaPeso",             "CancelaPesoMorto",
    "AtualizaPesoResgate",         "AtualizaPeso",            "ConsultaSequencial"};

// Configures the API named "ECOTRACE" for the stand-in's login at the URL, replacing any
// configuration, with its resources under "/api/<name>" (ids 70.. in the order above, the left
// out ones skipped).
inline void configurarPlataforma(const TestDatabase& banco, const std::string& url,
                                 const std::vector<std::string>& semRecurso = {}) {
    banco.admin("DELETE FROM zanto_mat.integracao_api");
    std::vector<std::pair<std::string, std::string>> recursos;
    for (const std::string& nome : kRecursosPlataforma) {
        bool fora = false;
        for (const auto& s : semRecurso) fora = fora || s == nome;
        if (fora) continue;
        // The sequence query's endpoint is a path under the base URL; the others are addresses.
        recursos.emplace_back(nome, nome == "ConsultaSequencial" ? "/api/" + nome
                                                                 : url + "/api/" + nome);
    }
    configurarPlataforma(banco, url, recursos);
}

// The recorded requests to paths other than the two token endpoints.
inline std::vector<json::LeituraJson> pedidosDeRecurso(const PlataformaSimulada& plataforma) {
    std::vector<json::LeituraJson> recursos;
    for (auto& p : plataforma.registros()) {
        const std::string caminho = p.membro("path");
        if (caminho != "/Ecotrace/Autenticacao" && caminho != "/auth/get-token")
            recursos.push_back(p);
    }
    return recursos;
}

// Every log row in the order written.
inline std::vector<LinhaLog> linhasLog() {
    std::vector<LinhaLog> linhas;
    ResultSet r = Query(conexaoPrincipal(), R"(
        SELECT id_integracao_recurso, chave, data_hora_texto, identificador, situacao,
               json_envio, json_retorno, mensagem_retorno
          FROM zanto_mat.integracao_log ORDER BY id_integracao_log)")
                      .abrir();
    for (; !r.eof(); r.proximo())
        linhas.push_back({r.valor(0).toInt64(), r.valor(1).toInt64(), r.valor(2).toString(),
                          r.valor(3).toString(), r.valor(4).toString(), r.valor(5).toString(),
                          r.valor(6).toString(), r.valor(7).toString()});
    return linhas;
}

}  // namespace zanto::teste
