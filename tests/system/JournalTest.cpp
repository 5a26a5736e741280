// What the system journal is never given: passwords, tokens and personal document numbers.
#include <gtest/gtest.h>

#include "system/Journal.h"

namespace zanto {
namespace {

TEST(Journal, SegredosEDocumentosEscondidos) {
    struct Caso {
        const char* texto;
        const char* esperado;
    };
    const Caso casos[] = {
        {R"({"email":"a@b.c","password":"p@ss \"w\" 1"})", R"({"email":"a@b.c","password":***})"},
        {R"({"senha": "x1"})", R"({"senha": ***})"},
        {"x-access-token: eyJhbGciOi.abc.def next", "x-access-token: *** next"},
        {"Authorization: Bearer eyJ.abc.def", "Authorization: ***"},
        {"sent bearer abc.def-ghi", "sent bearer ***"},
        {"role_password=abc;other=1", "role_password=***;other=1"},
        {"token=abc&x=1", "token=***&x=1"},
        {"CPF 123.456.789-09 found", "CPF *** found"},
        {"cpf:12345678909.", "cpf:***."},
        {"CNPJ 12.345.678/0001-95", "CNPJ ***"},
        {"cnpj 12345678000195", "cnpj ***"},
        // Ear tags (15 digits), lots, sequences and times stay.
        {"ear tag 105350001001073 lot 2401 seq 7 in 143 ms",
         "ear tag 105350001001073 lot 2401 seq 7 in 143 ms"},
        {"Socket Error - Servidor não Localizado", "Socket Error - Servidor não Localizado"},
    };
    for (const Caso& c : casos) EXPECT_EQ(limparSegredos(c.texto), c.esperado) << c.texto;
}

// Entries are cleaned before they go anywhere, and the line without a journal names the
// fields.
TEST(Journal, EntradaLimpaELinhaDeErro) {
    std::vector<EntradaJournal> recebidas;
    desviarJournal([&](const EntradaJournal& e) { recebidas.push_back(e); });
    escreverJournal({PrioridadeJournal::Erro,
                     "failed: senha=abc 98765432100",
                     {{"ZANTO_STATION", "ST-1"}, {"ZANTO_NOTE", "token=zzz"}}});
    desviarJournal({});
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].mensagem, "failed: senha=*** ***");
    EXPECT_EQ(linhaJournal(recebidas[0]),
              "zanto-checkpoint: failed: senha=*** *** [ZANTO_STATION=ST-1 ZANTO_NOTE=token=***]");
}

}  // namespace
}  // namespace zanto
