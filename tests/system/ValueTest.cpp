#include <gtest/gtest.h>

#include "system/Value.h"

using zanto::Value;
using zanto::ValueType;

namespace {

struct CasoIgualdade {
    const char* descricao;
    Value a, b;
    bool iguais;
};

TEST(Value, ComparaPorValorENuloSoIgualaNulo) {
    const CasoIgualdade casos[] = {
        {"null = null", Value(), Value(), true},
        {"null != 0", Value(), Value(0), false},
        {"null != empty text", Value(), Value(""), false},
        {"text 5860 = number 5860", Value("5860"), Value(5860), true},
        {"number 5860 = text 5860", Value(5860.0), Value("5860"), true},
        {"text 5860 != number 5861", Value("5860"), Value(5861), false},
        {"decimal = integer", Value::decimal("12"), Value(12), true},
        {"float = integer", Value(1.0), Value::inteiro(ValueType::Int8, 1), true},
        {"text that is no number != number", Value("C"), Value(1), false},
        {"texts by exact value", Value("C"), Value("C"), true},
        {"texts differ in case", Value("c"), Value("C"), false},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(caso.a == caso.b, caso.iguais) << caso.descricao;
        EXPECT_EQ(caso.b == caso.a, caso.iguais) << caso.descricao << " (reversed)";
    }
}

TEST(Value, NuloNaoConverteParaNumeroNemVerdade) {
    EXPECT_THROW(Value().toDouble(), std::runtime_error);
    EXPECT_THROW(Value().toInt(), std::runtime_error);
    EXPECT_THROW(Value().toBool(), std::runtime_error);
    EXPECT_THROW(Value("abc").toDouble(), std::runtime_error);
    EXPECT_EQ(Value().toString(), "");
}

TEST(Value, Conversoes) {
    EXPECT_EQ(Value("  42 ").toInt(), 42);
    EXPECT_DOUBLE_EQ(Value::decimal("123456789012").toDouble(), 123456789012.0);
    EXPECT_TRUE(Value(1).toBool());
    EXPECT_FALSE(Value(0.0).toBool());
    EXPECT_EQ(Value(2.5).toString(), "2.5");
    EXPECT_EQ(Value(std::int64_t{7}).toString(), "7");
    const auto data = zanto::lerIso("2026-12-15 00:00:00");
    ASSERT_TRUE(data);
    EXPECT_EQ(Value(*data).toString(), "15/12/2026");
    EXPECT_EQ(Value("15/12/2026").toDateTime(), *data);
}

TEST(DateTime, FormatosDoSistema) {
    const auto data = zanto::lerIso("2026-03-04 05:06:07");
    ASSERT_TRUE(data);
    EXPECT_EQ(zanto::formatarData(*data, "dd/mm/yyyy hh:nn:ss"), "04/03/2026 05:06:07");
    EXPECT_EQ(zanto::formatarData(*data, "dd/mm/yyyy hh:mm:ss"), "04/03/2026 05:06:07");
    EXPECT_EQ(zanto::formatarData(*data, "yymmdd"), "260304");
    EXPECT_FALSE(zanto::lerIso("2026-02-30"));
    EXPECT_FALSE(zanto::lerDataCurta("31/04/2026"));
    EXPECT_TRUE(zanto::lerDataCurta("29/02/2028"));
}

}  // namespace
