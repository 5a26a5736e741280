#pragma once

#include <string>
#include <vector>

#include "data/GlobalLibrary.h"
#include "platform/Query.h"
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

// Configures the API named "ECOTRACE" (id 7) for the stand-in's login at the URL, with its
// resources (ids 701..709 in the order above) under "/api/<name>", except those left out.
inline void configurarPlataforma(const TestDatabase& banco, const std::string& url,
                                 const std::vector<std::string>& semRecurso = {}) {
    std::string sql =
        "DELETE FROM zanto_mat.integracao_api; "
        "INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url) "
        "VALUES (7, 'ECOTRACE', '" +
        std::string(kEmailPlataforma) + "', '" + kSenhaPlataforma + "', '" + url + "');";
    for (std::size_t i = 0; i < kRecursosPlataforma.size(); ++i) {
        const std::string& nome = kRecursosPlataforma[i];
        bool fora = false;
        for (const auto& s : semRecurso) fora = fora || s == nome;
        if (fora) continue;
        // The sequence query's endpoint is a path under the base URL; the others are addresses.
        const std::string endereco =
            nome == "ConsultaSequencial" ? "/api/" + nome : url + "/api/" + nome;
        sql += "INSERT INTO zanto_mat.integracao_recurso VALUES (" + std::to_string(701 + i) +
               ", 7, '" + nome + "', '" + endereco + "');";
    }
    banco.admin(sql);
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
