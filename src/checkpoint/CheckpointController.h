#pragma once

#include <functional>
#include <optional>
#include <string>

#include "checkpoint/ConfirmacaoNaTela.h"
#include "checkpoint/DiarioEstacao.h"
#include "checkpoint/FilaLeituras.h"
#include "checkpoint/ImpressaoEtiquetas.h"
#include "checkpoint/LeituraBrinco.h"
#include "checkpoint/LinhaEstado.h"
#include "checkpoint/LoteSequencia.h"
#include "checkpoint/ParametrosEstacao.h"
#include "checkpoint/RegistroEventos.h"
#include "system/Query.h"
#include "registration/PassosDialogo.h"
#include "registration/RegistrationRules.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"

namespace zanto {

class TGlobal_Library;

// Keys as the screen reports them: virtual-key codes (F1..F12 = 112..123, Enter = 13,
// letters = their upper-case code, keypad digits = 96..105) and the modifiers held.
struct Tecla {
    int codigo = 0;
    bool shift = false;
    bool ctrl = false;
};

namespace tecla {
inline constexpr int Enter = 13;
inline constexpr int Backspace = 8;
inline bool funcao(int codigo) { return codigo >= 112 && codigo <= 123; }
}  // namespace tecla

// The checkpoint screen's dialogue: its life cycle and the input flow driven by function keys,
// fields and readers. It holds the screen's state records and drives the view; the parts it owns
// do one job each: the station's parameters and the layout they switch, the lot and sequence,
// the ear-tag, badge and RFID reading, and the registration rules (classification,
// disqualification and confirmation), which return what a confirmation or a list key came to,
// which the controller turns into the screen's next step.
class CheckpointController : public CheckpointState, public PassosDialogo, public PassosConfirmacao {
    CheckpointView& view;  // the screen it drives; first, as the parts below are given it

  public:
    explicit CheckpointController(CheckpointView& view);
    ~CheckpointController();
    CheckpointController(const CheckpointController&) = delete;
    CheckpointController& operator=(const CheckpointController&) = delete;

    // Classification lists, disqualification, quotas and the confirmation.
    RegistrationRules regras{*this, view, *this};
    // The status line under the screen: database, readers, labels and platform as they go.
    LinhaEstado linhaEstado{view};
    // The same events for plant IT, in the system journal.
    DiarioEstacao diario{*this};

    double Layout_EXP_GRF = 0;  // export layout whose printer graphics are offered first
    // Label printing, reprints and printer choice.
    ImpressaoEtiquetas etiquetas{*this, view};
    // A confirmation's outcome on the screen.
    ConfirmacaoNaTela confirmacao{*this, view, regras, *this};

    // Company and station parameters, the layout they switch and the screen's set-up lists.
    ParametrosEstacao parametrosEstacao{*this, view, Layout_EXP_GRF};
    // Slaughter date, lot and sequence.
    LoteSequencia lote{*this, view, regras,
                       PassosLote{[this] { AcionarAtalho(); }, [this] { LimparAnimal(); },
                                  [this] { LimparIdentificadorRFID(); },
                                  [this] { AtualizarSequenciasGeradas(); }}};
    // Ear tag, badge and RFID tag as they are read.
    LeituraBrinco leituraBrinco{
        *this, view, regras, lote, parametrosEstacao,
        PassosLeituraBrinco{[this] { AcionarAtalho(); }, [this] { reentrarCampo(); },
                            [this] { DesativarCampos(); }, [this] { AtualizarConfirmacao(); },
                            [this] { LimparAnimal(); }}};

    // The tool bar's label buttons.
    void emitirSegundaVia() { etiquetas.btnSegundaViaClick(); }
    void emitirUltimaEtiqueta() { etiquetas.btnUltimaEtiquetaClick(); }
    void configurarImpressora() { etiquetas.btnImpressoraClick(); }
    void carregarGraficos() { etiquetas.btnCarregarGRFClick(Layout_EXP_GRF); }

    // The station's reader ports, opened with its settings when the screen is shown and closed
    // when it closes. The screen installs them; a screen without them opens no reader.
    std::function<void(const TParametrizacaoPeriferico&)> abrirLeitores;
    std::function<void()> fecharLeitores;

    // Every operation of the screen runs through it, and every reading is queued in it, so that
    // readings are handled one at a time, in arrival order, never inside another operation.
    FilaLeituras filaLeituras;
    // The station's event record for the line panel: outcomes and status line changes, written
    // when each operation ends.
    RegistroEventos registroEventos;
    // A packet of the serial barcode reader or of the RFID reader, as it arrives.
    void receberPacoteCodigoBarras(const std::string& pacote);
    void receberPacoteRFID(const std::string& pacote);
    // A failed operation whose cause is the database connection (lost, or not made again) is
    // not the operator's fault: the technical line says so and the next action tries again.
    // True when the failure was such and is told; other failures are the caller's to show.
    bool relatarFalhaConexao(const std::exception& erro);

