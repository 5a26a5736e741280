// The checkpoint screen as the controller's view: texts, colours, areas, lists and dialogs.
#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TF_Aviso.h"
#include "screen/BarraEstado.h"
#include "screen/ScreenStyle.h"
#include "screen/TComLed.h"
#include "screen/TF_PontoControlePesquisaLote.h"
#include "screen/TF_PontoControleRastreabilidade1.h"
#include "system/ScreenTrace.h"

namespace zanto {

using namespace estiloTela;

// Carries out the controller's requests on the widgets that montarBarra and montarTela recorded,
// and reads the operator's entries back for it. The maps of fields, lists, buttons and cues are
// read with at(), so a key that was never recorded throws. Lists and texts are changed with their
// signals blocked, which keeps the program's own changes from looking like the operator's. The
// line of reasons has two sources, a fixed text and the ticks, and atualizarTextoMotivos decides
// between them.
void TF_PontoControleRastreabilidade1::definirTexto(Campo campo, const std::string& texto) {
    QWidget* w = campos_.at(campo);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QSignalBlocker bloqueio(edit);
        edit->setText(q(texto));
    } else if (auto* rotulo = qobject_cast<QLabel*>(w)) {
        rotulo->setText(q(texto));
    }
}

// A label is read just like an edit; a widget of another kind gives an empty string.
std::string TF_PontoControleRastreabilidade1::texto(Campo campo) const {
    QWidget* w = campos_.at(campo);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* rotulo = qobject_cast<QLabel*>(w)) return rotulo->text().toStdString();
    return {};
}

void TF_PontoControleRastreabilidade1::mensagem(const std::string& texto, Cor cor) {
    lblMensagem_->setText(q(texto));
    corMensagem(cor);
    rastrearTela("mensagem", texto);
}

void TF_PontoControleRastreabilidade1::corMensagem(Cor cor) {
    definirEstilo(lblMensagem_, "color: " + corCss(cor) + ";");
}

void TF_PontoControleRastreabilidade1::mensagemTecnica(const std::string& texto, Cor cor,
                                                       int tamanhoFonte) {
    lblMensagemTecnica_->setText(q(texto));
    rastrearTela("tecnica", texto);
    QString estilo = "color: " + corCss(cor) + ";";
    // A size of zero or less is left out, and the label then falls back to the font it was built
    // with. With Cor::Vermelho and 14 the sheet reads color: red; font-size: 14pt;
    if (tamanhoFonte > 0) estilo += QString(" font-size: %1pt;").arg(tamanhoFonte);
    definirEstilo(lblMensagemTecnica_, estilo);
}

void TF_PontoControleRastreabilidade1::definirTituloCracha(const std::string& titulo,
                                                           const std::string& atalho) {
    lblTituloCracha_->setText(q(titulo));
    areas_[Area::Cracha].atalho->setText(q(atalho));
}

void TF_PontoControleRastreabilidade1::mostrarAviso(Aviso aviso, bool visivel) {
    avisos_.at(aviso)->setVisible(visivel);
    // An overlaid cue lies below its field in the stack, so making it visible is not enough to
    // have it seen.
    if (visivel) avisos_.at(aviso)->raise();
}

void TF_PontoControleRastreabilidade1::definirLegendaIdade(const std::vector<std::string>& linhas) {
    QStringList texto;
    for (const auto& l : linhas) texto << q(l);
    lblLegendaIdade_->setText(texto.join("\n"));
}

void TF_PontoControleRastreabilidade1::habilitarArea(Area area, bool habilitada) {
    AreaTela& partes = areas_[area];
    if (partes.campo) partes.campo->setEnabled(habilitada);
    // The area's field is the check list, so the visible line of reasons has to be switched
    // separately.
    if (area == Area::Desclassificacao) edtMotivos_->setEnabled(habilitada);
    if (partes.painel) {
        QPalette p = partes.painel->palette();
        p.setColor(QPalette::Window, habilitada ? QColor(Qt::white) : palette().color(QPalette::Button));
        // Needed for the Window colour to be painted at all. An enabled area turns white and a
        // disabled one takes the screen's button colour.
        partes.painel->setAutoFillBackground(true);
        partes.painel->setPalette(p);
    }
}

bool TF_PontoControleRastreabilidade1::areaHabilitada(Area area) const {
    // find is used because the method is const and operator[] would insert an entry. An unknown
    // area, or one without a field, counts as not enabled.
    const auto achado = areas_.find(area);
    return achado != areas_.end() && achado->second.campo && achado->second.campo->isEnabled();
}

