#pragma once

#include <functional>
#include <optional>
#include <string>

#include "labels/ParametrosEtiqueta.h"
#include "system/Query.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

// Which registration a print is for, and which of its labels the operator asked for.
struct PedidoEtiquetas {
    enum class Registro {
        DaTela,      // the registration on screen, just written by a confirmation
        Ultima,      // the day's highest slaughter sequence ("Ultima Etiqueta")
        SegundaVia,  // the sequence typed in the screen's entry ("Segunda Via")
    };
    Registro registro = Registro::DaTela;
    // The labels ticked for a reprint; a confirmation's print leaves both set and lets the
    // station's parameters decide.
    bool identificacao = true;
    bool couro = true;

    bool reimpressao() const { return registro != Registro::DaTela; }
};

// The checkpoint's label printing: the identification and hide labels after a registration,
// the reprints of the last label and of a chosen sequence, and the printer choice. Works on the
// screen's state records and view; the controller owns it and calls it from its seams.
class ImpressaoEtiquetas {
  public:
    ImpressaoEtiquetas(CheckpointState& tela, CheckpointView& view);

    // The screen is shown: no reprint pending, the sequence entry hidden.
    void aoMostrarTela();

    // Print the label of the registration the request names (by default the one on screen). A
    // failure is reported on the message lines and raised again; a failed identification label
    // of a fresh registration deletes that registration.
    void EmitirEtiquetaIdentificacao(const PedidoEtiquetas& pedido = {});
    void EmitirEtiquetaCouro(const PedidoEtiquetas& pedido = {});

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

    // The registration a layout's query is run for: its id and badge.
    struct RegistroImpresso {
        Value id, cracha;
    };

    void emitirIdentificacao(const PedidoEtiquetas& pedido);
    void emitirCouro(const PedidoEtiquetas& pedido);
    // False when the reprinted registration was not found (the operator was told).
    bool localizarReimpressao(const PedidoEtiquetas& pedido, bool comNaoPertence);
    // The reprinted row's registration, or the one on screen.
    RegistroImpresso registroImpresso(const PedidoEtiquetas& pedido) const;
    // Runs a print routine: a failure is reported (undoing the registration when asked) and
    // raised again; `fim` runs in every case.
    void executarRotina(const std::function<void()>& corpo, bool desfazerRegistro,
                        const std::function<void()>& fim);
    void prepararConsulta(ConsultaEtiqueta& consulta, const Value& layout,
                          const RegistroImpresso& registro);
    // Checks the label's layout parameters (the notices end with the parameter's field name),
    // prepares its data query and prints it with the engine of its generation.
    void imprimirLayout(const Value& layout, const Value& ativo, const Value& novoLayout,
                        const std::string& porta, const char* campoLayout, const char* campoSql,
                        const RegistroImpresso& registro);
    [[noreturn]] void pararComAviso(const std::string& texto);
    void relatarFalha(const std::exception& erro, bool desfazerRegistro);
    void esconderSequencia();
    PedidoEtiquetas escolherEtiquetas(PedidoEtiquetas::Registro registro);
    bool metodoEtiqueta() const;

    CheckpointState& tela_;
    CheckpointView& view_;
    // The row of the registration being reprinted (Q_UltimaEtiqueta or Q_SegundaVia).
    ResultSet reimpressao_;
    // The labels chosen at "Segunda Via" for the sequence typed in the entry. Enter tries each
    // of them once: a label tried (printed or failed) is not printed again by the next Enter.
    PedidoEtiquetas segundaVia_{PedidoEtiquetas::Registro::SegundaVia, false, false};
};

}  // namespace zanto