    // Screen life cycle.
    void FormCreate();
    void FormShow();
    void FormClose();

    // What the rules and the parts ask of the dialogue that its parts answer.
    void AtualizarSequenciasGeradas() override { parametrosEstacao.AtualizarSequenciasGeradas(); }
    bool integracaoPlataformaConfigurada() override {
        return parametrosEstacao.integracaoPlataformaConfigurada();
    }
    void CalcularSequenciaAbate() override { lote.CalcularSequenciaAbate(); }
    bool VerificarTagRFIDLote() override { return leituraBrinco.VerificarTagRFIDLote(); }
    void LimparIdentificadorRFID() override { leituraBrinco.LimparIdentificadorRFID(); }

    // The input flow.
    // F12, the scanned confirm command and the Confirm button.
    void Confirmar() { confirmacao.confirmar(); }
    void AcionarAtalho() override;
    void DesativarCampos();
    void DestacarAtalhos() override;
    void AtualizarConfirmacao() override;
    void FecharListas();
    void LimparAnimal();
    void ProcessarLeitura(const std::string& leitura);
    void ValidarDigitacao();
    // A packet of the serial barcode reader (or an answer of the manual code prompt).
    void pacoteLeitorCodigoBarras(const std::string& pacote);
    void aoDispararTimerMensagem();

    // Screen-level keys; true when the key was handled and must go no further.
    bool FormKeyDown(const Tecla& tecla);
    // Character keys after the base form's Enter handling ('\0' stands for a swallowed Enter);
    // true when the character is swallowed.
    bool FormKeyPress(char32_t& caractere);

    // Field handlers of the ear-tag, badge, RFID, sex and age fields.
    void aoEntrarCampo(Area area);
    void aoSairCampo(Area area);
    // A key in the field; true when the field must not take it.
    bool teclaCampo(Area area, const Tecla& tecla, char32_t caractere);
    void aoMudarTexto(Area area);

    // Events of the five single-choice lists and of the manual reasons list: the rules take
    // them, and a key that leaves the list goes on to the shortcut it leads to.
    void aoEntrarLista(Lista lista) { regras.eventosListas.ListaEnter(lista); }
    void aoSairLista(Lista lista) { regras.eventosListas.ListaExit(lista); }
    void aoFecharLista(Lista lista) { regras.eventosListas.ListaCloseUp(lista); }
    void teclaLista(Lista lista, int codigoTecla);
    void aoEntrarMotivos() { regras.motivosManuais.DblkDesclassificacaoEnter(); }
    void aoSairMotivos() { regras.motivosManuais.DblkDesclassificacaoExit(); }
    void aoFecharMotivos() { regras.motivosManuais.DblkDesclassificacaoCloseUp(); }
    void teclaMotivos(int codigoTecla);

    // Labels.
    void EmitirEtiquetaIdentificacao() override { etiquetas.EmitirEtiquetaIdentificacao(); }
    void EmitirEtiquetaCouro() override { etiquetas.EmitirEtiquetaCouro(); }

  private:
    // The dispatcher's table: per shortcut, its area, when the area is on the screen, what it
    // needs first and what entering it does.
    struct Atalho;
    static const Atalho kAtalhos[];
    static const Atalho* atalhoDoCodigo(int codigo);
    bool podeEntrar(const Atalho& atalho);
    void habilitarEFocar(Area area, bool selecionar);
    // The shortcuts' entries.
    void entrarInicio();
    void entrarProximoAnimal();
    void entrarTipificacao();
    void entrarQualidade();
    void entrarBrinco();
    void entrarLote();
    void entrarCracha();
    void entrarSexo();
    void entrarIdade();
    void entrarRaca();
    void entrarDesclassificacao();
    bool idadeConhecida();
    void entrarGenero();
    void entrarCarimbo();

    void desativarCampos(bool mensagemBranca);
    void limparCamposDoAnimal();
    bool exigirBrinco(const char* mensagem, int atalhoSeFaltar = 113);
    bool lerComandoComValor(const std::string& leitura);
    void despacharTecla(int codigo);
    bool teclaSexo(const Tecla& tecla, char32_t caractere);
    bool teclaIdade(const Tecla& tecla, char32_t caractere);
    void reentrarCampo();

    bool manterCorMensagem_ = false;  // set while reentrarCampo runs the dispatcher
    void observarConexao();
    TGlobal_Library* observado_ = nullptr;  // the data context whose connection is observed
    int observadorConexao_ = 0;
};

}  // namespace zanto
