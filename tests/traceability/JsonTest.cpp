#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "system/JsonTexto.h"
#include "support/NumericLocale.h"
#include "traceability/TFMXTransporte.h"
#include "traceability/TFMXUtils.h"

namespace zanto {
namespace {

using json::LeituraJson;
using json::ObjetoJson;

TEST(TraceabilityJson, TextosEscapadosComoAPlataformaLe) {
    struct Caso {
        const char* entrada;
        const char* esperado;
    };
    const Caso casos[] = {
        {"abcXYZ019", "\"abcXYZ019\""},
        {"!$'()*-._@", "\"!$'()*-._@\""},
        {"a b", "\"a\\u0020b\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {"\"\\", "\"\\\"\\\\\""},
        {"a/b", "\"a/b\""},
        {"</p>", "\"\\u003C\\/p\\u003E\""},
        {"#&=%+,:;?", "\"\\u0023\\u0026\\u003D\\u0025\\u002B\\u002C\\u003A\\u003B\\u003F\""},
        {"\x01", "\"\\u0001\""},
        {"ação", "\"a\\u00E7\\u00E3o\""},
        {"€", "\"\\u20AC\""},
        {"\xF0\x9F\x98\x80", "\"\\uD83D\\uDE00\""},  // outside the basic plane: a UTF-16 pair
        {"a\xFF", "\"a\\u00FF\""},                   // not UTF-8: the byte itself
        {"", "\"\""},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(json::textoJson(caso.entrada), caso.esperado) << caso.entrada;
}

TEST(TraceabilityJson, RealComDuasCasasEntreAspas) {
    EXPECT_EQ(json::realJson(250.5), "\"250.50\"");
    EXPECT_EQ(json::realJson(0), "\"0.00\"");
    EXPECT_EQ(json::realJson(1234567.891), "\"1234567.89\"");
    EXPECT_EQ(json::realJson(-3.2), "\"-3.20\"");
}

// The host may run with a comma locale: decimals written and read back keep the ".".
TEST(TraceabilityJson, DecimaisComPontoSobLocaleDeVirgula) {
    teste::NumerosDoLocale locale({"pt_BR.UTF-8", "pt_BR.utf8"});
    ASSERT_FALSE(locale.nome().empty()) << "scripts/install-deps.sh generates pt_BR.UTF-8";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(json::realJson(250.5), "\"250.50\"");
    EXPECT_EQ(json::realJson(-0.001), "\"0.00\"");
    EXPECT_EQ(ObjetoJson().real("peso", 1234.567).json(), "{\"peso\":\"1234.57\"}");
    EXPECT_EQ(LeituraJson::ler(R"({"a":250.5})").membro("a"), "\"250.50\"");
    EXPECT_EQ(LeituraJson::ler(R"({"a":{"b":[0.5]}})").membro("a"), "{\"b\":[\"0.50\"]}");
}

// Values far from the usual weights are written whole, never cut.
TEST(TraceabilityJson, RealGrandeEscritoPorInteiro) {
    const std::string texto = json::realJson(1e300);
    EXPECT_EQ(texto.size(), 301u + 3u + 2u);  // 301 digits, ".00", the quotes
    EXPECT_EQ(texto.substr(texto.size() - 4), ".00\"");
    EXPECT_THROW(json::realJson(std::numeric_limits<double>::infinity()), json::ErroJson);
}

// Nested objects are written back with their members in the order they came, not sorted.
TEST(TraceabilityJson, ObjetosAninhadosMantemAOrdem) {
    const char* texto = R"({"z":1,"a":{"zeta":1,"alfa":[{"s":"1","c":"2"}],"meio":null}})";
    EXPECT_EQ(LeituraJson::ler(texto).texto(),
              R"({"z":1,"a":{"zeta":1,"alfa":[{"s":"1","c":"2"}],"meio":null}})");
    EXPECT_EQ(LeituraJson::ler(texto).membro("a"),
              R"({"zeta":1,"alfa":[{"s":"1","c":"2"}],"meio":null})");
    ObjetoJson objeto;
    objeto.inteiro("b", 1).bruto("a", LeituraJson::ler(R"({"y":2,"x":1})").texto());
    EXPECT_EQ(objeto.json(), R"({"b":1,"a":{"y":2,"x":1}})");
}

TEST(TraceabilityJson, ObjetoMantemOrdemESubstituiChaveIgualSemCaixa) {
    ObjetoJson objeto;
    objeto.texto("Nome", "a").inteiro("idade", 3).booleano("ativo", true).nulo("data");
    objeto.real("peso", 250.5).texto("NOME", "b");
    EXPECT_EQ(objeto.json(),
              "{\"Nome\":\"b\",\"idade\":3,\"ativo\":true,\"data\":null,\"peso\":\"250.50\"}");
    EXPECT_EQ(ObjetoJson().json(), "{}");
    EXPECT_EQ(json::arrayJson({}), "[]");
    EXPECT_EQ(json::arrayJson({"{}", "1"}), "[{},1]");
    EXPECT_THROW(ObjetoJson().texto("", "x"), json::ErroJson);
}

TEST(TraceabilityJson, MembrosLidosComoTexto) {
    struct Caso {
        const char* texto;
        const char* membro;
        const char* esperado;
    };
    const Caso casos[] = {
        {R"({"a":"x y"})", "a", "x y"},
        {R"({"a":"\u00e7\/"})", "a", "ç/"},
        {R"({"a":12})", "a", "12"},
        {R"({"a":-7})", "a", "-7"},
        {R"({"a":250.5})", "a", "\"250.50\""},
        {R"({"a":true,"b":false})", "b", "false"},
        {R"({"a":null})", "a", "null"},
        {R"({ "a" : { "b" : [1, "c d", 0.5] } })", "a", "{\"b\":[1,\"c\\u0020d\",\"0.50\"]}"},
        {R"({"msg":"{\"cod_barra\":\"123\"}"})", "msg", "{\"cod_barra\":\"123\"}"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(LeituraJson::ler(caso.texto).membro(caso.membro), caso.esperado) << caso.texto;
}

TEST(TraceabilityJson, LeituraFalhaSemRevelarOTexto) {
    // A missing member fails: callers fall back from one member to another on it.
    EXPECT_THROW(LeituraJson::ler(R"({"a":1})").membro("A"), json::ErroJson);
    EXPECT_THROW(LeituraJson::ler("[1]").membro("a"), json::ErroJson);
    for (const char* texto :
         {"", "   ", "<html>", "{\"token\":\"abc123secret", "{'a':1}", "[1,]"}) {
        try {
            LeituraJson::ler(texto);
            ADD_FAILURE() << "parsed: " << texto;
        } catch (const json::ErroJson& erro) {
            EXPECT_EQ(std::string(erro.what()).find("abc123secret"), std::string::npos);
        }
    }
    EXPECT_THROW(LeituraJson::ler(std::string(5000, '[') + std::string(5000, ']')), json::ErroJson);
    const LeituraJson array = LeituraJson::ler(R"([{"a":1},"x"])");
    ASSERT_TRUE(array.ehArray());
    ASSERT_EQ(array.quantidade(), 2u);
    EXPECT_EQ(array.elemento(0).membro("a"), "1");
    EXPECT_EQ(array.elemento(1).texto(), "x");
}

TEST(TraceabilityJson, RespostaDeErroEscapaAMensagem) {
    const std::string mensagem = "Falha \"grave\"\r\n<html></html>";
    const std::string resposta = MontarJSONErro(mensagem);
    EXPECT_EQ(resposta,
              "{\"msg\":\"Falha\\u0020\\\"grave\\\"\\r\\n\\u003Chtml\\u003E\\u003C\\/html\\u003E\","
              "\"success\":false}");
    const LeituraJson lida = LeituraJson::ler(resposta);
    EXPECT_EQ(lida.membro("msg"), mensagem);
    EXPECT_EQ(lida.membro("success"), "false");
}

TEST(TraceabilityJson, ConsultaCodificaSoOsValores) {
    EXPECT_EQ(MontarConsulta({{"in_dt_abate", "2026-03-04"},
                              {"in_nr_lote_abate", "12-3 & 4=#"},
                              {"in_nr_lado", "1"}}),
              "in_dt_abate=2026-03-04&in_nr_lote_abate=12-3%20%26%204%3D%23&in_nr_lado=1");
    EXPECT_EQ(MontarConsulta({{"a", "ç~"}}), "a=%C3%A7~");
    EXPECT_EQ(MontarConsulta({}), "");
}

TEST(TraceabilityUtils, Hexadecimais) {
    EXPECT_EQ(TFMXUtils::StringToHex("Aç\n"), "41E70A");
    EXPECT_EQ(TFMXUtils::HexToString("0041"), "A");
    EXPECT_EQ(TFMXUtils::HexToString("00E7"), "ç");
    EXPECT_EQ(TFMXUtils::HexToString("004142"), "AB");
    EXPECT_EQ(TFMXUtils::HexToString("00411"), "A");  // an odd digit is left out
    EXPECT_EQ(TFMXUtils::HexToString(""), "");
    EXPECT_EQ(TFMXUtils::HexToString(std::string(2 + 2 * 150, '4')).size(), 100u);
    EXPECT_THROW(TFMXUtils::HexToString("00G1"), std::invalid_argument);

    EXPECT_EQ(TFMXUtils::ReplaceHexToString("a\\u0020b"), "a b");
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("x\\u0041y\\u0041z\\u00E7"), "xAyAzç");
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("sem escapes"), "sem escapes");
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("\\u005Cu0041"),
              "A");  // a decoded "\" starts a new escape
    EXPECT_EQ(TFMXUtils::ReplaceHexToString("fim\\u00"), "fim");
    EXPECT_THROW(TFMXUtils::ReplaceHexToString("\\uZZ41"), std::invalid_argument);

    EXPECT_EQ(TFMXUtils::ReplaceCommaText("\"a\",\"b\""), "a,b");
    EXPECT_EQ(TFMXUtils::RemoveAcento("Ação Ñandú ÿ €"), "Acao Nandu y ?");
}

}  // namespace
}  // namespace zanto