void TF_PontoControleRastreabilidade1::destacarAtalho(Area area, bool destacado) {
    QLabel* atalho = areas_[area].atalho;
    // An area without a shortcut label, such as RFID, is passed over.
    if (!atalho) return;
    QPalette p = atalho->palette();
    p.setColor(QPalette::Window, destacado ? kDestaque : kPrata);
    atalho->setPalette(p);
}

void TF_PontoControleRastreabilidade1::focar(Area area, bool selecionarTexto) {
    QWidget* campo = area == Area::Desclassificacao ? lstMotivos_ : areas_[area].campo;
    if (!campo) return;
    // Qt gives no focus to a disabled widget, so the area must be enabled first. OtherFocusReason
    // is not among the reasons perdeu ignores, so the field being left runs its exit rules.
    campo->setFocus(Qt::OtherFocusReason);
    // With the text selected, the next character typed replaces the old content instead of adding
    // to it.
    if (auto* edit = qobject_cast<QLineEdit*>(campo); edit && selecionarTexto) edit->selectAll();
}

void TF_PontoControleRastreabilidade1::colorirCampo(Area area, Cor cor) {
    // Colours the visible line of reasons, not the check list that drops from it.
    QWidget* campo = area == Area::Desclassificacao ? edtMotivos_ : areas_[area].campo;
    if (!campo) return;
    // Red fills the background and turns the text white, while other colours affect the text
    // alone. Each sheet replaces the one before, so choosing another colour also removes the red
    // background.
    if (cor == Cor::Vermelho)
        definirEstilo(campo, "background: red; color: white;");
    else
        definirEstilo(campo, "color: " + corCss(cor) + ";");
}

void TF_PontoControleRastreabilidade1::definirLayoutGeneroCarimbo(LayoutGeneroCarimbo layout) {
    // Oculto hides the whole frame. SoCarimbo keeps the frame and hides the gender pair, and Ambos
    // shows the two pairs.
    linhaGeneroCarimbo_->setVisible(layout != LayoutGeneroCarimbo::Oculto);
    const bool genero = layout == LayoutGeneroCarimbo::SoGenero || layout == LayoutGeneroCarimbo::Ambos;
    const bool carimbo = layout == LayoutGeneroCarimbo::SoCarimbo || layout == LayoutGeneroCarimbo::Ambos;
    // A hidden area frees its width for the other one (the row's layout stretches it).
    for (Area area : {Area::Genero}) {
        areas_[area].atalho->setVisible(genero);
        areas_[area].painel->setVisible(genero);
    }
    areas_[Area::Carimbo].atalho->setVisible(carimbo);
    areas_[Area::Carimbo].painel->setVisible(carimbo);
}

void TF_PontoControleRastreabilidade1::mostrarLinhaClassificacao(bool visivel, int alturaTela) {
    linhaClassificacao_->setVisible(visivel);
    // alturaTela does not include the status bar, whose height is added: 700 with a bar of 22
    // gives 752 - 30 = 722. A maximized window keeps its size.
    if (!isMaximized()) resize(width(), alturaTela + barraEstado_->sizeHint().height());
}

void TF_PontoControleRastreabilidade1::mostrarRFID(bool visivel) {
    // Without the RFID area the badge area takes the row's whole width.
    areas_[Area::RFID].painel->setVisible(visivel);
}

void TF_PontoControleRastreabilidade1::mostrarBotao(Botao botao, bool visivel) {
    botoes_.at(botao)->setVisible(visivel);
}

void TF_PontoControleRastreabilidade1::habilitarBotao(Botao botao, bool habilitado) {
    botoes_.at(botao)->setEnabled(habilitado);
}

void TF_PontoControleRastreabilidade1::mostrarLampada(Lampada lampada, bool visivel) {
    (lampada == Lampada::RFID ? lampadaRFID_ : lampadaCodigoBarras_)->setVisible(visivel);
}

void TF_PontoControleRastreabilidade1::mostrarIndicador(Indicador indicador, EstadoIndicador estado,
                                                       const std::string& texto,
                                                       const std::string& dica) {
    barraEstado_->mostrar(indicador, estado, QString::fromStdString(texto),
                          QString::fromStdString(dica));
}

void TF_PontoControleRastreabilidade1::ordenarBotoesBarra() { OrdenarBotoesBarra(barraFerramentas()); }

