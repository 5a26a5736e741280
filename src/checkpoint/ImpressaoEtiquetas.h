#pragma once

#include <functional>
#include <optional>
#include <string>

#include "labels/ParametrosEtiqueta.h"
#include "system/Query.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// The checkpoint's label printing: the identification and hide labels after a registration,
// the reprints of the last label and of a chosen sequence, and the printer choice. Works on the
// screen's state records and view; the controller owns it and calls it from its seams.
class ImpressaoEtiquetas {
  public:
    ImpressaoEtiquetas(CheckpointState& tela, CheckpointView& view);

    bool segundaVia = false;      // the current print is a second copy of a typed sequence
    bool ultimaEtiqueta = false;  // the current print is the last label of the day
    bool vReimprimirEtiquetaIdentificacao = false;
    bool vReimprimirEtiquetaCouro = false;

    // The screen is shown: no reprint pending, the sequence entry hidden.
    void aoMostrarTela();

    // Print the label of the registration chosen by segundaVia / ultimaEtiqueta (neither: the
    // one on screen). A failure is reported on the message lines and raised again; a failed
    // identification label of a fresh registration deletes that registration.
    void EmitirEtiquetaIdentificacao();
    void EmitirEtiquetaCouro();

    // Tool-bar buttons.
    void btnUltimaEtiquetaClick();
    void btnSegundaViaClick();
    void btnImpressoraClick();
    // "Carregar GRF": the upload dialog, offering first the packages of the given layout.
    void btnCarregarGRFClick(double layoutExpGrf);

    // Enter at screen level: prints the second copy of the typed sequence, or hides the entry.
    void teclaEnter();

  private:
    // The data query of a layout with the parameters of the registration being printed.
    struct ConsultaEtiqueta {
        std::string sql;
        std::optional<Query> Q_SQL;
        TParametrosEtiquetaList parametros;
    };

    void emitirIdentificacao();
    void emitirCouro();
    // False when the reprinted registration was not found (the operator was told).
    bool localizarReimpressao(bool comNaoPertence);
    // Runs a print routine: a failure is reported (undoing the registration when asked) and
    // raised again; `fim` runs in every case.
    void executarRotina(void (ImpressaoEtiquetas::*corpo)(), bool desfazerRegistro,
                        const std::function<void()>& fim);
    void prepararConsulta(ConsultaEtiqueta& consulta, const Value& layout);
    // Checks the label's layout parameters (the notices end with the parameter's field name),
    // prepares its data query and prints it with the engine of its generation.
    void imprimirLayout(const Value& layout, const Value& ativo, const Value& novoLayout,
                        const std::string& porta, const char* campoLayout, const char* campoSql);
    [[noreturn]] void pararComAviso(const std::string& texto);
    void relatarFalha(const std::exception& erro, bool desfazerRegistro);
    void esconderSequencia();
    void escolherEtiquetas();
    bool metodoEtiqueta() const;

    CheckpointState& tela_;
    CheckpointView& view_;
    // The row of the registration being reprinted (Q_UltimaEtiqueta or Q_SegundaVia).
    ResultSet reimpressao_;
};

}  // namespace zanto
