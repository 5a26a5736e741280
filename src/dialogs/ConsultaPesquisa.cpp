/*
 * Builds the variable parts of a search statement and the message for one that ran too long.
 * CondicaoPesquisa writes the column side of the condition and takes the comparison and bound
 * value from Predicado; TLinhasConsulta holds the statement as lines and puts such a condition, or
 * an ordering, after its marker lines. Column names go into the text as quoted identifiers, while
 * the typed word travels as a bound value.
 */
#include "dialogs/ConsultaPesquisa.h"

#include <QString>
#include <algorithm>
#include <stdexcept>

#include "system/Text.h"

namespace zanto {

namespace {

// The whole line must equal the marker; extra indentation or a trailing space makes the search
// fail and throw.
std::ptrdiff_t indiceMarcador(const std::vector<std::string>& linhas, const char* marcador) {
    const auto achado = std::find(linhas.begin(), linhas.end(), marcador);
    if (achado == linhas.end())
        throw std::logic_error(std::string("Search statement without the line ") + marcador);
    return achado - linhas.begin();
}

bool ehPadrao(std::string_view operador) {
    return operador == "Contendo" || operador == "Iniciado" || operador == "Finalizado";
}

}  // namespace

std::string mensagemPesquisaDemorada(std::chrono::milliseconds limite) {
    const long long ms = limite.count();
    std::string segundos;
    if (ms % 1000 == 0) {
        segundos = std::to_string(ms / 1000) + (ms == 1000 ? " segundo" : " segundos");
    } else {
        // Tenths, with the decimal comma: "0,5 segundo".
        const long long decimos = (ms + 50) / 100;
        // For 1250 ms, (1250 + 50) / 100 gives 13 tenths, so "1,3 segundo"; 1960 ms rounds to 20
        // tenths and reads "2,0 segundos", since the plural starts at two.
        segundos = std::to_string(decimos / 10) + "," + std::to_string(decimos % 10) +
                   (decimos < 20 ? " segundo" : " segundos");
    }
    return "A pesquisa demorou mais que " + segundos + " e foi cancelada. Refine o filtro.";
}

std::string identificadorEntreAspas(std::string_view nome) {
    std::string saida = "\"";
    for (char c : nome) {
        if (c == '"') saida += '"';
        saida += c;
    }
    saida += '"';
    return saida;
}

std::string nomeNoServidor(const std::vector<Column>& colunas, std::string_view nome) {
    // Two passes, so that an exact match in a later column wins over a case-insensitive one in an
    // earlier column.
    for (const Column& c : colunas)
        if (c.nomeOriginal == nome || c.nome == nome) return c.nomeOriginal;
    for (const Column& c : colunas)
        if (igualSemCaixa(c.nome, nome)) return c.nomeOriginal;
    return std::string(nome);
}

bool ehRowid(std::string_view nome) {
    return igualSemCaixa(nome, "ROWID");
}

TPredicado Predicado(std::string_view operador, std::string_view palavra) {
    const std::string parametro = std::string(":") + kParametroPalavra;
    const std::string w(palavra);
    if (operador == "Contendo") return {"LIKE " + parametro, Value("%" + w + "%")};
    if (operador == "Iniciado") return {"LIKE " + parametro, Value(w + "%")};
    if (operador == "Finalizado") return {"LIKE " + parametro, Value("%" + w)};
    // The operator becomes statement text below, so anything outside the chooser's entries is
    // refused first.
    if (std::find_if(kOperadoresPesquisa.begin(), kOperadoresPesquisa.end(),
                     [&](const char* o) { return operador == o; }) == kOperadoresPesquisa.end())
        throw std::invalid_argument("Operador de pesquisa desconhecido: " + std::string(operador));
    return {std::string(operador) + " " + parametro, w.empty() ? Value() : Value(w)};
}

TPredicado CondicaoPesquisa(const Column& coluna, TCaixaPesquisa caixa, std::string_view operador,
                            std::string_view palavra) {
    const std::string nome =
        identificadorEntreAspas(coluna.nomeOriginal.empty() ? coluna.nome : coluna.nomeOriginal);
    // Upper, Lower and LIKE work on text, so a column of another type is cast for them.
    const std::string comoTexto =
        coluna.tipo == ValueType::Text ? nome : "CAST(" + nome + " AS text)";
    // A word of spaces alone becomes empty here: "=" then binds null, while "Contendo" binds "%%".
    const QString w = QString::fromUtf8(palavra.data(), qsizetype(palavra.size())).trimmed();
    std::string expressao;
    QString valor;
    switch (caixa) {
        case TCaixaPesquisa::Maiusculas:
            expressao = "Upper(" + comoTexto + ")";
            valor = w.toUpper();
            break;
        case TCaixaPesquisa::Minusculas:
            expressao = "Lower(" + comoTexto + ")";
            valor = w.toLower();
            break;
        case TCaixaPesquisa::Identico:
            // With "=", "<" and the like the bare column is used, so a numeric column compares as
            // a number: 10 comes after 9, which as text it would not.
            expressao = ehPadrao(operador) ? comoTexto : nome;
            valor = w;
            break;
    }
    // A text column Nome with Maiusculas, "Contendo" and " ana " gives WHERE Upper("Nome") LIKE
    // :PALAVRA_PESQUISA, bound to "%ANA%".
    TPredicado predicado = Predicado(operador, valor.toStdString());
    predicado.comparacao = "WHERE " + expressao + " " + predicado.comparacao;
    return predicado;
}

void TLinhasConsulta::substituirCondicao(const std::vector<std::string>& condicao) {
    const auto where = indiceMarcador(FLinhas, kMarcadorWhere);
    const auto orderBy = indiceMarcador(FLinhas, kMarcadorOrderBy);
    if (orderBy < where) throw std::logic_error("Search statement markers out of order");
    // The marker lines stay, so the condition can be replaced again. The position is an index and
    // lies before the erased range, so it still holds for the insertion.
    FLinhas.erase(FLinhas.begin() + where + 1, FLinhas.begin() + orderBy);
    FLinhas.insert(FLinhas.begin() + where + 1, condicao.begin(), condicao.end());
}

void TLinhasConsulta::substituirOrdenacao(const std::string& ordenacao) {
    const auto orderBy = indiceMarcador(FLinhas, kMarcadorOrderBy);
    FLinhas.erase(FLinhas.begin() + orderBy + 1, FLinhas.end());
    FLinhas.push_back(ordenacao);
}

std::string TLinhasConsulta::texto() const {
    std::string saida;
    for (const std::string& linha : FLinhas) {
        saida += linha;
        saida += '\n';
    }
    return saida;
}

}  // namespace zanto