void TF_PontoControleRastreabilidade1::mostrarQuadroSequencias(bool visivel) {
    // The width without the panel is worked out before the visibility changes. From 1000 with the
    // panel hidden, showing it gives 1000 + 380 = 1380; showing it again takes 380 off and adds it
    // back, and hiding it returns to 1000.
    const int largura = width() - (pnlSequenciaGerada_->isVisible() ? pnlSequenciaGerada_->width() : 0);
    pnlSequenciaGerada_->setVisible(visivel);
    if (!isMaximized()) resize(largura + (visivel ? pnlSequenciaGerada_->width() : 0), height());
}

void TF_PontoControleRastreabilidade1::definirSequenciasGeradas(const ResultSet& linhas) {
    const char* colunas[] = {"SEQUENCIA_ABATE", "NUMERO_LOTE", "NUMERO_BRINCO",
                             "SIGLA",           "IDADE_DESCRICAO", "SEXO"};
    // Also drops rows left from a longer earlier result; an empty result clears the grid.
    grdSequencias_->setRowCount(int(linhas.quantidade()));
    for (std::size_t l = 0; l < linhas.quantidade(); ++l)
        for (int c = 0; c < 6; ++c) {
            const int indice = linhas.indiceCampo(colunas[c]);
            // A column the result set does not have leaves its cell empty instead of failing.
            const std::string valor =
                indice < 0 ? std::string() : linhas.valor(l, std::size_t(indice)).toString();
            // The table owns the new item and deletes the one that was in the cell.
            grdSequencias_->setItem(int(l), c, new QTableWidgetItem(q(valor)));
        }
}

void TF_PontoControleRastreabilidade1::definirItens(Lista lista, const ItensLista& itens) {
    // The combo receives only the texts, so the full ItensLista is kept here for itens() to
    // return.
    itens_[lista] = itens;
    ListaTela* combo = listas_.at(lista);
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    for (const auto& texto : itens.textos) combo->addItem(q(texto));
    // Adding the first item to an empty combo selects it, so the selection is taken back. Until a
    // choice is made itemSelecionado returns -1.
    combo->setCurrentIndex(-1);
}

void TF_PontoControleRastreabilidade1::selecionarItem(Lista lista, int indice) {
    const QSignalBlocker bloqueio(listas_.at(lista));
    listas_.at(lista)->setCurrentIndex(indice);
}

int TF_PontoControleRastreabilidade1::itemSelecionado(Lista lista) const {
    return listas_.at(lista)->currentIndex();
}

int TF_PontoControleRastreabilidade1::quantidadeItens(Lista lista) const {
    return listas_.at(lista)->count();
}

ItensLista TF_PontoControleRastreabilidade1::itens(Lista lista) const {
    const auto achado = itens_.find(lista);
    // A list that was never filled gives an empty ItensLista, not an exception.
    return achado == itens_.end() ? ItensLista{} : achado->second;
}

void TF_PontoControleRastreabilidade1::fecharLista(Lista lista) {
    ListaTela* combo = listas_.at(lista);
    // Calls the base version by name to go past ListaTela::hidePopup, which would report the
    // closing to the controller through aoFecharLista.
    if (combo->view()->isVisible()) combo->QComboBox::hidePopup();
}

