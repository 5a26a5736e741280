#pragma once

#include <optional>
#include <string>

#include "system/Query.h"
#include "registration/PassosDialogo.h"
#include "registration/ResultadoConfirmacao.h"
#include "state/CheckpointState.h"
#include "state/CheckpointView.h"
#include "traceability/TCorrelacionamentoEcotrace.h"

namespace zanto {

// The registration side of the checkpoint: classification lists, disqualification, GTA and
// reception quotas, and the confirmation transaction. Works on the screen's state records and
// view, asks the screen's dialogue for the lot's sequence and the RFID check, and returns what a
// confirmation or a key came to: the controller owns it and steers the screen from that.
class RegistrationRules {
  public:
    RegistrationRules(CheckpointState& tela, CheckpointView& view, PassosDialogo& dialogo);
    RegistrationRules(const RegistrationRules&) = delete;
    RegistrationRules& operator=(const RegistrationRules&) = delete;

    // ---- Confirmation -------------------------------------------------------------------
    // The checks the station's parameters require before anything is written: the refusal, or
    // none when the animal may be written.
    std::optional<ConfirmacaoRecusada> verificarConfirmacao();
    // After the checks: classifies the age, then writes the registration and its
    // disqualification history in one transaction with the platform report inside it, and
    // commits. A failure inside the transaction rolls it back and is returned; one before it
    // (the connection) throws.
    ResultadoConfirmacao gravarConfirmacao();
    // Opens the platform's connection for the coming confirmation, in the background; shows
    // nothing and never fails.
    void AquecerPlataforma() {
        TCorrelacionamentoEcotrace(tela_.Parametros.defaultCompany.toInt()).AquecerConexao();
    }
    // One history row for the registration, unless one with the same reason and checkpoint
    // code exists (an empty checkpoint code counts as "CAL").
    void GravarAnomalia(const Value& idRegistroAbate, const Value& resultado,
                        const std::string& motivo, const std::string& pontoControle);

    // ---- Classification lists -----------------------------------------------------------
    // The lists' rows live in the view (key and shown text); the typification and quality
    // lists are reloaded at every entry into their field, the gender and stamp lists by lot.
    void CarregarListaTipificacao();
    void CarregarListaQualidade();
    void CarregarListaGenero(const Value& idLoteAbate);
    void CarregarListaCarimbo(const Value& idLoteAbate);

    void BuscarFaixaIdade();
    void CarregarGenerosDaIdade(const Value& idIdade, const Value& idEspecieGado);
    void GuardarRaca();
    void GuardarTipificacao();
    void GuardarQualidade();
    void AplicarTipificacao();
    void AplicarQualidade();
    void AplicarGenero();
    void AplicarCarimbo();
    void DBLkGeneroExit();
    void BuscarLinhaAbate();
    void CarregarSiglasRastreabilidade(const Value& idLoteAbate);
    bool ExisteCodigoIdade(const std::string& codigo);
    bool ExisteClassificacaoPesagem(const Value& codigoEmpresa, const Value& idEspecieGado);
    bool SexoConfereGenero(const Value& idEspecieGado, const Value& sexo);

    // Events of the five single-choice lists (virtual-key codes).
    void ListaEnter(Lista lista);
    void ListaExit(Lista lista);
    // The shortcut the key leads to once the list has taken it (Enter: atalho::Nenhum, an F-key:
    // its code), for the dialogue to run; none when the list keeps the key.
    std::optional<int> ListaKeyDown(Lista lista, int codigoTecla);
    void ListaCloseUp(Lista lista);

    // Scanned values: select the row whose code is the value; a value no row has leaves the
    // selection as it is. The caller runs the list's step afterwards.
    void LocalizarRaca(double codigoRaca);  // CODIGO_RACA
    void LocalizarTipificacao(double id);
    void LocalizarQualidade(double id);
    void LocalizarGenero(double id);

    // ---- Disqualification ---------------------------------------------------------------
    void ValidarMotivosDestino();
    void ClassificarSexo();
    void ClassificarIdade();
    void ClassificarRaca();
    // Loads the reasons carried over from before slaughter; true when some were found.
    bool CarregarAnomaliasPreAbate();
    void PintarDesclassificacoes();
    // Whether the lot's destination disqualifies for the reason: null when the reason is not
    // linked (or inactive), else its DESCLASSIFICA flag.
    Value DesclassificaNoDestino(const std::string& motivo);

    // The manual (line) disqualification list. The reasons offered are read once, on first
    // use or by CarregarMotivosManuais.
    void CarregarMotivosManuais();
    void RecarregarMotivosManuais();                     // F8 at screen level
    void AdicionarMotivoLido(const std::string& sigla);  // scanned "DM" code, after entering
    void MarcarDesclassificacaoManual();
    void DesmarcarMotivos();
    void DblkDesclassificacaoEnter();
    void DblkDesclassificacaoExit();
    // As ListaKeyDown, for the manual reasons list.
    std::optional<int> DblkDesclassificacaoKeyDown(int codigoTecla);
    void DblkDesclassificacaoCloseUp();

    // ---- GTA and reception quotas -------------------------------------------------------
    struct AnimaisAbatidos {
        int machos = 0;
        int femeas = 0;
    };
    void CarregarQuantidadesGta();
    AnimaisAbatidos ContarAnimaisAbatidos();
    bool ExcedeQuantidadeGta(const Value& sexo);
    // No answer for a sex other than "M" or "F".
    std::optional<bool> ExcedeQuantidadeRecebimento(const Value& sexo);

    // Incremental search texts of the lists.
    std::string pesquisaRaca, pesquisaTipificacao, pesquisaQualidade, pesquisaGenero,
        pesquisaCarimbo, pesquisaMotivo;

    // Selects the list row with that key (none when no row has it).
    void selecionarChave(Lista lista, const Value& chave);

  private:
    CheckpointState& tela_;
    CheckpointView& view_;
    PassosDialogo& dialogo_;
    // The manual reasons offered (SIGLA, DESCRICAO), in the order shown.
    std::optional<ResultSet> Q_MotivosManuais;

    std::string& pesquisaDaLista(Lista lista);
    void mostrarLista(Lista lista, ResultSet linhas, const char* chave, const char* texto);
    Value chaveSelecionada(Lista lista) const;
    Value textoSelecionado(Lista lista) const;
    bool regimeAutomatico() const;

    // Confirmation steps.
    ResultadoConfirmacao gravarRegistro();
    void derivarResultado();
    void inserirRegistro();
    void gravarHistorico();
};

}  // namespace zanto
