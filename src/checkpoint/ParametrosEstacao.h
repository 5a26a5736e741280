#pragma once

#include <optional>

#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "system/Query.h"

namespace zanto {

// What the screen loads from the company's and the station's configuration when it is shown:
// the parameters, the layout they switch (gender and stamp row, classification row, RFID area),
// the panel of generated sequences, the race list and age legend, and whether the station
// reports to the platform.
class ParametrosEstacao {
  public:
    // `layoutGraficos`: the export layout whose printer graphics are offered first, set from the
    // company's identification label layout.
    ParametrosEstacao(CheckpointState& t, CheckpointView& v, double& layoutGraficos)
        : tela(t), view(v), Layout_EXP_GRF(layoutGraficos) {}
    ParametrosEstacao(const ParametrosEstacao&) = delete;
    ParametrosEstacao& operator=(const ParametrosEstacao&) = delete;

    void CarregarParametros();
    void AjustarLayout();
    void ExibirQuadroSequencias();
    void AtualizarSequenciasGeradas();
    void carregarListaRacas();
    void carregarLegendaIdade();
    void reabrirConsultaGraficos();

    // The platform integration query, read when the screen is shown and kept until it closes.
    void abrirConsultaPlataforma();
    void fecharConsultaPlataforma() { Q_TestaMetodo.reset(); }
    bool consultaPlataformaAberta() const { return Q_TestaMetodo.has_value(); }
    bool integracaoPlataformaConfigurada();

    // The rows the parameters switch.
    LayoutGeneroCarimbo layoutGeneroCarimbo() const;
    bool areaGeneroVisivel() const;
    bool areaCarimboVisivel() const;
    bool linhaClassificacaoVisivel() const;
    // The typification and quality row, with the screen's height for it.
    void mostrarLinhaClassificacao();

  private:
    CheckpointState& tela;
    CheckpointView& view;
    double& Layout_EXP_GRF;
    std::optional<ResultSet> Q_TestaMetodo;
    ResultSet Q_Grf;
};

}  // namespace zanto
