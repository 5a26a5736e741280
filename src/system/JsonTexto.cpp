/*
 * Writes JSON text with its own escape rules and reads JSON through nlohmann. On the writing side
 * the ObjetoJson setters turn a value into JSON text at once, definir() stores it under its key,
 * and json() only joins the stored pieces. On the reading side ler() parses into a Dados tree held
 * by a shared pointer, and the accessors turn parts of it back into text through textoDoValor().
 * Nested objects and arrays pass through jsonDoValor(), which uses the writer again, so both sides
 * give the same form.
 */
#include "system/JsonTexto.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "system/Text.h"
#include "system/Utf8.h"

namespace zanto::json {

namespace {

constexpr int kProfundidadeMaxima = 200;

// Takes one UTF-16 unit; the mask keeps it to four digits, so six characters and the terminator
// fit the buffer.
void escaparUnidade(std::string& saida, unsigned unidade) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", unidade & 0xFFFFu);
    saida += buffer;
}

// Explicit ASCII ranges keep the answer free of the locale, and bytes of multi-byte characters
// fail them.
bool semEscape(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' ||
           c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '-' || c == '.' ||
           c == '_' || c == '@';
}

// Objects keep their members in the order of the text, so that a nested object is written back
// as it came (and as it was built), not sorted by key.
using Json = nlohmann::ordered_json;

// Declared ahead because the two functions call each other for nested values.
std::string textoDoValor(const Json& valor);

// Differs from textoDoValor() in strings, which are quoted and escaped here. Nested objects go
// through ObjetoJson, so its key rules apply: {"a":1,"A":2} comes back as {"a":2}, and an empty
// key throws ErroJson.
std::string jsonDoValor(const Json& valor) {
    switch (valor.type()) {
        case Json::value_t::object: {
            ObjetoJson objeto;
            for (const auto& [chave, membro] : valor.items())
                objeto.bruto(chave, jsonDoValor(membro));
            return objeto.json();
        }
        case Json::value_t::array: {
            std::vector<std::string> elementos;
            for (const auto& elemento : valor) elementos.push_back(jsonDoValor(elemento));
            return arrayJson(elementos);
        }
        case Json::value_t::string:
            return textoJson(valor.get_ref<const std::string&>());
        default:
            return textoDoValor(valor);
    }
}

std::string textoDoValor(const Json& valor) {
    switch (valor.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return valor.get<bool>() ? "true" : "false";
        // The parser gives negative whole numbers this type and the others the unsigned one; a
        // whole number beyond 64 bits arrives as a float and leaves with two decimals.
        case Json::value_t::number_integer:
            return std::to_string(valor.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return std::to_string(valor.get<std::uint64_t>());
        case Json::value_t::number_float:
            return realJson(valor.get<double>());
        // Without quotes, the string "null" and the value null give the same text.
        case Json::value_t::string:
            return valor.get<std::string>();
        case Json::value_t::object:
        case Json::value_t::array:
            return jsonDoValor(valor);
        default:
            return {};
    }
}

}  // namespace

std::string textoJson(std::string_view utf8) {
    std::string saida;
    saida.reserve(utf8.size() + 2);
    saida += '"';
    // The ASCII character just handled, or 0 after a longer one; only the "/" case looks at it.
    char anterior = 0;
    for (std::size_t p = 0; p < utf8.size();) {
        const char c = utf8[p];
        switch (c) {
            case '\b':
                saida += "\\b";
                break;
            case '\t':
                saida += "\\t";
                break;
            case '\n':
                saida += "\\n";
                break;
            case '\f':
                saida += "\\f";
                break;
            case '\r':
                saida += "\\r";
                break;
            case '"':
                saida += "\\\"";
                break;
            case '\\':
                saida += "\\\\";
                break;
            case '/':
                saida += anterior == '<' ? "\\/" : "/";
                break;
            default:
                if (semEscape(c)) {
                    saida += c;
                } else {
                    char32_t codigo = 0;
                    const std::size_t n = lerCaractereUtf8(utf8, p, codigo);
                    if (n == 0) {
                        escaparUnidade(saida, static_cast<unsigned char>(c));
                    } else {
                        if (codigo >= 0x10000) {
                            codigo -= 0x10000;
                            escaparUnidade(saida, 0xD800 + unsigned(codigo >> 10));
                            escaparUnidade(saida, 0xDC00 + unsigned(codigo & 0x3FF));
                        } else {
                            escaparUnidade(saida, unsigned(codigo));
                        }
                        // The continue below skips the shared update at the end of the loop, so
                        // both variables are set here; "<" itself takes this path.
                        anterior = n == 1 ? c : 0;
                        p += n;
                        continue;
                    }
                }
        }
        anterior = c;
        ++p;
    }
    saida += '"';
    return saida;
}

std::string realJson(double valor) {
    // JSON has no form for NaN or infinity, which to_chars would write as words.
    if (!std::isfinite(valor)) throw ErroJson("Valor numérico inválido para JSON");
    // Always "." as separator, whatever LC_NUMERIC the host process runs with (printf would
    // write "250,50" under a Portuguese locale). Room for the largest double in fixed form.
    char buffer[400];
    // The longest result has a sign, 309 digits, the point and two decimals: 313 characters.
    const auto [fim, erro] =
        std::to_chars(buffer, buffer + sizeof buffer, valor, std::chars_format::fixed, 2);
    if (erro != std::errc()) throw ErroJson("Valor numérico inválido para JSON");
    std::string texto(buffer, fim);
    // A small negative such as -0.001 rounds to "-0.00"; the sign is dropped.
    if (texto == "-0.00") texto = "0.00";
    return "\"" + texto + "\"";
}

// The value must already be JSON text. On a replacement the first spelling of the key stays:
// "Nome" then "NOME" leaves "Nome" with the second value.
ObjetoJson& ObjetoJson::definir(std::string_view chave, std::string valor) {
    if (chave.empty()) throw ErroJson("Null key.");
    for (auto& [existente, atual] : membros_)
        if (igualSemCaixa(existente, chave)) {
            atual = std::move(valor);
            return *this;
        }
    membros_.emplace_back(std::string(chave), std::move(valor));
    return *this;
}

ObjetoJson& ObjetoJson::texto(std::string_view chave, std::string_view valorUtf8) {
    return definir(chave, textoJson(valorUtf8));
}
ObjetoJson& ObjetoJson::inteiro(std::string_view chave, std::int64_t valor) {
    return definir(chave, std::to_string(valor));
}
// realJson() runs before definir(), so a value it refuses leaves the object unchanged.
ObjetoJson& ObjetoJson::real(std::string_view chave, double valor) {
    return definir(chave, realJson(valor));
}
ObjetoJson& ObjetoJson::booleano(std::string_view chave, bool valor) {
    return definir(chave, valor ? "true" : "false");
}
ObjetoJson& ObjetoJson::nulo(std::string_view chave) {
    return definir(chave, "null");
}
ObjetoJson& ObjetoJson::bruto(std::string_view chave, std::string jsonTexto) {
    return definir(chave, std::move(jsonTexto));
}

// Only keys are escaped here, as the values were encoded when added; without members the result is
// {}.
std::string ObjetoJson::json() const {
    std::string saida = "{";
    bool primeiro = true;
    for (const auto& [chave, valor] : membros_) {
        if (!primeiro) saida += ',';
        primeiro = false;
        saida += textoJson(chave);
        saida += ':';
        saida += valor;
    }
    saida += '}';
    return saida;
}

// Elements are joined as they are, so plain strings must pass through textoJson() first; an empty
// list gives [].
std::string arrayJson(const std::vector<std::string>& elementosJson) {
    std::string saida = "[";
    for (std::size_t i = 0; i < elementosJson.size(); ++i) {
        if (i > 0) saida += ',';
        saida += elementosJson[i];
    }
    saida += ']';
    return saida;
}

// Defined here so that the header needs no nlohmann include; copies of a LeituraJson share one
// read-only tree.
struct LeituraJson::Dados {
    Json valor;
};

LeituraJson::LeituraJson(std::shared_ptr<const Dados> dados) : dados_(std::move(dados)) {}

LeituraJson LeituraJson::ler(std::string_view texto) {
    auto dados = std::make_shared<Dados>();
    // Deep nesting is refused while parsing, so that nothing later recurses without bound.
    const Json::parser_callback_t limite = [](int profundidade, Json::parse_event_t, Json&) {
        if (profundidade > kProfundidadeMaxima)
            throw ErroJson("JSON aninhado demais (mais de " + std::to_string(kProfundidadeMaxima) +
                           " níveis)");
        // Returning false would drop the value from the tree.
        return true;
    };
    // The ErroJson from the callback is no nlohmann exception and passes both handlers unchanged;
    // parse_error comes first because it derives from Json::exception.
    try {
        dados->valor = Json::parse(texto.begin(), texto.end(), limite);
    } catch (const Json::parse_error& erro) {
        // Only the position: the parser's own text quotes the input, which may hold a token.
        throw ErroJson("JSON inválido (posição " + std::to_string(erro.byte) + ")");
    } catch (const Json::exception& erro) {
        // Reached, for example, by a number too large for a double, such as 1e999.
        throw ErroJson("JSON inválido (" + std::to_string(erro.id) + ")");
    }
    return LeituraJson(std::move(dados));
}

bool LeituraJson::ehObjeto() const {
    return dados_->valor.is_object();
}
bool LeituraJson::ehArray() const {
    return dados_->valor.is_array();
}

// Gives false for a value that is no object, where membro() throws.
bool LeituraJson::temMembro(std::string_view nome) const {
    return dados_->valor.is_object() && dados_->valor.contains(nome);
}

std::string LeituraJson::membro(std::string_view nome) const {
    if (!dados_->valor.is_object()) throw ErroJson("O texto JSON não é um objeto");
    const auto achado = dados_->valor.find(nome);
    if (achado == dados_->valor.end())
        throw ErroJson("Membro \"" + std::string(nome) + "\" não encontrado no JSON");
    return textoDoValor(*achado);
}

// The array check matters because nlohmann's size() also counts object members and gives 1 for a
// scalar.
std::size_t LeituraJson::quantidade() const {
    return dados_->valor.is_array() ? dados_->valor.size() : 0;
}

// Indexes start at 0. The element is copied into its own Dados, so it outlives the array, at a
// cost that grows with its size.
LeituraJson LeituraJson::elemento(std::size_t indice) const {
    if (!dados_->valor.is_array() || indice >= dados_->valor.size())
        throw ErroJson("Elemento " + std::to_string(indice) + " não existe no JSON");
    auto dados = std::make_shared<Dados>();
    dados->valor = dados_->valor[indice];
    return LeituraJson(std::move(dados));
}

// A top-level string comes back without quotes, so the result is not necessarily JSON that ler()
// accepts.
std::string LeituraJson::texto() const {
    return textoDoValor(dados_->valor);
}

}  // namespace zanto::json
