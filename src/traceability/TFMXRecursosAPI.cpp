/*
 * Finds a resource row with one query and hands back its endpoint, in a mode fixed by the
 * constructor. Connection mode keeps a single query and rebinds only the resource name; name mode
 * opens access by database name and builds the query anew for each lookup. Both modes end in the
 * same steps, which store the row id and then check the endpoint. A non-zero API id switches off
 * the by-name half of the query.
 */
#include "traceability/TFMXRecursosAPI.h"

#include <stdexcept>

#include "system/Query.h"
#include "system/Text.h"

namespace zanto {

namespace {

// By API name (ignoring case) when the id is 0, otherwise by API id; the resource name exactly.
constexpr const char* kSqlRecurso =
    "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE "
    "  FROM ZANTO_MAT.INTEGRACAO_RECURSO R "
    " INNER JOIN ZANTO_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API "
    " WHERE Upper(A.NOME) = Upper(CAST(:NOME AS varchar)) "
    "   AND R.NOME_RECURSO = CAST(:NOME_RECURSO AS varchar) "
    "   AND CAST(:ID_INTEGRACAO_API AS numeric) = 0 "
    "UNION ALL "
    "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE "
    "  FROM ZANTO_MAT.INTEGRACAO_RECURSO R "
    " INNER JOIN ZANTO_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API "
    " WHERE A.ID_INTEGRACAO_API = CAST(:ID_INTEGRACAO_API AS numeric) "
    "   AND R.NOME_RECURSO = CAST(:NOME_RECURSO AS varchar)";

}  // namespace

std::string mensagemRecursoNaoEncontrado(const std::string& ANomeRecurso) {
    return ANomeRecurso + " , Recurso não encontrado/não cadastrado";
}

TFMXRecursosAPI::TFMXRecursosAPI(const std::string& ADBNAME, const std::string& ANomeAPI,
                                 int AIDAPI)
    : FDBNAME(ADBNAME), FNOMEAPI(ANomeAPI), FIDAPI(AIDAPI) {}

TFMXRecursosAPI::TFMXRecursosAPI(Connection* ASQLConnection, const std::string& ANomeAPI,
                                 int AIDAPI)
    : FSQLConnection(ASQLConnection), FIsDBX(true), FNOMEAPI(ANomeAPI), FIDAPI(AIDAPI) {
    if (!ASQLConnection) throw std::invalid_argument("TFMXRecursosAPI: conexão nula");
    // The connection is borrowed and never freed here, so it has to outlive this object and its
    // kept query.
    FBuscaRecursoDBX = std::make_unique<Query>(*ASQLConnection, kSqlRecurso);
    // These two values stay bound for the object's life; BuscarRecurso relies on that and supplies
    // only NOME_RECURSO.
    FBuscaRecursoDBX->bind("NOME", ANomeAPI).bind("ID_INTEGRACAO_API", AIDAPI);
}

// Defined here because the header only forward-declares Query, and unique_ptr needs the complete
// type to delete it.
TFMXRecursosAPI::~TFMXRecursosAPI() = default;

std::string TFMXRecursosAPI::BuscarRecurso(const std::string& ANomeRecurso) {
    ResultSet linha;
    if (FIsDBX) {
        FBuscaRecursoDBX->bind("NOME_RECURSO", ANomeRecurso);
        linha = FBuscaRecursoDBX->abrir();
    } else {
        AcessoBanco::porNome(FDBNAME).executar([&](Connection& conexao) {
            Query busca(conexao, kSqlRecurso);
            busca.bind("NOME", FNOMEAPI)
                .bind("ID_INTEGRACAO_API", FIDAPI)
                .bind("NOME_RECURSO", ANomeRecurso);
            linha = busca.abrir();
        });
    }
    // The id is kept before the check: a blank endpoint still leaves its row's id for the log.
    FULTIMOIDINTEGRACAO = linha.vazio() ? 0 : linha.campo("ID_INTEGRACAO_RECURSO").toInt();
    // A missing row and a blank endpoint both become an empty string and share one failure. A row
    // with id 42 and endpoint "  " still leaves 42 stored, while no row leaves 0.
    const std::string endpoint =
        linha.vazio() ? std::string() : aparar(linha.campo("STORED_PROCEDURE").toString());
    if (endpoint.empty()) throw std::runtime_error(mensagemRecursoNaoEncontrado(ANomeRecurso));
    return endpoint;
}

}  // namespace zanto
