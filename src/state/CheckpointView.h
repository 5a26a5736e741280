#pragma once

#include <optional>
#include <string>
#include <vector>

#include "system/Query.h"

// What the checkpoint controller needs from the screen, in the screen's own terms. The Qt screen
// implements it without any business rule; tests use an in-memory implementation.
namespace zanto {

// Field areas, each reached by its function key.
enum class Area {
    Tipificacao,       // F1
    Brinco,            // F2
    Lote,              // F3
    Cracha,            // F4
    Sexo,              // F5
    Idade,             // F6
    Raca,              // F7
    Desclassificacao,  // F8
    Genero,            // F9
    Carimbo,           // F10
    Qualidade,         // F11
    Confirma,          // F12
    RFID,              // no key
};

// Texts shown in the areas.
enum class Campo {
    DataAbate,
    SeqLote,
    Quantidade,
    Habilitacao,
    Brinco,
    Cracha,
    RFID,
    Sexo,
    Idade,
    IdadeMeses,
    SeqAbate,
};

// Notices laid over areas.
enum class Aviso { AguardandoBrinco, ExecPonto2, EtiquetaCouroAtiva };

// Tool-bar buttons, by their tag.
enum class Botao { Sair = 0, LeitorRFID = 1, LeitorCodBar = 2, SegundaVia = 3, UltimaEtiqueta = 4,
                   Impressora = 5, CarregarGRF = 6 };

enum class Lampada { CodigoBarras, RFID };
// The status line's indicators and their lamps (grey: off or unused, green, yellow, red).
enum class Indicador { Banco, Leitor1, Leitor2, Etiquetas, Plataforma, Painel };
enum class EstadoIndicador { Desligado, Ok, Alerta, Falha };

enum class Cor { Branco, Vermelho, Azul, Preto };

// How the gender and stamp row is arranged.
enum class LayoutGeneroCarimbo { Oculto, SoGenero, Ambos, SoCarimbo };

// The single-choice lists.
enum class Lista { Raca, Tipificacao, Qualidade, Genero, Carimbo };

// A list's rows: the key column and the shown column of each row.
struct ItensLista {
    std::vector<Value> chaves;
    std::vector<std::string> textos;
};

class CheckpointView {
public:
    virtual ~CheckpointView() = default;

    // Texts and messages.
    virtual void definirTexto(Campo campo, const std::string& texto) = 0;
    virtual std::string texto(Campo campo) const = 0;
    virtual void mensagem(const std::string& texto, Cor cor) = 0;
    virtual void corMensagem(Cor cor) = 0;
    // Technical line; tamanhoFonte 0 keeps the line's own size.
    virtual void mensagemTecnica(const std::string& texto, Cor cor, int tamanhoFonte = 0) = 0;
    virtual void definirTituloCracha(const std::string& titulo, const std::string& atalho) = 0;
    virtual void mostrarAviso(Aviso aviso, bool visivel) = 0;
    virtual void definirLegendaIdade(const std::vector<std::string>& linhas) = 0;

    // Areas: enabled (attended) or grey, highlighted cue, focus.
    virtual void habilitarArea(Area area, bool habilitada) = 0;
    virtual bool areaHabilitada(Area area) const = 0;
    virtual void destacarAtalho(Area area, bool destacado) = 0;
    virtual void focar(Area area, bool selecionarTexto) = 0;
    // Colours an area's field: red text for a disqualified item, blue for the RFID reset.
    virtual void colorirCampo(Area area, Cor cor) = 0;

    // Layout.
    virtual void definirLayoutGeneroCarimbo(LayoutGeneroCarimbo layout) = 0;
    virtual void mostrarLinhaClassificacao(bool visivel, int alturaTela) = 0;
    virtual void mostrarRFID(bool visivel) = 0;
    virtual void mostrarBotao(Botao botao, bool visivel) = 0;
    virtual void habilitarBotao(Botao botao, bool habilitado) = 0;
    virtual void mostrarLampada(Lampada lampada, bool visivel) = 0;
    // One indicator of the status line under the screen: its lamp, its text and the detail
    // shown on hover (an error text).
    virtual void mostrarIndicador(Indicador indicador, EstadoIndicador estado,
                                  const std::string& texto, const std::string& dica) = 0;
    virtual void ordenarBotoesBarra() = 0;
    virtual void mostrarQuadroSequencias(bool visivel) = 0;
    virtual void definirSequenciasGeradas(const ResultSet& linhas) = 0;

    // Single-choice lists: rows, selection (-1 none), drop-down.
    virtual void definirItens(Lista lista, const ItensLista& itens) = 0;
    virtual void selecionarItem(Lista lista, int indice) = 0;
    virtual int itemSelecionado(Lista lista) const = 0;
    virtual int quantidadeItens(Lista lista) const = 0;
    virtual ItensLista itens(Lista lista) const = 0;
    virtual void fecharLista(Lista lista) = 0;

    // The manual disqualification check list.
    virtual void definirMotivos(const std::vector<std::string>& siglas) = 0;
    virtual std::vector<std::string> motivos() const = 0;
    virtual void marcarMotivos(const std::vector<bool>& marcados) = 0;
    virtual std::vector<bool> motivosMarcados() const = 0;
    virtual void definirTextoMotivos(const std::string& texto) = 0;
    virtual void abrirListaMotivos(bool aberta) = 0;
    virtual bool listaMotivosAberta() const = 0;

    // Screen-level key handling on or off (fields take their own keys while focused).
    virtual void definirTeclasTela(bool ativas) = 0;

    // Dialogs.
    virtual void notificar(const std::string& texto, int tamanhoFonte, bool somErro) = 0;
    virtual std::optional<std::string> perguntarTexto(const std::string& titulo,
                                                      const std::string& rotulo) = 0;
    // The lot picker over the picker query's rows: the chosen row, or nothing when cancelled.
    virtual std::optional<std::size_t> escolherLote(const ResultSet& lotes) = 0;

    // The message-clearing timer: one shot after the interval, until stopped.
    virtual void iniciarTimerMensagem(int intervaloMs) = 0;
    virtual void pararTimerMensagem() = 0;

    // Lets pending paint events run, without handling input.
    virtual void processarPinturas() = 0;

    // ---- Label printing -------------------------------------------------------------------
    // The reprint-sequence entry (a numeric edit on its own panel over the slaughter sequence).
    virtual void mostrarSequenciaReimpressao(bool visivel) = 0;
    // Blue text and the focus, for the operator to type the sequence.
    virtual void focarSequenciaReimpressao() = 0;
    virtual void limparSequenciaReimpressao() = 0;
    virtual std::string textoSequenciaReimpressao() const = 0;
    virtual double valorSequenciaReimpressao() const = 0;
    // A plain OK-only message box.
    virtual void mensagemSimples(const std::string& texto) = 0;
    // The reprint selection dialog: the labels ticked when it closed, whatever the way.
    struct SelecaoEtiquetas {
        bool identificacao = true;
        bool couro = false;
    };
    virtual SelecaoEtiquetas selecionarEtiquetasReimpressao() = 0;
    // The printer choice of one label (identification) or of both (identification and hide);
    // the ports change only on OK and may come back empty when no entry was chosen.
    virtual void escolherPortaImpressora(std::string& porta) = 0;
    virtual void escolherPortasImpressora(std::string& portaIdentificacao,
                                          std::string& portaCouro) = 0;
    // The printer graphics upload dialog, modal.
    virtual void carregarArquivosGRF() = 0;
};

}  // namespace zanto
