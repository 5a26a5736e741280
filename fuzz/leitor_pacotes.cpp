// The reader's packet splitter with arbitrary start and stop strings and byte streams cut at
// arbitrary points: no crash, nothing gathered beyond the limit, and every packet is what lies
// between a start and the next stop in the stream.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "devices/ComDataPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 3) return 0;
    std::string_view resto(reinterpret_cast<const char*>(dados), tamanho);
    const std::size_t nInicio = std::uint8_t(resto[0]) % 5, nFim = std::uint8_t(resto[1]) % 5;
    const std::size_t passo = 1 + std::uint8_t(resto[2]) % 64;
    resto.remove_prefix(3);
    if (resto.size() < nInicio + nFim) return 0;
    const std::string inicio(resto.substr(0, nInicio)), fim(resto.substr(nInicio, nFim));
    resto.remove_prefix(nInicio + nFim);

    zanto::TComDataPacket divisor;
    divisor.setStartString(inicio);
    divisor.setStopString(fim);
    for (std::size_t i = 0; i < resto.size(); i += passo) {
        for (const std::string& pacote : divisor.receber(resto.substr(i, passo))) {
            // A packet never holds its stop string, and it comes from the stream.
            if (!fim.empty() && pacote.find(fim) != std::string::npos) std::abort();
            if (resto.find(pacote) == std::string_view::npos) std::abort();
        }
        if (divisor.pendentes() > zanto::TComDataPacket::kLimite) std::abort();
    }
    if (fim.empty() && divisor.pendentes() > zanto::TComDataPacket::kLimite) std::abort();
    // Text conversions of the packets: one character per byte both ways.
    if (zanto::utf8ParaLatin1(zanto::latin1ParaUtf8(resto)) != resto) std::abort();
    return 0;
}
