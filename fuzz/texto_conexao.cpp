// The connection text the host hands to DBSyncXE and the server name in it: any bytes give
// values or a clear error, never a crash.
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "host/ConnectionText.h"
#include "system/ServerName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const zanto::ConnectionText texto(std::string_view(reinterpret_cast<const char*>(dados), tamanho));
    for (const char* nome : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY"}) {
        const std::string valor = texto.valor(nome);
        try {
            (void)zanto::lerNomeServidor(valor);
        } catch (const std::invalid_argument&) {
        }
    }
    return 0;
}
