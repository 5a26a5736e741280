#pragma once

#include <optional>
#include <string>

#include "registration/Desclassificacao.h"
#include "registration/ListasClassificacao.h"
#include "state/CheckpointView.h"

namespace zanto {

// Events of the five single-choice lists (virtual-key codes): entering and leaving them,
// incremental search by typing, and the keys that store a choice and move on. A breed taken in
// the automatic regime is classified at once.
class EventosListas {
  public:
    EventosListas(CheckpointView& view, ListasClassificacao& listas,
                  Desclassificacao& desclassificacao)
        : view_(view), listas_(listas), desclassificacao_(desclassificacao) {}
    EventosListas(const EventosListas&) = delete;
    EventosListas& operator=(const EventosListas&) = delete;

    void ListaEnter(Lista lista);
    void ListaExit(Lista lista);
    // The shortcut the key leads to once the list has taken it (Enter: atalho::Nenhum, an F-key:
    // its code), for the dialogue to run; none when the list keeps the key.
    std::optional<int> ListaKeyDown(Lista lista, int codigoTecla);
    void ListaCloseUp(Lista lista);

    // Incremental search texts of the lists.
    std::string pesquisaRaca, pesquisaTipificacao, pesquisaQualidade, pesquisaGenero,
        pesquisaCarimbo;

  private:
    CheckpointView& view_;
    ListasClassificacao& listas_;
    Desclassificacao& desclassificacao_;

    std::string& pesquisaDaLista(Lista lista);
};

}  // namespace zanto
