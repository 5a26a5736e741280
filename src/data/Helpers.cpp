/*
 * Runs short statements on the main connection, works out the station name and decodes hexadecimal
 * text. Each database helper asks conexaoPrincipal for the connection on every call, so one lost
 * outside a transaction is reopened before the statement goes out. Values are bound, while table
 * and column names are joined into the SQL. The list helpers work on one key: LimparListaParametro
 * empties it and InserirListaParametro adds one row per call.
 */
#include "data/Helpers.h"
#include "system/Utf8.h"
#include "system/Text.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "data/GlobalLibrary.h"
#include "system/Query.h"
#include "system/SqlDialect.h"

namespace zanto {

namespace {

int digitoHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

DateTime DataHoraServidor() {
    Query q(conexaoPrincipal(),
            std::string("SELECT ") + dialeto::kDataHoraServidor + " AS \"Data\"");
    ResultSet r = q.abrir();
    return r.campo("Data").toDateTime();
}

int EmpresaSessao() {
    Query q(conexaoPrincipal(),
            "SELECT " + dialeto::rotina("ZANTO.PKG_ZANTO.GET_EMPRESA") + "() AS EMPRESA");
    ResultSet r = q.abrir();
    return r.campo("EMPRESA").toInt();
}

Value ValorConfiguracao(std::string_view coluna) {
    dialeto::exigirIdentificador(coluna, "Nome de coluna de configuração");
    if (coluna.find('.') != std::string_view::npos)
        throw std::invalid_argument("Nome de coluna de configuração inválido: \"" +
                                    std::string(coluna) + "\"");
    Query q(conexaoPrincipal(), "SELECT " + std::string(coluna) + " FROM zanto.config_zanto");
    ResultSet r = q.abrir();
    if (r.vazio()) return {};
    return r.valor(0);
}

double ProximoValorSequencia(std::string_view sequencia) {
    const std::string nome = aparar(sequencia);
    // conexaoPrincipal is called inside the try as well, so a library that was never connected
    // also ends in this message: it does not prove that the sequence is missing.
    try {
        Query q(conexaoPrincipal(), dialeto::kProximoValorPorNome);
        q.bind("SEQUENCIA", nome);
        ResultSet r = q.abrir();
        return r.campo("SEQUENCIAL").toDouble();
    } catch (const std::exception&) {
        throw std::runtime_error("Sequence " + nome + " não existe!");
    }
}

void LimparListaParametro(int chave) {
    Query q(conexaoPrincipal(), "DELETE FROM zanto.clausula_in WHERE chave = :Chave");
    q.bind("Chave", chave);
    q.executar();
}

void InserirListaParametro(int chave, const Value& valor) {
    // The value's type picks the column: an Int32 goes to numero, a Timestamp to data, a Text to
    // caracter. A type outside the cases throws before any row is written.
    const char* coluna = nullptr;
    switch (valor.tipo()) {
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::UInt8:
        case ValueType::Float32:
        case ValueType::Float64:
        case ValueType::Currency:
            coluna = "numero";
            break;
        case ValueType::Timestamp:
            coluna = "data";
            break;
        case ValueType::Text:
            coluna = "caracter";
            break;
        default:
            throw std::runtime_error("Tipo de dado inválido!");
    }
    Query q(conexaoPrincipal(), std::string("INSERT INTO zanto.clausula_in (chave, ") + coluna +
                                    ") VALUES (:Chave, :Valor)");
    q.bind("Chave", chave).bind("Valor", valor);
    q.executar();
}

// The length is checked before trimming, so padding counts towards the 15, and the refused names
// are compared before upper-casing, so their case matters. "PC1" is too short and gives way to the
// computer name, which is cut to 15 characters but not checked further: an empty one gives an
// empty result.
std::string escolherNomeEstacao(std::optional<std::string> clientName, std::string computador) {
    std::string nome;
    // A value longer than the 15 characters the host reads is treated as unusable.
    if (clientName && clientName->size() <= 15) nome = aparar(*clientName);
    const bool inutilizavel =
        nome.empty() || nome == "Console" || nome == "MS Sans Serif" || nome.size() < 4;
    if (inutilizavel) nome = computador.substr(0, 15);
    return maiusculas(nome);
}

std::string NomeEstacao() {
    const char* cliente = std::getenv("ClientName");
    char computador[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is offered, so the last zero stays and a cut name is still
    // terminated.
    if (gethostname(computador, sizeof computador - 1) != 0) computador[0] = '\0';
    return escolherNomeEstacao(cliente ? std::optional<std::string>(cliente) : std::nullopt,
                               computador);
}

bool ContemNaoDigito(std::string_view texto) {
    return std::any_of(texto.begin(), texto.end(), [](char c) { return c < '0' || c > '9'; });
}

Value BuscarValor(std::string_view tabela, std::string_view campo, std::string_view colunaChave,
                  const Value& valorChave, std::string_view condicaoExtra) {
    dialeto::exigirIdentificador(tabela, "Nome de tabela");
    dialeto::exigirIdentificador(campo, "Nome de campo");
    dialeto::exigirIdentificador(colunaChave, "Nome de coluna");
    std::string sql = "SELECT " + std::string(campo) + " FROM " + std::string(tabela) + " WHERE " +
                      std::string(colunaChave) + " = :VALOR";
    // The brackets keep an OR inside the extra condition from reaching past the key test.
    if (!condicaoExtra.empty()) sql += " AND (" + std::string(condicaoExtra) + ")";
    Query q(conexaoPrincipal(), sql);
    q.bind("VALOR", valorChave);
    ResultSet r = q.abrir();
    if (r.vazio()) return {};
    return Value(r.valor(0).toString());
}

// Four digits make one UTF-16 unit: "4100" holds the bytes 41 and 00 and gives U+0041. A last
// group of fewer than four digits is dropped.
std::string HexParaTexto(std::string_view hex) {
    std::string saida;
    char16_t alto = 0;
    for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
        int d[4];
        for (int k = 0; k < 4; ++k) d[k] = digitoHex(hex[i + std::size_t(k)]);
        if (d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) break;
        // Little-endian: first byte is the low half.
        const char16_t unidade = char16_t(((d[2] << 4 | d[3]) << 8) | (d[0] << 4 | d[1]));
        if (unidade >= 0xD800 && unidade <= 0xDBFF) {
            // A high surrogate waits for the next unit. "3DD800DE" gives D83D, then DE00, which
            // join as 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal.
            alto = unidade;
            continue;
        }
        if (unidade >= 0xDC00 && unidade <= 0xDFFF && alto) {
            acrescentarUtf8(saida,
                            0x10000 + ((char32_t(alto) - 0xD800) << 10) + (unidade - 0xDC00));
            alto = 0;
            continue;
        }
        // A waiting high half whose partner did not follow becomes U+FFFD before the current unit
        // is written.
        if (alto) acrescentarUtf8(saida, 0xFFFD);
        alto = 0;
        acrescentarUtf8(saida, unidade >= 0xDC00 && unidade <= 0xDFFF ? 0xFFFD : unidade);
    }
    if (alto) acrescentarUtf8(saida, 0xFFFD);
    return saida;
}

}  // namespace zanto
