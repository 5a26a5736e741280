/*
 * Binds the checkpoint window to its controller: key, show and close events enter the controller
 * as steps run through executar, while serial reader packets reach it through hooks set by the
 * constructor. The controller answers through the CheckpointView overrides. Widgets are kept in
 * maps by Area, Campo, Lista, Botao and Aviso, so the controller can name a place on screen
 * without knowing its widget. The constructor builds the widgets and sets the hooks before it
 * calls FormCreate, and the destructor closes the readers before it deletes the fields.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "checkpoint/CheckpointController.h"
#include "dialogs/TCF_Single_Form7.h"
#include "screen/ScreenFields.h"
#include "state/CheckpointView.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QToolButton;

namespace zanto {

class BarraEstado;
class TComLed;
class TNumEdit;
// Only declared here, so the constructor and destructor stay in the .cpp, where the full type is
// included: unique_ptr cannot delete an incomplete type.
class TLeitoresSerie;

// The checkpoint screen "Ponto de Controle da Rastreabilidade #1": lays out the areas and shows
// what the controller tells it. Every rule lives in the controller.
class TF_PontoControleRastreabilidade1 : public TCF_Single_Form7, public CheckpointView {
    Q_OBJECT
public:
    explicit TF_PontoControleRastreabilidade1(QWidget* dono);
    // Deletes the fields itself, because the QWidget destructor would do so only after the maps
    // and the controller are gone, and a field losing focus then would call into destroyed
    // members.
    ~TF_PontoControleRastreabilidade1() override;

    CheckpointController& controlador() { return *controlador_; }
    TLeitoresSerie& leitores() { return *leitores_; }

    // CheckpointView
    void definirTexto(Campo campo, const std::string& texto) override;
    std::string texto(Campo campo) const override;
    void mensagem(const std::string& texto, Cor cor) override;
    void corMensagem(Cor cor) override;
    // The default font size belongs to the base declaration alone; a call through this class's own
    // type must pass all three arguments.
    void mensagemTecnica(const std::string& texto, Cor cor, int tamanhoFonte) override;
    void definirTituloCracha(const std::string& titulo, const std::string& atalho) override;
    void mostrarAviso(Aviso aviso, bool visivel) override;
    void definirLegendaIdade(const std::vector<std::string>& linhas) override;
    void habilitarArea(Area area, bool habilitada) override;
    bool areaHabilitada(Area area) const override;
    void destacarAtalho(Area area, bool destacado) override;
    void focar(Area area, bool selecionarTexto) override;
    void colorirCampo(Area area, Cor cor) override;
    void definirLayoutGeneroCarimbo(LayoutGeneroCarimbo layout) override;
    void mostrarLinhaClassificacao(bool visivel, int alturaTela) override;
    void mostrarRFID(bool visivel) override;
    void mostrarBotao(Botao botao, bool visivel) override;
    void habilitarBotao(Botao botao, bool habilitado) override;
    void mostrarLampada(Lampada lampada, bool visivel) override;
    void mostrarIndicador(Indicador indicador, EstadoIndicador estado, const std::string& texto,
                          const std::string& dica) override;
    // The status line under the frame (its texts, for tests and pictures).
    const BarraEstado& barraEstado() const { return *barraEstado_; }
    void ordenarBotoesBarra() override;
    void mostrarQuadroSequencias(bool visivel) override;
    void definirSequenciasGeradas(const ResultSet& linhas) override;
    void definirItens(Lista lista, const ItensLista& itens) override;
    void selecionarItem(Lista lista, int indice) override;
    int itemSelecionado(Lista lista) const override;
    int quantidadeItens(Lista lista) const override;
    ItensLista itens(Lista lista) const override;
    void fecharLista(Lista lista) override;
    void definirMotivos(const std::vector<std::string>& siglas) override;
    std::vector<std::string> motivos() const override;
    void marcarMotivos(const std::vector<bool>& marcados) override;
    std::vector<bool> motivosMarcados() const override;
    void definirTextoMotivos(const std::string& texto) override;
    void abrirListaMotivos(bool aberta) override;
    bool listaMotivosAberta() const override;
    void definirTeclasTela(bool ativas) override;
    void notificar(const std::string& texto, int tamanhoFonte, bool somErro) override;
    std::optional<std::string> perguntarTexto(const std::string& titulo,
                                              const std::string& rotulo) override;
    std::optional<std::size_t> escolherLote(const ResultSet& lotes) override;
    void iniciarTimerMensagem(int intervaloMs) override;
    void pararTimerMensagem() override;
    void processarPinturas() override;
    void mostrarSequenciaReimpressao(bool visivel) override;
    void focarSequenciaReimpressao() override;
    void limparSequenciaReimpressao() override;
    std::string textoSequenciaReimpressao() const override;
    double valorSequenciaReimpressao() const override;
    void mensagemSimples(const std::string& texto) override;
    SelecaoEtiquetas selecionarEtiquetasReimpressao() override;
    void escolherPortaImpressora(std::string& porta) override;
    void escolherPortasImpressora(std::string& portaIdentificacao,
                                  std::string& portaCouro) override;
    void carregarArquivosGRF() override;

    // Runs a step of the controller as one operation of the screen; an error is shown in the
    // standard error box and the screen stays open.
    template <typename Passo>
    void executar(Passo&& passo);

protected:
    // The base form goes first, and a key it handles never reaches the controller. If the
    // controller's step fails, the result stays false and the key counts as unhandled.
    bool FormKeyDown(QKeyEvent* evento) override;
    // Unlike FormKeyDown, this runs the controller even when the base form has swallowed the
    // character. The controller works on a local copy taken after the base call, so a change it
    // makes there is not written back to tecla.
    bool FormKeyPress(QChar& tecla) override;
    // Spontaneous events, such as a restore after minimising, skip FormShow and the centring; only
    // a show made by the program runs them.
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    struct AreaTela {
        QFrame* painel = nullptr;
        QLabel* atalho = nullptr;
        QWidget* campo = nullptr;
    };
    QLabel* novoAtalho(const QString& texto);
    QFrame* novoPainel(const QString& titulo, QWidget* campo, QLabel** rotuloTitulo = nullptr);
    QLabel* valorLote(QWidget* dono);
    void montarBarra();
    void montarTela();
    // The rows of montarTela, top to bottom.
    struct ListaDaLinha {
        Area area;
        Lista lista;
        const char* atalho;
        const char* titulo;
    };
    QHBoxLayout* novaLinha(QVBoxLayout* coluna);
    CampoTela* novoCampoTexto(Area area, Campo campo, int pontos);
    QWidget* sobreposto(QWidget* campo, Aviso aviso, const char* texto);
    void montarLinhaLote(QHBoxLayout* l);
    void montarLinhaBrinco(QHBoxLayout* l);
    void montarPainelMensagem(QVBoxLayout* coluna);
    void montarLinhaCracha(QHBoxLayout* l);
    void montarLinhaSexoIdade(QHBoxLayout* l);
    void montarLista(QHBoxLayout* l, Area area, Lista lista, const char* atalho,
                     const char* titulo);
    void montarLinhaDesclassificacao(QHBoxLayout* l);
    QFrame* montarLinhaDupla(QVBoxLayout* coluna, const ListaDaLinha& esquerda,
                             const ListaDaLinha& direita);
    void montarSequenciasGeradas(QHBoxLayout* raiz);
    void nomearComponentes();
    void atualizarTextoMotivos();
    // Handles the quiet cases first, since the box is modal and holds up the operator. The "caixa"
    // trace is written before the box opens, because the call returns only when it is closed.
    void mostrarErro(const std::exception& erro);

    // Declared before leitores_ so that it is destroyed after it: the reader hooks call into the
    // controller.
    std::unique_ptr<CheckpointController> controlador_;
    std::unique_ptr<TLeitoresSerie> leitores_;
    std::map<Area, AreaTela> areas_;
    std::map<Campo, QWidget*> campos_;
    std::map<Lista, ListaTela*> listas_;
    std::map<Lista, ItensLista> itens_;
    std::map<Botao, QToolButton*> botoes_;
    std::map<Aviso, QLabel*> avisos_;
    BarraEstado* barraEstado_ = nullptr;
    // The reader hooks use both lamps without a null check, so the lamps must exist before any
    // reader opens.
    TComLed* lampadaCodigoBarras_ = nullptr;
    TComLed* lampadaRFID_ = nullptr;
    QLabel* lblMensagem_ = nullptr;
    QLabel* lblMensagemTecnica_ = nullptr;
    QLabel* lblTituloCracha_ = nullptr;
    QLabel* lblLegendaIdade_ = nullptr;
    QLineEdit* edtMotivos_ = nullptr;
    ListaMotivosTela* lstMotivos_ = nullptr;
    QFrame* linhaGeneroCarimbo_ = nullptr;
    QFrame* linhaClassificacao_ = nullptr;
    QFrame* pnlSequenciaGerada_ = nullptr;
    QTableWidget* grdSequencias_ = nullptr;
    QTimer* timerMensagem_ = nullptr;
    QFrame* PanelSequenciaAbate_ = nullptr;
    TNumEdit* edtSequenciaAbate_ = nullptr;
    std::string textoMotivosFixo_;
    FocoCampos focoCampos_;
    // True while FormClose runs and from the start of destruction. closeEvent clears it
    // afterwards, so the same window can be shown again with the flag down.
    bool fechando_ = false;
    // Reader packets received, and how many of them the last "ocioso" trace line counted.
    std::uint64_t leiturasRecebidas_ = 0;
    // Both counts are running totals. After three packets the idle hook traces 3 and stores 3
    // here; going idle again without a new packet finds them equal and traces nothing, and two
    // more packets give 5.
    std::uint64_t leiturasOciosas_ = 0;
    friend class CampoTela;
    friend class ListaTela;
    friend class ListaMotivosTela;
};

// The step must have ended when this returns: FormKeyDown and FormKeyPress pass lambdas that fill
// a local by reference and read it straight after. Deferring the step would lose the answer and
// leave the reference dangling.
template <typename Passo>
void TF_PontoControleRastreabilidade1::executar(Passo&& passo) {
    // One operation at a time: readings that arrive meanwhile wait for its end.
    controlador_->filaLeituras.executar(std::forward<Passo>(passo));
}

}  // namespace zanto
