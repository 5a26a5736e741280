#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <cstdlib>

#include "checkpoint/CheckpointController.h"
#include "data/Helpers.h"
#include "system/DateTime.h"
#include "support/Connected.h"
#include "checkpoint/CheckpointFixture.h"
#include "support/MemoryView.h"

namespace zanto::teste {

// An in-memory screen whose dialogs can let a reading arrive while they are open, as a reader
// packet does between the events of a modal dialog.
class TelaComDialogos : public MemoryView {
  public:
    std::function<void()> enquantoAberto;  // runs once, inside the next dialog shown
    std::function<void()> enquantoPinta;   // runs once, inside the next paint processing

    std::optional<std::size_t> escolherLote(const ResultSet& lotes) override {
        disparar();
        return MemoryView::escolherLote(lotes);
    }
    std::optional<std::string> perguntarTexto(const std::string& titulo,
                                              const std::string& rotulo) override {
        disparar();
        return MemoryView::perguntarTexto(titulo, rotulo);
    }
    void notificar(const std::string& texto, int tamanho, bool som) override {
        disparar();
        MemoryView::notificar(texto, tamanho, som);
    }

    void processarPinturas() override {
        MemoryView::processarPinturas();
        disparar(enquantoPinta);
    }

  private:
    static void disparar(std::function<void()>& gancho) {
        if (!gancho) return;
        auto acao = std::move(gancho);
        gancho = nullptr;
        acao();
    }
    void disparar() { disparar(enquantoAberto); }
};

// The checkpoint controller on an in-memory screen, connected to a fresh demo database as
// station DEMO-STATION of company 1, with the helpers the dialogue tests share. Lot rows of the
// picker, in schedule order: 0 = 2401 (UE), 1 = 2402 (UE), 2 = 2403 (CN), 3 = 2404 (MI, no
// pseudo-tag codes), 4 = 2405.
class Dialogo : public CheckpointEm<TelaComDialogos> {
  protected:
    static constexpr const char* kBrinco7 = "0105350001001073";  // lot 2401 #7, unregistered
    static constexpr const char* kCracha = "C900001";            // never used

    void ler(const std::string& leitura) { tela.receberPacoteCodigoBarras(leitura); }
    // Lot 2401 with the ear tag of animal #7, the badge, gender G1 and the stamp read: ready to
    // confirm (fatal failure otherwise).
    void prepararAnimal() {
        mostrarEEscolherLote(0);
        ler(kBrinco7);
        ler(kCracha);
        ler("G1");
        tecla(atalho::F10);
        ASSERT_TRUE(confirmaHabilitado()) << mensagem();
    }
    std::string hoje() const { return formatarData(tela.dataAbate, "dd/mm/yyyy"); }
    // The screen's slaughter date as an SQL literal: the day it shows, or before it is shown the
    // server's day it will take.
    std::string dataAbateSql() const {
        const DateTime dia = tela.dataAbate == DateTime{}
                                 ? DateTime(std::chrono::floor<std::chrono::days>(DataHoraServidor()))
                                 : tela.dataAbate;
        return "'" + formatarData(dia, "yyyy-mm-dd") + "'::timestamp";
    }
    std::string mensagem() const { return view.linhaMensagem.texto; }
    Cor corMensagem() const { return view.linhaMensagem.cor; }
    bool confirmaHabilitado() const { return view.areaHabilitada(Area::Confirma); }
    // Key of the selected row of a list, null when nothing is selected.
    Value chaveSelecionada(Lista lista) const {
        const int indice = view.itemSelecionado(lista);
        const ItensLista itens = view.itens(lista);
        return indice < 0 || std::size_t(indice) >= itens.chaves.size()
                   ? Value()
                   : itens.chaves[std::size_t(indice)];
    }
    // Types characters as the keyboard-wedge reader does; returns one flag per swallowed key.
    std::string digitar(const std::u32string& teclas) {
        std::string engolidas;
        for (char32_t c : teclas) {
            char32_t caractere = c;
            engolidas += tela.FormKeyPress(caractere) ? '1' : '0';
        }
        return engolidas;
    }
    // A registration row of today, made directly in the database.
    void registrar(int id, int lote, int sequencia, const std::string& brinco,
                   const std::string& extras = "", int empresa = 1) {
        banco.admin(
            "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
            "codigo_empresa, numero_brinco, id_lote_abate, sequencia_abate, "
            "resultado_classificacao" +
            std::string(extras.empty() ? "" : ", cracha, tag_rfid") + ") VALUES (" +
            std::to_string(id) + ", " + dataAbateSql() + ", " + std::to_string(empresa) + ", '" + brinco +
            "', " + std::to_string(lote) + ", " + std::to_string(sequencia) + ", 'NR'" +
            (extras.empty() ? "" : ", " + extras) + ")");
    }
};

}  // namespace zanto::teste
