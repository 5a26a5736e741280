// The JSON reader on platform replies: any bytes are read or refused with ErroJson, never a
// crash; what is read can be walked member by member and element by element, and the text a
// value gives is again readable JSON for objects and arrays.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/JsonTexto.h"

namespace {

void percorrer(const zanto::json::LeituraJson& valor, int profundidade) {
    const std::string texto = valor.texto();
    if (valor.ehObjeto() || valor.ehArray()) {
        // The writer's form of a nested value reads back.
        const auto relida = zanto::json::LeituraJson::ler(texto);
        if (relida.texto() != texto) std::abort();
    }
    if (profundidade > 8) return;
    for (std::size_t i = 0; i < valor.quantidade() && i < 16; ++i)
        percorrer(valor.elemento(i), profundidade + 1);
    if (valor.ehObjeto())
        for (const char* nome : {"access_token", "token", "message", "data", "id"})
            if (valor.temMembro(nome)) (void)valor.membro(nome);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    try {
        percorrer(zanto::json::LeituraJson::ler(texto), 0);
    } catch (const zanto::json::ErroJson&) {
    }
    (void)zanto::json::textoJson(texto);
    return 0;
}
