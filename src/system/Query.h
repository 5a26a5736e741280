#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "system/Value.h"

namespace zanto {

class Connection;

// A result column: its name as callers see it and the kind its values are read as.
struct Column {
    std::string nome;
    // The name exactly as the server gave it: the form that a quoted identifier must use.
    std::string nomeOriginal;
    ValueType tipo = ValueType::Text;
    bool objetoGrande = false;  // text or binary large object
    int precisao = 0;
    int escala = 0;
    int tamanho = 0;  // declared length of a varchar, 0 when unbounded
};

// Maps a PostgreSQL column type (OID and type modifier) to its kind. Numeric columns follow the
// host's rules: scale >= 1 reads as a 64-bit float; scale 0 with precision up to 2, 4 and 8 as an
// 8-, 16- and 32-bit integer; anything else numeric stays an exact decimal.
Column descreverColuna(std::string nome, unsigned tipoOid, int modificador);

// Result names without an upper-case letter are reported in upper case, as the host's database
// reports unquoted names; lookups ignore case anyway.
std::string nomeDeColuna(std::string_view nome);

// Rows of a finished query with a current-row cursor.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(std::vector<Column> colunas, std::vector<std::vector<Value>> linhas)
        : colunas_(std::move(colunas)), linhas_(std::move(linhas)) {}

    const std::vector<Column>& colunas() const { return colunas_; }
    // Index of the column with that name (case-insensitive), or -1.
    int indiceCampo(std::string_view nome) const;
    const Column& coluna(std::string_view nome) const;

    std::size_t quantidade() const { return linhas_.size(); }
    bool vazio() const { return linhas_.empty(); }
    bool eof() const { return atual_ >= linhas_.size(); }
    void primeiro() { atual_ = 0; }
    void proximo() {
        if (atual_ < linhas_.size()) ++atual_;
    }
    std::size_t linhaAtual() const { return atual_; }
    void irPara(std::size_t linha) { atual_ = linha; }

    // Value of a column in the current row; throws when the column does not exist or the
    // cursor is past the last row.
    const Value& campo(std::string_view nome) const;
    const Value& valor(std::size_t coluna) const;
    const Value& valor(std::size_t linha, std::size_t coluna) const;

    // Hands the rows over without copying them; the result is left without rows.
    std::vector<std::vector<Value>> tomarLinhas() {
        atual_ = 0;
        std::vector<std::vector<Value>> linhas;
        linhas.swap(linhas_);
        return linhas;
    }

private:
    std::vector<Column> colunas_;
    std::vector<std::vector<Value>> linhas_;
    std::size_t atual_ = 0;
};

// A statement with named bind variables (":name"). Bind values travel apart from the text, so
// nothing bound can change what the statement does.
class Query {
public:
    Query(Connection& conexao, std::string sql);

    // Sets a bind variable of the statement; throws when the statement has no such name.
    Query& bind(std::string_view nome, Value valor);
    // The names the statement uses, in order of first appearance, upper case.
    const std::vector<std::string>& nomesParametros() const { return nomes_; }
    const std::string& sqlConvertido() const { return convertido_; }
    // Value bound to the parameter at a position of nomesParametros(); null when none was set.
    const Value& valorParametro(std::size_t indice) const { return valores_.at(indice); }
    bool parametroDefinido(std::size_t indice) const { return definidos_.at(indice); }

    ResultSet abrir();
    // The columns the statement would return, from the server's description of it, without
    // running it.
    std::vector<Column> descrever();
    // Runs a statement that returns no rows; returns the number of rows it touched.
    long long executar();

private:
    struct Execucao;
    Execucao rodar();

    Connection& conexao_;
    std::string convertido_;
    std::vector<std::string> nomes_;
    std::vector<Value> valores_;
    std::vector<bool> definidos_;
};

// Turns ":name" bind variables into "$n", skipping quoted texts, quoted identifiers, comments,
// "::" casts and ":=". Returns the converted text and fills the upper-cased names by position.
std::string converterParametros(std::string_view sql, std::vector<std::string>& nomes);

}  // namespace zanto
