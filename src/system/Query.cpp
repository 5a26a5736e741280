/*
 * Runs SQL with named parameters through libpq and turns the text-format rows into typed values.
 * Building a Query rewrites ":name" to "$n" and creates one value slot for each distinct name;
 * bind fills the slots by name. Both abrir and executar go through rodar, which insists on a value
 * for every slot, prepares the converted text and executes it. From the result, abrir derives one
 * Column per field and uses its kind to read each cell, while executar takes just the row count.
 * Only descrever works without bound values, because it prepares the statement but does not
 * execute it.
 */
#include "system/Query.h"
#include "system/Text.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "system/Connection.h"
#include "system/DatabaseError.h"
#include "system/PgResult.h"

namespace zanto {

namespace {

// Type OIDs of pg_type that the data layer distinguishes.
enum : unsigned {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// Digits count as name characters, even in first place, so ":1" is read as a parameter named "1".
// The cast is needed because isalnum is undefined for negative char values.
bool caractereDeNome(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Expects a non-null value: rodar skips nulls before calling it, since they are sent without any
// text.
std::string textoDoParametro(const Value& valor) {
    switch (valor.tipo()) {
        case ValueType::Boolean:
            return valor.toBool() ? "true" : "false";
        case ValueType::Timestamp:
            return formatarIso(valor.toDateTime());
        default:
            return valor.toString();
    }
}

// The kind chosen by descreverColuna decides how the text is read; the OID is needed only to tell
// a timestamp with time zone from the other date types.
Value lerValor(const Column& coluna, unsigned oid, const char* texto, int tamanho) {
    const std::string_view bruto(texto, std::size_t(tamanho));
    switch (coluna.tipo) {
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64: {
            std::int64_t numero = 0;
            auto [fim, erro] = std::from_chars(bruto.data(), bruto.data() + bruto.size(), numero);
            // from_chars stops at the first character it cannot use, so the end is compared too:
            // "12.5" would otherwise pass as 12. Text that is not wholly an integer, or does not
            // fit in 64 bits, falls through to an exact decimal.
            if (erro == std::errc() && fim == bruto.data() + bruto.size())
                return Value::inteiro(coluna.tipo, numero);
            return Value::decimal(std::string(bruto));
        }
        case ValueType::Float64:
        {
            // The server writes "1.5" whatever the process locale is; strtod would follow
            // LC_NUMERIC (a comma under a Portuguese locale) and read it as 1.
            double numero = 0;
            auto [fim, erro] = std::from_chars(bruto.data(), bruto.data() + bruto.size(), numero);
            if (erro == std::errc() && fim == bruto.data() + bruto.size())
                return Value::real(ValueType::Float64, numero);
            if (bruto == "NaN") return Value::real(ValueType::Float64, std::nan(""));
            if (bruto == "Infinity" || bruto == "-Infinity")
                return Value::real(ValueType::Float64, bruto.front() == '-'
                                                           ? -HUGE_VAL : HUGE_VAL);
            throw std::runtime_error("Valor numérico inválido: " + std::string(bruto));
        }
        case ValueType::Decimal:
            return Value::decimal(std::string(bruto));
        case ValueType::Boolean:
            // In text format the server writes booleans as "t" and "f".
            return Value(bruto == "t");
        case ValueType::Timestamp: {
            std::string_view data = bruto;
            if (oid == kTimestampTz) {
                // Drop the "+hh" offset: the session shows local time already.
                const auto sinal = data.find_last_of("+-");
                // The date part "2024-03-05" fills positions 0 to 9, so a sign counts as an offset
                // only after position 10. In "2024-03-05 10:20:30-03" the last sign is at 19 and
                // the cut leaves "2024-03-05 10:20:30"; without an offset the last sign found is
                // the hyphen at 7, and nothing is cut.
                if (sinal != std::string_view::npos && sinal > 10) data = data.substr(0, sinal);
            }
            if (auto lida = lerIso(data)) return Value(*lida);
            // A date that lerIso cannot read is kept as text instead of failing the whole result,
            // so a Timestamp column may hold a text value.
            return Value(std::string(bruto));
        }
        default:
            return Value(std::string(bruto));
    }
}

}  // namespace

Column descreverColuna(std::string nome, unsigned tipoOid, int modificador) {
    Column coluna;
    coluna.nome = std::move(nome);
    switch (tipoOid) {
        case kNumeric:
            // The server adds 4 to the packed precision and scale, and sends -1 for a numeric
            // declared without them.
            if (modificador < 4) {
                coluna.tipo = ValueType::Decimal;
                break;
            }
            // Precision sits in the high 16 bits and scale in the low 16. For numeric(10,2) the
            // modifier is 655366; less 4 it is 655362, which splits into 10 and 2 and so reads as
            // Float64.
            coluna.precisao = ((modificador - 4) >> 16) & 0xFFFF;
            coluna.escala = (modificador - 4) & 0xFFFF;
            // The integer limits follow what surely fits: two digits reach 99 in 8 bits, four
            // reach 9999 in 16, eight reach 99999999 in 32. A numeric(9,0) is past the last limit
            // and stays Decimal.
            if (coluna.escala >= 1 && coluna.escala <= 38 && coluna.precisao <= 38)
                coluna.tipo = ValueType::Float64;
            else if (coluna.escala == 0 && coluna.precisao <= 2)
                coluna.tipo = ValueType::Int8;
            else if (coluna.escala == 0 && coluna.precisao <= 4)
                coluna.tipo = ValueType::Int16;
            else if (coluna.escala == 0 && coluna.precisao <= 8)
                coluna.tipo = ValueType::Int32;
            else
                coluna.tipo = ValueType::Decimal;
            break;
        case kInt2:
            coluna.tipo = ValueType::Int16;
            break;
        case kInt4:
            coluna.tipo = ValueType::Int32;
            break;
        // The host database has no 64-bit integer columns: counts and sums come as its
        // unconstrained numbers, which stay exact decimals.
        case kInt8:
            coluna.tipo = ValueType::Decimal;
            break;
        case kFloat4:
        case kFloat8:
            coluna.tipo = ValueType::Float64;
            break;
        case kBool:
            coluna.tipo = ValueType::Boolean;
            break;
        case kDate:
        case kTimestamp:
        case kTimestampTz:
            coluna.tipo = ValueType::Timestamp;
            break;
        case kVarchar:
        case kBpchar:
            coluna.tipo = ValueType::Text;
            // The declared length also carries the extra 4: varchar(30) arrives as 34 and gives
            // 30, while -1, for no declared length, gives 0.
            coluna.tamanho = modificador >= 4 ? modificador - 4 : 0;
            break;
        case kText:
        case kBytea:
            coluna.tipo = ValueType::Text;
            coluna.objetoGrande = true;
            break;
        default:
            coluna.tipo = ValueType::Text;
            break;
    }
    return coluna;
}

std::string nomeDeColuna(std::string_view nome) {
    // A single upper-case letter keeps the whole name as it is: "total" becomes "TOTAL", but
    // "Total" is not touched.
    const bool temMaiuscula = std::any_of(nome.begin(), nome.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c));
    });
    return temMaiuscula ? std::string(nome) : maiusculas(nome);
}

