#pragma once

#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "system/Query.h"

namespace zanto {

// The single-choice lists of the screen (breed, typification, quality, gender, reception stamp):
// what fills them, the row chosen, and how a choice is stored in the registration. The rows live
// in the view (key and shown text); the typification and quality lists are reloaded at every
// entry into their field, the gender and stamp lists by lot, the gender list also by age band.
class ListasClassificacao {
  public:
    ListasClassificacao(CheckpointState& tela, CheckpointView& view) : tela_(tela), view_(view) {}
    ListasClassificacao(const ListasClassificacao&) = delete;
    ListasClassificacao& operator=(const ListasClassificacao&) = delete;

    void CarregarListaTipificacao();
    void CarregarListaQualidade();
    void CarregarListaGenero(const Value& idLoteAbate);
    void CarregarListaCarimbo(const Value& idLoteAbate);

    // The age band of the code typed, and the gender list it allows.
    void BuscarFaixaIdade();
    void CarregarGenerosDaIdade(const Value& idIdade, const Value& idEspecieGado);
    // Leaving the gender list: a gender the age band does not allow clears the age.
    void DBLkGeneroExit();

    // Store steps: the chosen row into the registration.
    void GuardarRaca();
    void GuardarTipificacao();
    void GuardarQualidade();
    void AplicarTipificacao();
    void AplicarQualidade();
    void AplicarGenero();
    void AplicarCarimbo();

    // Scanned values: select the row whose code is the value; a value no row has leaves the
    // selection as it is. The caller runs the list's step afterwards.
    void LocalizarRaca(double codigoRaca);  // CODIGO_RACA
    void LocalizarTipificacao(double id);
    void LocalizarQualidade(double id);
    void LocalizarGenero(double id);

    // Selects the list row with that key (none when no row has it).
    void selecionarChave(Lista lista, const Value& chave);
    // The key of the row chosen; null when none is.
    Value chaveSelecionada(Lista lista) const;

  private:
    CheckpointState& tela_;
    CheckpointView& view_;

    void mostrarLista(Lista lista, ResultSet linhas, const char* chave, const char* texto);
    Value textoSelecionado(Lista lista) const;
};

}  // namespace zanto
