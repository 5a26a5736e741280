#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The platform's JSON text form. The writer is ours because the exact bytes reach the outside
// platform and the integration log: no blanks between tokens, members in insertion order, keys
// unique without regard to case, floating-point values as two-decimal strings, and a fixed escape
// table (letters, digits and ! $ ' ( ) * - . _ @ as they are; \b \t \n \f \r \" \\; "/" escaped
// after "<"; everything else, blank and non-ASCII included, as \uXXXX of its UTF-16 code).
namespace zanto::json {

// A text that is no JSON, a missing member, or a value of the wrong shape.
class ErroJson : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A UTF-8 text as a JSON string literal, quotes included. A byte that is not valid UTF-8 is
// written as the \u escape of its own value, so no input breaks the text.
std::string textoJson(std::string_view utf8);
// A floating-point value rounded to two decimals, as a JSON string: 250.5 -> "250.50".
std::string realJson(double valor);

// An object under construction; members keep the order they were added in and a key equal to an
// existing one (ignoring case) replaces that member in place.
class ObjetoJson {
  public:
    ObjetoJson& texto(std::string_view chave, std::string_view valorUtf8);
    ObjetoJson& inteiro(std::string_view chave, std::int64_t valor);
    ObjetoJson& real(std::string_view chave, double valor);
    ObjetoJson& booleano(std::string_view chave, bool valor);
    ObjetoJson& nulo(std::string_view chave);
    // A value that already is JSON text in this form (a nested array or object).
    ObjetoJson& bruto(std::string_view chave, std::string jsonTexto);

    std::string json() const;
    std::size_t quantidade() const { return membros_.size(); }

  private:
    ObjetoJson& definir(std::string_view chave, std::string valor);
    std::vector<std::pair<std::string, std::string>> membros_;
};

// "[" + the texts joined by "," + "]".
std::string arrayJson(const std::vector<std::string>& elementosJson);

// A parsed JSON value. Member values are given as text the way the integration relies on: a
// string without quotes; a whole number as its digits; a number with a fraction in the writer's
// form (two decimals in double quotes); true, false and null as those words; a nested object or
// array as its JSON text in the writer's form.
class LeituraJson {
  public:
    // Parses a whole text; throws ErroJson when it is no JSON (or nests deeper than 200 levels).
    static LeituraJson ler(std::string_view texto);

    bool ehObjeto() const;
    bool ehArray() const;
    // Member of an object as text; throws ErroJson when this is no object or has no such member
    // (member names compare exactly).
    std::string membro(std::string_view nome) const;
    bool temMembro(std::string_view nome) const;
    // Elements of an array (none for other values).
    std::size_t quantidade() const;
    LeituraJson elemento(std::size_t indice) const;
    // The whole value as text, as membro() gives member values.
    std::string texto() const;

    struct Dados;

  private:
    explicit LeituraJson(std::shared_ptr<const Dados> dados);
    std::shared_ptr<const Dados> dados_;
};

}  // namespace zanto::json