int ResultSet::indiceCampo(std::string_view nome) const {
    // With duplicate names, as in a join that selects two "id" columns, the first one wins; the
    // others can be reached only by index.
    for (std::size_t i = 0; i < colunas_.size(); ++i)
        if (igualSemCaixa(colunas_[i].nome, nome)) return int(i);
    return -1;
}

const Column& ResultSet::coluna(std::string_view nome) const {
    const int indice = indiceCampo(nome);
    if (indice < 0) throw std::runtime_error("Field '" + std::string(nome) + "' not found");
    return colunas_[std::size_t(indice)];
}

const Value& ResultSet::campo(std::string_view nome) const {
    const int indice = indiceCampo(nome);
    if (indice < 0) throw std::runtime_error("Field '" + std::string(nome) + "' not found");
    return valor(std::size_t(indice));
}

const Value& ResultSet::valor(std::size_t coluna) const {
    return valor(atual_, coluna);
}

const Value& ResultSet::valor(std::size_t linha, std::size_t coluna) const {
    // The cursor is not checked when it moves: proximo can leave it one past the last row and
    // irPara accepts any number. This test is what stops a read outside the rows, including after
    // tomarLinhas has emptied them.
    if (linha >= linhas_.size())
        throw std::runtime_error("Operation not applicable: no current record");
    if (coluna >= colunas_.size()) throw std::runtime_error("Field index out of range");
    return linhas_[linha][coluna];
}

namespace {

// End (one past) of the quoted text or identifier opened by the quote at `inicio`: the same
// quote doubled stays inside; with `barraEscapa` (an E'' string) a backslash escapes the next
// character. Unterminated: the end of the statement.
std::size_t fimDeAspas(std::string_view sql, std::size_t inicio, bool barraEscapa) {
    const char aspa = sql[inicio];
    std::size_t i = inicio + 1;
    while (i < sql.size()) {
        if (barraEscapa && sql[i] == '\\') {
            // After a backslash at the very end, i passes the size; the loop then stops and the
            // size is returned, so the result never exceeds the statement.
            i += 2;
            continue;
        }
        if (sql[i] == aspa) {
            // In 'it''s' the two middle quotes are skipped as a pair, and only the last one ends
            // the text.
            if (i + 1 < sql.size() && sql[i + 1] == aspa) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// The tag of a dollar quote ("$$" or "$name$") starting at `inicio`, or empty when none starts
// there ("$1" is a positional parameter).
std::string_view tagDolar(std::string_view sql, std::size_t inicio) {
    std::size_t i = inicio + 1;
    if (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i]))) return {};
    // Bytes from 0x80 up are accepted so that a tag may contain non-ASCII letters in UTF-8.
    while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' ||
                              static_cast<unsigned char>(sql[i]) >= 0x80))
        ++i;
    if (i >= sql.size() || sql[i] != '$') return {};
    return sql.substr(inicio, i + 1 - inicio);
}

