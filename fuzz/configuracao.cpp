// The installation settings file: any content is read or refused with a clear error.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "system/InstallationSettings.h"

// Only std::runtime_error counts as a clear refusal; an exception of another type leaves the
// function and ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    // Runs once, on the first input: it makes one temporary file and sets the environment, and
    // later inputs reuse the same path.
    static const std::string arquivo = [] {
        char modelo[] = "/tmp/zanto-fuzz-settings.XXXXXX";
        const int fd = mkstemp(modelo);
        if (fd >= 0) close(fd);
        setenv("ZANTO_SETTINGS", modelo, 1);
        for (const char* v : {"ZANTO_ROLE_PASSWORD", "ZANTO_SOUND_FILE", "ZANTO_WORK_FOLDER",
                              "ZANTO_ANSI_CODEPAGE", "ZANTO_CA_FILE", "ZANTO_SERIAL_PORTS",
                              "ZANTO_PRINTER_PORTS"})
            unsetenv(v);
        return std::string(modelo);
    }();
    // "wb" empties the file first, so a short input is not followed by the tail of a longer one.
    FILE* saida = std::fopen(arquivo.c_str(), "wb");
    if (!saida) return 0;
    std::fwrite(dados, 1, tamanho, saida);
    std::fclose(saida);
    try {
        const zanto::InstallationSettings s = zanto::lerConfiguracaoInstalacao();
        for (const char* porta : {"COM1", "COM12", "/dev/ttyS0", "LPT1", "X"})
            (void)s.dispositivoSerial(porta);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
