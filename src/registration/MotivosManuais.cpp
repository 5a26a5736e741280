// The manual (line) disqualification list: the reasons offered, ticked or scanned, and the
// list's events.
#include "registration/MotivosManuais.h"
#include "data/GlobalLibrary.h"

namespace zanto {

namespace {

constexpr int kEnter = 13;
// The four arrow keys have consecutive codes, 37 to 40, and F1 to F12 run from 112 to 123, so
// range tests cover each group.
constexpr int kSetaEsquerda = 37, kSetaBaixo = 40;
constexpr int kF1 = 112, kF12 = 123;

}  // namespace

// A reason whose ATIVO is null counts as active. The result is kept, and the other methods query
// again only while there is none.
void MotivosManuais::CarregarMotivosManuais() {
    Query q(conexaoPrincipal(),
            "SELECT m.sigla, substr(m.descricao, 1, 20) AS descricao "
            "FROM zanto_pec.motivo_desclassificacao m "
            "WHERE m.visib_calha = 1 AND COALESCE(m.ativo, 1) = 1 ORDER BY m.sigla");
    Q_MotivosManuais = q.abrir();
}

// Shows the offered reasons again and withdraws the manual disqualification. Rows already loaded
// are reused, so changes in the database appear only after CarregarMotivosManuais.
void MotivosManuais::RecarregarMotivosManuais() {
    tela_.RegistroAbate.anomalias.desclassificadoCanaleta = false;
    if (!Q_MotivosManuais) CarregarMotivosManuais();
    std::vector<std::string> siglas;
    for (std::size_t i = 0; i < Q_MotivosManuais->quantidade(); ++i)
        siglas.push_back(Q_MotivosManuais->valor(i, 0).toString());
    view_.definirMotivos(siglas);
}

void MotivosManuais::AdicionarMotivoLido(const std::string& sigla) {
    // A list of nine or more rows is emptied before the scanned reason goes in; up to eight rows
    // stay and the reason is appended.
    if (view_.motivos().size() > 8) view_.definirMotivos({});
    if (!Q_MotivosManuais) CarregarMotivosManuais();
    bool oferecido = false;
    for (std::size_t i = 0; i < Q_MotivosManuais->quantidade() && !oferecido; ++i)
        oferecido = Q_MotivosManuais->valor(i, 0).toString() == sigla;
    if (oferecido) {
        std::vector<std::string> siglas = view_.motivos();
        siglas.push_back(sigla);
        view_.definirMotivos(siglas);
        view_.marcarMotivos(std::vector<bool>(siglas.size(), true));
    }
    MarcarDesclassificacaoManual();
}

void MotivosManuais::MarcarDesclassificacaoManual() {
    tela_.RegistroAbate.anomalias.desclassificadoCanaleta = true;
    desclassificacao_.PintarDesclassificacoes();
}

void MotivosManuais::DesmarcarMotivos() {
    view_.marcarMotivos(std::vector<bool>(view_.motivos().size(), false));
}

void MotivosManuais::DblkDesclassificacaoEnter() {
    view_.definirTeclasTela(false);
}

// The ticks decide on leaving: the flag is recomputed from them and replaces whatever
// MarcarDesclassificacaoManual set. gravarHistorico reads the ticks only when this flag is true.
void MotivosManuais::DblkDesclassificacaoExit() {
    view_.definirTeclasTela(true);
    bool algum = false;
    for (bool marcado : view_.motivosMarcados()) algum = algum || marcado;
    tela_.RegistroAbate.anomalias.desclassificadoCanaleta = algum;
}

// F3 (114) marks the animal, turns the screen keys back on and returns 114. An arrow key only
// restarts the incremental search and stays with the list.
std::optional<int> MotivosManuais::DblkDesclassificacaoKeyDown(int codigoTecla) {
    if (codigoTecla == kEnter || (codigoTecla >= kF1 && codigoTecla <= kF12)) {
        MarcarDesclassificacaoManual();
        view_.definirTeclasTela(true);
        return codigoTecla == kEnter ? atalho::Nenhum : codigoTecla;
    }
    if (codigoTecla >= kSetaEsquerda && codigoTecla <= kSetaBaixo) pesquisaMotivo.clear();
    return std::nullopt;
}

void MotivosManuais::DblkDesclassificacaoCloseUp() {
    pesquisaMotivo.clear();
    if (view_.areaHabilitada(Area::Desclassificacao)) view_.focar(Area::Desclassificacao, false);
}

}  // namespace zanto
