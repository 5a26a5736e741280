// Ear-tag and RFID readings through the screen's normalisation, with the ear-tag field attended
// and not: no crash; a reading that needs the database (a six-digit short number) ends in a
// clear error, as there is no connection here.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "checkpoint/CheckpointController.h"
#include "support/MemoryView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho < 1) return 0;
    static zanto::teste::MemoryView view;
    static zanto::CheckpointController tela(view);
    const std::string leitura(reinterpret_cast<const char*>(dados + 1), tamanho - 1);
    const bool campoBrinco = dados[0] & 1;
    tela.operacaoTela.atalhoAcionado = campoBrinco ? zanto::atalho::F2 : zanto::atalho::F4;
    try {
        // In the ear-tag field a 15-character number always gets its leading "0".
        const auto brinco = tela.leituraBrinco.NormalizarBrinco(leitura);
        if (campoBrinco && brinco && brinco->size() == 15) std::abort();
    } catch (const std::runtime_error&) {
    }
    (void)tela.leituraBrinco.NormalizarTagRFID(leitura);
    return 0;
}