void TF_PontoControleRastreabilidade1::definirMotivos(const std::vector<std::string>& siglas) {
    // Creating and unticking items would otherwise raise itemChanged and rebuild the line of
    // reasons for each of them.
    const QSignalBlocker bloqueio(lstMotivos_);
    lstMotivos_->clear();
    for (const auto& sigla : siglas) {
        // Passing the list as parent both appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(q(sigla), lstMotivos_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A fixed text would keep hiding the ticks, so it is dropped when the reasons are replaced.
    textoMotivosFixo_.clear();
    atualizarTextoMotivos();
}

// Follows the row order, as motivosMarcados does, so the same index in both results means the same
// reason.
std::vector<std::string> TF_PontoControleRastreabilidade1::motivos() const {
    std::vector<std::string> siglas;
    for (int i = 0; i < lstMotivos_->count(); ++i)
        siglas.push_back(lstMotivos_->item(i)->text().toStdString());
    return siglas;
}

void TF_PontoControleRastreabilidade1::marcarMotivos(const std::vector<bool>& marcados) {
    const QSignalBlocker bloqueio(lstMotivos_);
    // Stops at the shorter of the two: with five rows and three marks, the last two rows keep
    // their state, and surplus marks are ignored.
    for (int i = 0; i < lstMotivos_->count() && std::size_t(i) < marcados.size(); ++i)
        lstMotivos_->item(i)->setCheckState(marcados[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    textoMotivosFixo_.clear();
    atualizarTextoMotivos();
}

std::vector<bool> TF_PontoControleRastreabilidade1::motivosMarcados() const {
    std::vector<bool> marcados;
    for (int i = 0; i < lstMotivos_->count(); ++i)
        marcados.push_back(lstMotivos_->item(i)->checkState() == Qt::Checked);
    return marcados;
}

void TF_PontoControleRastreabilidade1::definirTextoMotivos(const std::string& texto) {
    // A text that is not empty takes precedence over the ticks until definirMotivos or
    // marcarMotivos clears it; an empty one brings the ticks back at once.
    textoMotivosFixo_ = texto;
    atualizarTextoMotivos();
}

void TF_PontoControleRastreabilidade1::atualizarTextoMotivos() {
    if (!textoMotivosFixo_.empty()) {
        edtMotivos_->setText(q(textoMotivosFixo_));
        return;
    }
    QStringList marcados;
    for (int i = 0; i < lstMotivos_->count(); ++i)
        if (lstMotivos_->item(i)->checkState() == Qt::Checked) marcados << lstMotivos_->item(i)->text();
    // Ticked reasons appear in row order: with rows A, B and C and B unticked the line reads A, C.
    // Without ticks it is empty.
    edtMotivos_->setText(marcados.join(", "));
}

void TF_PontoControleRastreabilidade1::abrirListaMotivos(bool aberta) {
    if (aberta) {
        // The drop-down shows six rows under the field, over the rows below it.
        const QPoint canto = edtMotivos_->mapTo(this, QPoint(0, edtMotivos_->height()));
        // Six rows of font height plus 6, and 4 more for the frame: a font 16 high gives 6 * 22 +
        // 4 = 136.
        lstMotivos_->setGeometry(canto.x(), canto.y(), edtMotivos_->width(),
                                 6 * (lstMotivos_->fontMetrics().height() + 6) + 4);
        lstMotivos_->show();
        lstMotivos_->raise();
        // Arrows and Space work on the current item, so the first row becomes current if there is
        // none. An earlier position is kept.
        if (lstMotivos_->currentRow() < 0 && lstMotivos_->count() > 0) lstMotivos_->setCurrentRow(0);
    } else if (lstMotivos_->isVisible()) {
        // Hidden before the controller is told, so listaMotivosAberta already returns false inside
        // aoFecharMotivos, and a close requested from there finds nothing to do.
        lstMotivos_->hide();
        executar([this] { controlador_->aoFecharMotivos(); });
    }
}

bool TF_PontoControleRastreabilidade1::listaMotivosAberta() const { return lstMotivos_->isVisible(); }

void TF_PontoControleRastreabilidade1::definirTeclasTela(bool ativas) { setKeyPreview(ativas); }

void TF_PontoControleRastreabilidade1::notificar(const std::string& texto, int tamanhoFonte,
                                                 bool somErro) {
    MostrarAviso(q(texto), tamanhoFonte, somErro);
}

std::optional<std::string> TF_PontoControleRastreabilidade1::perguntarTexto(
    const std::string& titulo, const std::string& rotulo) {
    bool ok = false;
    const QString resposta =
        QInputDialog::getText(this, q(titulo), q(rotulo), QLineEdit::Normal, QString(), &ok);
    // A cancelled prompt gives nullopt, which the caller can tell from an empty text that was
    // accepted.
    if (!ok) return std::nullopt;
    return resposta.toStdString();
}

std::optional<std::size_t> TF_PontoControleRastreabilidade1::escolherLote(const ResultSet& lotes) {
    TF_PontoControlePesquisaLote pesquisa(lotes, this);
    const bool confirmado = pesquisa.exec() == QDialog::Accepted;
    // The screen takes the keyboard back for the ear tag that follows.
    activateWindow();
    if (!confirmado) return std::nullopt;
    return pesquisa.linhaEscolhida();
}

void TF_PontoControleRastreabilidade1::iniciarTimerMensagem(int intervaloMs) {
    // Starting a timer that is already running restarts it, so the full interval counts from the
    // latest call.
    timerMensagem_->start(intervaloMs);
}

void TF_PontoControleRastreabilidade1::pararTimerMensagem() { timerMensagem_->stop(); }

void TF_PontoControleRastreabilidade1::processarPinturas() {
    // Lets pending repaints through during a long step. Keys and clicks stay queued, so they
    // cannot start another action in the middle of it, but timers and other events are still
    // delivered.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zanto
