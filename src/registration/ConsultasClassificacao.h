#pragma once

#include <string>

#include "state/CheckpointState.h"

namespace zanto {

// What the animal's classification looks up in the plant's tables, the view aside: the breed's
// slaughter line, the lot's pseudo ear tags, and the yes/no checks the confirmation relies on.
class ConsultasClassificacao {
  public:
    explicit ConsultasClassificacao(CheckpointState& tela) : tela_(tela) {}
    ConsultasClassificacao(const ConsultasClassificacao&) = delete;
    ConsultasClassificacao& operator=(const ConsultasClassificacao&) = delete;

    void BuscarLinhaAbate();
    void CarregarSiglasRastreabilidade(const Value& idLoteAbate);
    bool ExisteCodigoIdade(const std::string& codigo);
    bool ExisteClassificacaoPesagem(const Value& codigoEmpresa, const Value& idEspecieGado);
    bool SexoConfereGenero(const Value& idEspecieGado, const Value& sexo);

  private:
    CheckpointState& tela_;
};

}  // namespace zanto
