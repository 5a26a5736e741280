/*
 * Loads a company's CNPJ and an API's user, password and URL from the database, then splits the
 * URL into host and port. Both constructors set the database name or the connection first and then
 * call carregar, which uses FIsDBX to choose between them. The later setters change only the held
 * values and do not query again.
 */
#include "traceability/TFMXAutenticacao.h"

#include <stdexcept>

#include "system/Query.h"
#include "system/Text.h"
#include "traceability/AcessoBanco.h"

namespace zanto {

namespace {

constexpr const char* kSqlEmpresa =
    "SELECT CGC FROM ZANTO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";

// By name when the id is 0, otherwise by id.
constexpr const char* kSqlApi =
    "SELECT USUARIO, SENHA, URL FROM ZANTO_MAT.INTEGRACAO_API "
    " WHERE Upper(NOME) = CAST(:NOME AS varchar) AND CAST(:ID_INTEGRACAO_API AS numeric) = 0 "
    "UNION ALL "
    "SELECT USUARIO, SENHA, URL FROM ZANTO_MAT.INTEGRACAO_API "
    " WHERE ID_INTEGRACAO_API = CAST(:ID_INTEGRACAO_API AS numeric)";

// The first n characters of a UTF-8 text.
std::string primeirosCaracteres(const std::string& texto, std::size_t n) {
    // Counts lead bytes and takes their continuation bytes (10xxxxxx) along, so a cut never splits
    // a character: n = 1 on "é1" keeps two bytes.
    std::size_t bytes = 0, caracteres = 0;
    while (bytes < texto.size() && caracteres < n) {
        ++bytes;
        while (bytes < texto.size() && (static_cast<unsigned char>(texto[bytes]) & 0xC0) == 0x80)
            ++bytes;
        ++caracteres;
    }
    return texto.substr(0, bytes);
}

}  // namespace

std::string limparCNPJ(const std::string& cgc) {
    std::string saida;
    for (const char c : cgc)
        if (c != '/' && c != '-' && c != '.') saida += c;
    return saida;
}

// Only the first ":" splits and a path is not removed: "//srv:8080/v1" gives host "srv" and port
// "8080/v1", while "//srv/v1" gives host "srv/v1" and an empty port.
void separarHostPorta(const std::string& url, std::string& host, std::string& porta) {
    const auto barras = url.find("//");
    const std::string resto =
        barras != std::string::npos ? url.substr(barras + 2) : (url.empty() ? url : url.substr(1));
    const auto doisPontos = resto.find(':');
    if (doisPontos == std::string::npos) {
        host = resto;
        porta.clear();
    } else {
        host = resto.substr(0, doisPontos);
        porta = primeirosCaracteres(resto.substr(doisPontos + 1), 10);
    }
}

TFMXAutenticacao::TFMXAutenticacao(const std::string& ADBNAME, int ACodigoEmpresa,
                                   const std::string& ANomeAPI, int AIDAPI)
    : FDBNAME(ADBNAME) {
    carregar(ACodigoEmpresa, ANomeAPI, AIDAPI);
    // Runs after the load, so it also catches an API that has no row, whose URL is still empty.
    if (aparar(FBASEURL).empty())
        throw std::runtime_error("Atenção! URL não informada na API ECOTRACE");
}

TFMXAutenticacao::TFMXAutenticacao(Connection* ASQLConnection, int ACodigoEmpresa,
                                   const std::string& ANomeAPI, int AIDAPI)
    : FSQLConnection(ASQLConnection), FIsDBX(true) {
    // FIsDBX is already true here, which carregar needs in order to use the connection instead of
    // the empty name.
    carregar(ACodigoEmpresa, ANomeAPI, AIDAPI);
}

void TFMXAutenticacao::carregar(int ACodigoEmpresa, const std::string& ANomeAPI, int AIDAPI) {
    const AcessoBanco acesso =
        FIsDBX ? AcessoBanco::porConexao(FSQLConnection) : AcessoBanco::porNome(FDBNAME);
    acesso.executar([&](Connection& conexao) {
        Query empresa(conexao, kSqlEmpresa);
        empresa.bind("CODIGO_EMPRESA", ACodigoEmpresa);
        const ResultSet cgc = empresa.abrir();
        // An unknown company gives an empty CNPJ, not an error.
        FCNPJ = cgc.vazio() ? std::string() : limparCNPJ(cgc.campo("CGC").toString());

        Query api(conexao, kSqlApi);
        // The query upper-cases only the stored name, so ANomeAPI has to arrive in upper case to
        // match. The name counts only when AIDAPI is 0.
        api.bind("NOME", ANomeAPI).bind("ID_INTEGRACAO_API", AIDAPI);
        const ResultSet linha = api.abrir();
        if (!linha.vazio()) {
            FEMAIL = linha.campo("USUARIO").toString();
            FSENHA = linha.campo("SENHA").toString();
            FBASEURL = linha.campo("URL").toString();
        }
    });
    separarHostPorta(FBASEURL, FHOST, FPORTA);
}

void TFMXAutenticacao::setDBNAME(const std::string& valor) {
    if (valor == FDBNAME) return;
    FDBNAME = valor;
    // At most one of name and connection is set at a time, and FIsDBX tells which mode holds; both
    // setters keep this. The CNPJ and login data stay those of the earlier load.
    FSQLConnection = nullptr;
    FIsDBX = false;
}

void TFMXAutenticacao::setSQLCONNECTION(Connection* valor) {
    if (valor == FSQLConnection) return;
    FSQLConnection = valor;
    FDBNAME.clear();
    FIsDBX = true;
}

}  // namespace zanto
