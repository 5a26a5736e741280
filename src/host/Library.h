#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "system/DateTime.h"

namespace zanto {

class TF_PontoControleRastreabilidade1;

// The library's life as the host drives it: loaded, connected, finalised. Every export goes
// through here; calls out of order fail with a clear error instead of touching the database.
class Library {
public:
    enum class Estado { Carregada, Conectada, Finalizada };

    static Library& instancia();

    // Start-up at load: creates the data context and, when a user-interface application already
    // runs, the two (hidden) search dialogs; no database work.
    void iniciar();
    void DBSyncXE(std::string_view textoConexaoAnsi);
    void SetEmpresa(double empresa);
    void Ex_F_PontoControleRastreabilidade1(bool modal);
    void LibExit();

    Estado estado() const { return estado_; }

    // The local computer's clock; replaceable so the clock check can be tested at its bounds.
    std::function<DateTime()> relogioLocal = agoraLocal;

private:
    void exigirConectada(const char* operacao) const;
    void ExibirTela(TF_PontoControleRastreabilidade1* tela, bool modal);

    Estado estado_ = Estado::Finalizada;
};

// True when the server and local clocks differ by more than three hours either way.
bool relogiosDivergentes(DateTime servidor, DateTime local);

inline constexpr const char* kAvisoRelogio =
    "Data/hora do servidor é muito diferente do computador local.";

}  // namespace zanto