// End (one past) of a block comment starting at `inicio`; block comments nest.
std::size_t fimDeComentario(std::string_view sql, std::size_t inicio) {
    int nivel = 0;
    std::size_t i = inicio;
    while (i + 1 < sql.size()) {
        if (sql[i] == '/' && sql[i + 1] == '*') {
            ++nivel;
            i += 2;
        } else if (sql[i] == '*' && sql[i + 1] == '/') {
            i += 2;
            if (--nivel == 0) return i;
        } else {
            ++i;
        }
    }
    return sql.size();
}

}  // namespace

// Makes one pass over the text. Each branch either copies a stretch unchanged or replaces a
// parameter, and must advance i. Stretches in which a colon is not a parameter are recognised
// first and copied whole.
std::string converterParametros(std::string_view sql, std::vector<std::string>& nomes) {
    std::string saida;
    saida.reserve(sql.size() + 8);
    nomes.clear();
    const std::size_t n = sql.size();
    std::size_t i = 0;
    // Copies from the current position up to `fim` and moves there; `fim` must not be before i.
    auto copiarAte = [&](std::size_t fim) {
        saida.append(sql.substr(i, fim - i));
        i = fim;
    };
    // True when the character before position p continues a word (an identifier or a number).
    auto depoisDeNome = [&](std::size_t p) { return p > 0 && caractereDeNome(sql[p - 1]); };
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // E'...' (escape string): a backslash escapes the quote after it.
            const bool escape = c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') &&
                                !depoisDeNome(i - 1);
            copiarAte(fimDeAspas(sql, i, escape));
        } else if (c == '$' && !depoisDeNome(i) && !tagDolar(sql, i).empty()) {
            const std::string_view tag = tagDolar(sql, i);
            // The search starts after the opening tag, or it would find that tag itself. An
            // unclosed quote runs to the end of the statement.
            const std::size_t fecha = sql.find(tag, i + tag.size());
            copiarAte(fecha == std::string_view::npos ? n : fecha + tag.size());
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const std::size_t fim = sql.find('\n', i);
            copiarAte(fim == std::string_view::npos ? n : fim);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            copiarAte(fimDeComentario(sql, i));
        } else if (c == ':' && i + 1 < n && (sql[i + 1] == ':' || sql[i + 1] == '=')) {
            // Both characters are consumed together: if only the first were, the second colon of
            // "x::date" would start a parameter called DATE.
            copiarAte(i + 2);
        } else if (c == ':' && i + 1 < n && caractereDeNome(sql[i + 1]) && !depoisDeNome(i)) {
            // A colon right after a name or number does not get here, so the array slice "a[1:n]"
            // is left alone.
            std::size_t fim = i + 1;
            while (fim < n && caractereDeNome(sql[fim])) ++fim;
            // Names are compared in upper case and a repeated one reuses its number: "a = :id or b
            // = :Id or c = :x" becomes "a = $1 or b = $1 or c = $2", with names ID and X.
            const std::string nome = maiusculas(sql.substr(i + 1, fim - i - 1));
            auto achado = std::find(nomes.begin(), nomes.end(), nome);
            if (achado == nomes.end()) {
                nomes.push_back(nome);
                // push_back may move the elements, which would leave the old iterator invalid.
                achado = nomes.end() - 1;
            }
            saida += '$';
            saida += std::to_string(achado - nomes.begin() + 1);
            i = fim;
        } else {
            saida += c;
            ++i;
        }
    }
    return saida;
}

namespace {

// Reads only column metadata, so it serves both an executed result and the description of a
// prepared statement, which has no rows.
std::vector<Column> colunasDoResultado(PGresult* r) {
    std::vector<Column> colunas;
    colunas.reserve(std::size_t(PQnfields(r)));
    for (int c = 0; c < PQnfields(r); ++c) {
        colunas.push_back(
            descreverColuna(nomeDeColuna(PQfname(r, c)), PQftype(r, c), PQfmod(r, c)));
        colunas.back().nomeOriginal = PQfname(r, c);
    }
    return colunas;
}

}  // namespace

// Defined here so that the header does not depend on libpq. It must stay alive while the raw
// PGresult pointer taken from it is in use.
struct Query::Execucao {
    PgResult resultado;
};

