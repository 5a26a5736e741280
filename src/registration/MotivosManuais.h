#pragma once

#include <optional>
#include <string>

#include "registration/Desclassificacao.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "system/Query.h"

namespace zanto {

// The manual (line) disqualification list: the reasons offered, read once on first use or by
// CarregarMotivosManuais, the reasons ticked or scanned, and the list's events. Marking the
// animal disqualified repaints the disqualified fields.
class MotivosManuais {
  public:
    MotivosManuais(CheckpointState& tela, CheckpointView& view, Desclassificacao& desclassificacao)
        : tela_(tela), view_(view), desclassificacao_(desclassificacao) {}
    MotivosManuais(const MotivosManuais&) = delete;
    MotivosManuais& operator=(const MotivosManuais&) = delete;

    void CarregarMotivosManuais();
    void RecarregarMotivosManuais();                     // F8 at screen level
    void AdicionarMotivoLido(const std::string& sigla);  // scanned "DM" code, after entering
    void MarcarDesclassificacaoManual();
    void DesmarcarMotivos();
    void DblkDesclassificacaoEnter();
    void DblkDesclassificacaoExit();
    // The shortcut the key leads to once the list has taken it (Enter: atalho::Nenhum, an F-key:
    // its code), for the dialogue to run; none when the list keeps the key.
    std::optional<int> DblkDesclassificacaoKeyDown(int codigoTecla);
    void DblkDesclassificacaoCloseUp();

    // The list's incremental search text.
    std::string pesquisaMotivo;

  private:
    CheckpointState& tela_;
    CheckpointView& view_;
    Desclassificacao& desclassificacao_;
    // The manual reasons offered (SIGLA, DESCRICAO), in the order shown.
    std::optional<ResultSet> Q_MotivosManuais;
};

}  // namespace zanto
