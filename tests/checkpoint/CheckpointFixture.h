#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "checkpoint/CheckpointController.h"
#include "support/Connected.h"
#include "support/MemoryView.h"

namespace zanto::teste {

// The checkpoint controller on an in-memory screen, connected to a fresh demo database as
// station DEMO-STATION of company 1.
template <typename Tela = MemoryView>
class CheckpointEm : public Conectado {
protected:
    void SetUp() override {
        setenv("ClientName", "DEMO-STATION", 1);
        Conectado::SetUp();
    }
    void TearDown() override {
        Conectado::TearDown();
        unsetenv("ClientName");
    }

    // Shows the screen and picks the lot at the given row of the picker (0 = first lot of the
    // day's schedule).
    void mostrarEEscolherLote(std::size_t linha = 0) {
        tela.FormShow();
        view.escolhasLote.push_back(linha);
        tecla(atalho::F3);
    }
    // A key, as one operation of the screen (readings that arrive meanwhile wait for its end).
    void tecla(int codigo, bool shift = false, bool ctrl = false) {
        tela.filaLeituras.executar([&] { tela.FormKeyDown(Tecla{codigo, shift, ctrl}); });
    }
    int atalhoAtual() const { return tela.operacaoTela.atalhoAcionado; }

    Tela view;
    CheckpointController tela{view};
};

using Checkpoint = CheckpointEm<>;

}  // namespace zanto::teste