// Keeps a reference to the connection, which must outlive the query. The conversion comes first
// because it fills nomes_, which sizes the two parallel lists.
Query::Query(Connection& conexao, std::string sql) : conexao_(conexao) {
    convertido_ = converterParametros(sql, nomes_);
    valores_.resize(nomes_.size());
    definidos_.assign(nomes_.size(), false);
}

Query& Query::bind(std::string_view nome, Value valor) {
    // Upper-cased to match the names stored by converterParametros. Binding again replaces the
    // value, and values stay set between runs; a null value also counts as set.
    const std::string chave = maiusculas(nome);
    const auto achado = std::find(nomes_.begin(), nomes_.end(), chave);
    if (achado == nomes_.end())
        throw std::runtime_error("Parameter '" + std::string(nome) + "' not found");
    const auto indice = std::size_t(achado - nomes_.begin());
    valores_[indice] = std::move(valor);
    definidos_[indice] = true;
    return *this;
}

Query::Execucao Query::rodar() {
    for (std::size_t i = 0; i < nomes_.size(); ++i)
        if (!definidos_[i]) throw std::runtime_error("No value for parameter '" + nomes_[i] + "'");
    // Sized once and never grown, because `ponteiros` keeps addresses into these strings until the
    // call to the server ends.
    std::vector<std::string> textos(valores_.size());
    std::vector<const char*> ponteiros(valores_.size(), nullptr);
    for (std::size_t i = 0; i < valores_.size(); ++i) {
        // The pointer stays null, which libpq sends as SQL NULL; an empty string would be a
        // different value.
        if (valores_[i].isNull()) continue;
        textos[i] = textoDoParametro(valores_[i]);
        // libpq takes parameters as C strings: a NUL would silently cut the value there.
        if (textos[i].find('\0') != std::string::npos)
            throw DatabaseError("O valor do parâmetro " + nomes_[i] +
                                    " contém um caractere nulo, que o banco de dados não aceita.",
                                "22021");
        ponteiros[i] = textos[i].c_str();
    }
    PGconn* pg = conexao_.handle();
    const std::string& nome = conexao_.preparado(convertido_, int(ponteiros.size()));
    conexao_.contarStatement();
    PgResult resultado(conexao_.aguardarServidor([&] {
        // The null arrays leave parameter types to the server and mark every value as text. The
        // final 0 asks for results in text format, which lerValor depends on.
        return PQexecPrepared(pg, nome.c_str(), int(ponteiros.size()), ponteiros.data(), nullptr,
                              nullptr, 0);
    }));
    verificarResultado(pg, resultado.get());
    return Execucao{std::move(resultado)};
}

std::vector<Column> Query::descrever() {
    PGconn* pg = conexao_.handle();
    const std::string& nome = conexao_.preparado(convertido_, int(nomes_.size()));
    PgResult resultado(
        conexao_.aguardarServidor([&] { return PQdescribePrepared(pg, nome.c_str()); }));
    verificarResultado(pg, resultado.get());
    return colunasDoResultado(resultado.get());
}

ResultSet Query::abrir() {
    Execucao execucao = rodar();
    PGresult* r = execucao.resultado.get();
    const int quantidadeColunas = PQnfields(r);
    std::vector<Column> colunas = colunasDoResultado(r);
    std::vector<unsigned> oids;
    // Column does not keep the OID, but lerValor needs it, so the OIDs are held in a list parallel
    // to the columns.
    for (int c = 0; c < quantidadeColunas; ++c) oids.push_back(PQftype(r, c));
    const int quantidadeLinhas = PQntuples(r);
    std::vector<std::vector<Value>> linhas(static_cast<std::size_t>(quantidadeLinhas));
    for (int l = 0; l < quantidadeLinhas; ++l) {
        auto& linha = linhas[std::size_t(l)];
        linha.reserve(colunas.size());
        for (int c = 0; c < quantidadeColunas; ++c) {
            // PQgetvalue gives an empty string for a NULL, so without this test it could not be
            // told from an empty text.
            if (PQgetisnull(r, l, c)) {
                linha.emplace_back();
                continue;
            }
            linha.push_back(lerValor(colunas[std::size_t(c)], oids[std::size_t(c)],
                                     PQgetvalue(r, l, c), PQgetlength(r, l, c)));
        }
    }
    return ResultSet(std::move(colunas), std::move(linhas));
}

long long Query::executar() {
    Execucao execucao = rodar();
    const char* afetadas = PQcmdTuples(execucao.resultado.get());
    // PQcmdTuples gives an empty string for commands that report no row count, such as CREATE
    // TABLE; these return 0.
    return (afetadas && *afetadas) ? std::atoll(afetadas) : 0;
}

}  // namespace zanto
