// The JSON reader on platform replies: any bytes are read or refused with ErroJson, never a
// crash; what is read can be walked member by member and element by element, and the text a
// value gives is again readable JSON for objects and arrays. The same bytes made storable for the
// integration log are valid UTF-8 without NUL, and as a double they are written as a two-decimal
// string with "." or refused.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "system/JsonTexto.h"
#include "system/Utf8.h"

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

// A comma locale, as the host may run with: numbers must not follow it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
    try {
        percorrer(zanto::json::LeituraJson::ler(texto), 0);
    } catch (const zanto::json::ErroJson&) {
    }
    (void)zanto::json::textoJson(texto);

    const std::string gravavel = zanto::utf8Gravavel(texto);
    for (std::size_t p = 0; p < gravavel.size();) {
        char32_t codigo = 0;
        const std::size_t n = zanto::lerCaractereUtf8(gravavel, p, codigo);
        if (n == 0 || codigo == 0) std::abort();
        p += n;
    }

    if (tamanho >= sizeof(double)) {
        double valor;
        std::memcpy(&valor, dados, sizeof valor);
        try {
            const std::string real = zanto::json::realJson(valor);
            // "\"", optional "-", digits, ".", two digits, "\"".
            const std::size_t ponto = real.size() - 4;
            if (real.size() < 6 || real.front() != '"' || real.back() != '"' || real[ponto] != '.')
                std::abort();
            for (std::size_t i = 1; i + 1 < real.size(); ++i)
                if (i != ponto && !(real[i] >= '0' && real[i] <= '9') &&
                    !(i == 1 && real[i] == '-'))
                    std::abort();
        } catch (const zanto::json::ErroJson&) {
        }
    }
    return 0;
}
