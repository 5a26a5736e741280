// The library's only exported symbols: the host's four calls plus the last-error reader. No C++
// exception crosses this boundary; each call returns 0 on success or -1 with the error kept for
// UltimoErro().
#include <exception>
#include <string>

#include "host/Library.h"

#define ZANTO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string ultimoErro;

template <typename Acao>
int protegido(Acao&& acao) {
    try {
        acao();
        ultimoErro.clear();
        return 0;
    } catch (const std::exception& erro) {
        ultimoErro = erro.what();
    } catch (...) {
        ultimoErro = "Erro desconhecido.";
    }
    return -1;
}

__attribute__((constructor)) void aoCarregar() { zanto::Library::instancia().iniciar(); }

}  // namespace

ZANTO_EXPORT int DBSyncXE(void* /*reservado1*/, void* /*reservado2*/, const char* conexao) {
    return protegido([&] {
        zanto::Library::instancia().DBSyncXE(conexao ? std::string_view(conexao) : std::string_view());
    });
}

ZANTO_EXPORT int SetEmpresa(double empresa) {
    return protegido([&] { zanto::Library::instancia().SetEmpresa(empresa); });
}

ZANTO_EXPORT int Ex_F_PontoControleRastreabilidade1(void* /*reservado*/, unsigned char modal) {
    return protegido(
        [&] { zanto::Library::instancia().Ex_F_PontoControleRastreabilidade1(modal != 0); });
}

ZANTO_EXPORT int LibExit(void) {
    return protegido([] { zanto::Library::instancia().LibExit(); });
}

// Text of the last failed call (UTF-8), empty after a successful one.
ZANTO_EXPORT const char* UltimoErro(void) { return ultimoErro.c_str(); }
