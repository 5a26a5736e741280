/*
 * Checks how TComDataPacket cuts the bytes of a serial reader into packets, and how one-byte text
 * is turned into UTF-8 and back. A packet object keeps unfinished text between calls of receber,
 * so the tests feed it reads in pieces and compare the packets that come out. The start and stop
 * strings are set first, because setting one discards what was gathered. Fixed cases pin the limit
 * of 1024 characters, and random bytes then press against it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "devices/ComDataPacket.h"

namespace zanto {
namespace {

// leituras are the pieces in order of arrival; pacotes are the packets expected from all of them
// together, without start and stop strings.
struct CasoEnquadramento {
    const char* nome;
    std::string inicio;
    std::string fim;
    std::vector<std::string> leituras;
    std::vector<std::string> pacotes;
};

// One packet object takes all the reads of a case, so text left by one is completed by the next.
std::vector<std::string> enquadrar(const CasoEnquadramento& caso) {
    TComDataPacket pacote;
    pacote.setStartString(caso.inicio);
    pacote.setStopString(caso.fim);
    std::vector<std::string> saida;
    for (const auto& leitura : caso.leituras)
        for (auto& p : pacote.receber(leitura)) saida.push_back(std::move(p));
    return saida;
}

TEST(DevicesFraming, CasosDeEnquadramento) {
    const std::string mil(1000, 'a');
    // Some literals are written in two parts because a hex escape takes every hex digit that
    // follows: "\x02ABC" in one part would be a single escape.
    const std::vector<CasoEnquadramento> casos = {
        {"CR stop, no start: every line", "", "\r", {"123\r456\r"}, {"123", "456"}},
        {"CR stop keeps other control bytes", "", "\r", {"\n12\r"}, {"\n12"}},
        {"no stop: nothing forms", "", "", {"123\r456\r"}, {}},
        {"start drops what comes before it",
         "\x02",
         "\x03",
         {"lixo\x02"
          "ABC\x03resto"},
         {"ABC"}},
        {"packet split across reads",
         "\x02",
         "\x03",
         {"xx\x02"
          "AB",
          "C", "D\x03"},
         {"ABCD"}},
        {"start string split across reads", "<<", ">>", {"zz<", "<AB>", ">"}, {"AB"}},
        {"stop string split across reads", "", "\r\n", {"12\r", "\n34\r", "\n"}, {"12", "34"}},
        {"matching is case-exact", "S", "E", {"sxeSabcE"}, {"abc"}},
        {"stop must follow the start", "<", "<", {"<x<"}, {"x"}},
        {"empty packet", "", "\r", {"\r"}, {""}},
        {"start without packet before next start",
         "\x02",
         "\x03",
         {"\x02"
          "A\x02"
          "B\x03"},
         {"A\x02"
          "B"}},
        // 1024 characters, start and stop included, still make a packet; one more drops it.
        {"1024 with start and stop delivered",
         "<",
         ">",
         {"<" + std::string(1022, 'x') + ">"},
         {std::string(1022, 'x')}},
        {"1025 dropped, next packet intact",
         "<",
         ">",
         {"<" + std::string(1023, 'x') + ">", "<ok>"},
         {"ok"}},
        {"no start: 1023 + CR delivered",
         "",
         "\r",
         {std::string(1023, 'y') + "\r"},
         {std::string(1023, 'y')}},
        {"no start: 1024 dropped in pieces, then a line",
         "",
         "\r",
         {mil, std::string(24, 'b'), "12\r"},
         {"12"}},
    };
    for (const auto& caso : casos) EXPECT_EQ(enquadrar(caso), caso.pacotes) << caso.nome;
}

TEST(DevicesFraming, MudarUmaStringDescartaOQueFoiJuntado) {
    TComDataPacket pacote;
    pacote.setStopString("\r");
    EXPECT_TRUE(pacote.receber("meio").empty());
    EXPECT_EQ(pacote.pendentes(), 4u);
    pacote.setStartString("#");
    EXPECT_EQ(pacote.pendentes(), 0u);
    // "fim\r" is dropped although it ends in the stop string, because no "#" came before it.
    EXPECT_EQ(pacote.receber("fim\r#ok\r"), std::vector<std::string>{"ok"});
}

// Random bytes in random pieces: nothing crashes, nothing gathers past the limit and no packet
// is longer than the limit allows.
TEST(DevicesFraming, LixoAleatorioNuncaPassaDoLimite) {
    // The fixed seed repeats the same bytes, so a failure can be reproduced.
    std::mt19937 gerador(20240611);
    std::uniform_int_distribution<int> byte(0, 255), pedaco(1, 300);
    for (const auto& [inicio, fim] : std::vector<std::pair<std::string, std::string>>{
             {"", "\r"}, {"\x02", "\x03"}, {"AB", "\r\n"}, {"", ""}}) {
        TComDataPacket pacote;
        pacote.setStartString(inicio);
        pacote.setStopString(fim);
        for (int i = 0; i < 400; ++i) {
            std::string dados(static_cast<std::size_t>(pedaco(gerador)), '\0');
            for (char& c : dados) c = static_cast<char>(byte(gerador));
            // Packets come without their strings, so the lengths are added back: 1022 + 1 + 1 is
            // exactly 1024.
            for (const auto& p : pacote.receber(dados))
                EXPECT_LE(p.size() + inicio.size() + fim.size(), TComDataPacket::kLimite);
            // Strictly below: text that reaches the limit without a stop is dropped at once. With
            // both strings empty no packet forms, and this check does the work.
            EXPECT_LT(pacote.pendentes(), TComDataPacket::kLimite);
        }
    }
}

TEST(DevicesFraming, UmByteUmCaractere) {
    std::string todos;
    // Covers byte values 1 to 255; zero is left out.
    for (int b = 1; b < 256; ++b) todos.push_back(static_cast<char>(b));
    const std::string texto = latin1ParaUtf8(todos);
    EXPECT_EQ(latin1ParaUtf8("\xE9"
                             "AB\xFF"),
              "éABÿ");
    EXPECT_EQ(utf8ParaLatin1(texto), todos);
    // What a byte cannot carry, and broken sequences, become "?".
    EXPECT_EQ(utf8ParaLatin1("€x"), "?x");
    // A lead byte with nothing after it.
    EXPECT_EQ(utf8ParaLatin1("\xC3"), "?");
}

}  // namespace
}  // namespace zanto
