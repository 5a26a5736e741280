// The checkpoint screen's building: tool bar, areas, cues, lists and component names.
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "devices/LeitoresSerie.h"
#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TNumEdit.h"
#include "screen/ScreenStyle.h"
#include "screen/TComLed.h"
#include "screen/TF_PontoControleRastreabilidade1.h"

namespace zanto {

using namespace estiloTela;

// Builds the screen's widgets and records them in botoes_, areas_, campos_, listas_ and avisos_,
// the maps through which the view methods later find them. montarBarra has to run before
// montarTela, because nomearComponentes, the last step of montarTela, also names the tool bar's
// buttons and lamps. The row builders create widgets mostly without a parent and hand them to a
// layout, which gives them their owner. Moving a creation step can change the Tab order.
void TF_PontoControleRastreabilidade1::montarBarra() {
    TBarraFerramentas& barra = barraFerramentas();
    btnSair()->setText("Sair");
    // Buttons as wide as their captions need, at least the tool bar's default width.
    auto ajustarLargura = [](QToolButton* b) {
        // The 16 pixels are room around the caption: a text 90 wide asks for 106, which is used
        // only if LarguraBotao is smaller.
        b->setFixedWidth(std::max(TBarraFerramentas::LarguraBotao,
                                  b->fontMetrics().horizontalAdvance(b->text()) + 16));
    };
    // Makes a button and records it in botoes_, where mostrarBotao and habilitarBotao look it up
    // with at(). Capturing by reference is fine because the lambda is called only inside this
    // method; the slots connected below outlive it and so capture only this.
    auto botao = [&](Botao b, const char* texto, const char* dica) {
        QToolButton* novo = barra.adicionarBotao(texto, dica, int(b));
        ajustarLargura(novo);
        botoes_[b] = novo;
        return novo;
    };
    // This button already exists and does not pass through the lambda above, so it is recorded by
    // hand.
    botoes_[Botao::Sair] = btnSair();
    // The two reader buttons call leitores_ directly, while the others run a controller action
    // through executar. The slots read leitores_ and controlador_ at the click, so neither has to
    // exist yet when the bar is built.
    connect(botao(Botao::LeitorRFID, "Leitor RFID", "Leitor de Código de Barras"),
            &QToolButton::clicked, this, [this] { leitores_->configurarLeitorRFID(); });
    connect(botao(Botao::LeitorCodBar, "Leitor CodBar", "Leitor de Código de Barras"),
            &QToolButton::clicked, this, [this] { leitores_->configurarLeitor(); });
    connect(botao(Botao::SegundaVia, "Segunda Via", "Emitir segunda Via"), &QToolButton::clicked,
            this, [this] { executar([this] { controlador_->emitirSegundaVia(); }); });
    connect(botao(Botao::UltimaEtiqueta, "Ultima Etiqueta", "Emitir Última Etiqueta"),
            &QToolButton::clicked, this,
            [this] { executar([this] { controlador_->emitirUltimaEtiqueta(); }); });
    connect(botao(Botao::Impressora, "Impressora", "Configurar Impressora"), &QToolButton::clicked,
            this, [this] { executar([this] { controlador_->configurarImpressora(); }); });
    connect(botao(Botao::CarregarGRF, "Carregar GRF", "Carregar Arquivos GRF"),
            &QToolButton::clicked, this,
            [this] { executar([this] { controlador_->carregarGraficos(); }); });
    barra.adicionarSeparador(0);
    lampadaCodigoBarras_ = new TComLed;
    lampadaCodigoBarras_->setToolTip("Leitor Ativado");
    barra.adicionarItem(lampadaCodigoBarras_, 9);
    lampadaRFID_ = new TComLed;
    lampadaRFID_->setToolTip("Leitor Ativado");
    barra.adicionarItem(lampadaRFID_, 10);
}

QLabel* TF_PontoControleRastreabilidade1::novoAtalho(const QString& texto) {
    auto* atalho = new QLabel(texto);
    atalho->setAlignment(Qt::AlignCenter);
    atalho->setFixedSize(44, 40);
    atalho->setFont(fonte(12, true));
    // Without this the label would not paint its Window colour, and destacarAtalho, which changes
    // just that colour, would have no visible effect.
    atalho->setAutoFillBackground(true);
    atalho->setFrameShape(QFrame::Panel);
    atalho->setFrameShadow(QFrame::Raised);
    QPalette p = atalho->palette();
    p.setColor(QPalette::Window, kPrata);
    atalho->setPalette(p);
    return atalho;
}

// Frames a field under a small title. campo may be null, which leaves the title alone, and
// rotuloTitulo is an optional way out for callers that need to change the title later.
QFrame* TF_PontoControleRastreabilidade1::novoPainel(const QString& titulo, QWidget* campo,
                                                      QLabel** rotuloTitulo) {
    auto* painel = new QFrame;
    painel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(1);
    auto* rotulo = new QLabel(titulo);
    rotulo->setFont(fonte(9, true));
    layout->addWidget(rotulo);
    if (campo) layout->addWidget(campo);
    if (rotuloTitulo) *rotuloTitulo = rotulo;
    return painel;
}

// The parameter is not used: the label gets its parent when the caller adds it to a grid. The
// question mark stands until definirTexto writes a value.
QLabel* TF_PontoControleRastreabilidade1::valorLote(QWidget*) {
    auto* valor = new QLabel("?");
    valor->setFont(fonte(16, true));
    valor->setAlignment(Qt::AlignCenter);
    return valor;
}

// The screen, row by row from the top of the left column, then the day's registrations on its
// right. Every part is made in the screen's order, which is also the order of the focus chain.
void TF_PontoControleRastreabilidade1::montarTela() {
    auto* raiz = new QHBoxLayout(areaConteudo());
    raiz->setContentsMargins(6, 6, 6, 6);
    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(4);
    raiz->addLayout(coluna, 1);

    montarLinhaLote(novaLinha(coluna));
    montarLinhaBrinco(novaLinha(coluna));
    montarPainelMensagem(coluna);
    montarLinhaCracha(novaLinha(coluna));
    montarLinhaSexoIdade(novaLinha(coluna));
    montarLista(novaLinha(coluna), Area::Raca, Lista::Raca, "F7", "Raça");
    montarLinhaDesclassificacao(novaLinha(coluna));
    // The stretch takes the spare height, so the rows above stay together at the top and the two
    // double rows sit at the bottom.
    coluna->addStretch(1);
    linhaGeneroCarimbo_ = montarLinhaDupla(coluna, {Area::Genero, Lista::Genero, "F9", "Gênero"},
                                           {Area::Carimbo, Lista::Carimbo, "F10", "Carimbo"});
    linhaClassificacao_ =
        montarLinhaDupla(coluna, {Area::Tipificacao, Lista::Tipificacao, "F1", "Tipificação"},
                         {Area::Qualidade, Lista::Qualidade, "F11", "Qualidade"});
    montarSequenciasGeradas(raiz);

    // The fields start disabled and habilitarArea opens them one by one; only the Confirm button
    // starts enabled. The null test is needed because the lot area has a panel but no field.
    for (auto& [area, partes] : areas_)
        if (partes.campo && area != Area::Confirma) partes.campo->setEnabled(false);
    // Comes last because it dereferences widgets made by the steps above, such as the message
    // labels and the two double rows.
    nomearComponentes();
}

QHBoxLayout* TF_PontoControleRastreabilidade1::novaLinha(QVBoxLayout* coluna) {
    auto* l = new QHBoxLayout;
    l->setSpacing(4);
    // The row joins the column at once, so rows appear from top to bottom in the order of the
    // novaLinha calls.
    coluna->addLayout(l);
    return l;
}

CampoTela* TF_PontoControleRastreabilidade1::novoCampoTexto(Area area, Campo campo, int pontos) {
    auto* edit = new CampoTela(*this, area);
    edit->setFont(fonte(pontos, true));
    // Makes the field reachable for definirTexto and texto. The caller still has to store it in
    // areas_, which serves enabling, focus and colour.
    campos_[campo] = edit;
    return edit;
}

// The field with its cue lying over it, hidden until the cue is shown.
QWidget* TF_PontoControleRastreabilidade1::sobreposto(QWidget* campo, Aviso aviso,
                                                      const char* texto) {
    auto* pilha = new QWidget;
    auto* layout = new QStackedLayout(pilha);
    // StackAll keeps both widgets visible in the same rectangle; the default mode would show just
    // one of them.
    layout->setStackingMode(QStackedLayout::StackAll);
    auto* rotulo = new QLabel(texto);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setFont(fonte(14, true));
    rotulo->setStyleSheet("color: #404040; background: rgba(255,255,220,230);");
    // Clicks on the cue go through to the field beneath, so the operator can still place the
    // cursor while the cue is shown.
    rotulo->setAttribute(Qt::WA_TransparentForMouseEvents);
    rotulo->hide();
    // The first widget added becomes the current one and lies on top. That is why mostrarAviso
    // raises the cue when it shows it.
    layout->addWidget(campo);
    layout->addWidget(rotulo);
    avisos_[aviso] = rotulo;
    return pilha;
}

// 1. Lot row: sequence, quantity and habilitation of the lot; the slaughter date.
void TF_PontoControleRastreabilidade1::montarLinhaLote(QHBoxLayout* l) {
    // The lot area gets a shortcut and a panel but no field. As a result areaHabilitada reports
    // false for it, focar does nothing, and habilitarArea only recolours the panel.
    areas_[Area::Lote].atalho = novoAtalho("F3");
    l->addWidget(areas_[Area::Lote].atalho);
    auto* lote = new QFrame;
    lote->setFrameShape(QFrame::StyledPanel);
    auto* grade = new QGridLayout(lote);
    grade->setContentsMargins(4, 2, 4, 2);
    int col = 0;
    for (auto [campo, titulo] : {std::pair{Campo::SeqLote, "Seq. Lote"},
                                 std::pair{Campo::Quantidade, "Quantidade"},
                                 std::pair{Campo::Habilitacao, "Habilitação"}}) {
        auto* rotulo = new QLabel(titulo);
        rotulo->setFont(fonte(9, true));
        grade->addWidget(rotulo, 0, col, Qt::AlignCenter);
        QLabel* valor = valorLote(lote);
        campos_[campo] = valor;
        // The column advances here, after title and value have both used it: Quantidade has its
        // title at row 0, column 1 and its value at row 1, column 1.
        grade->addWidget(valor, 1, col++, Qt::AlignCenter);
    }
    areas_[Area::Lote].painel = lote;
    l->addWidget(lote, 1);
    // A plain QLineEdit instead of a CampoTela, so no controller rules hang on it. Without a focus
    // policy it also stays out of the Tab chain and does not take the focus on a click.
    auto* campoData = new QLineEdit;
    campoData->setReadOnly(true);
    campoData->setFocusPolicy(Qt::NoFocus);
    campoData->setFont(fonte(14, true));
    campoData->setFixedWidth(150);
    campos_[Campo::DataAbate] = campoData;
    l->addWidget(novoPainel("Data Abate", campoData));
}

// 2. Ear-tag row: the ear tag with its waiting cue, the Confirm button.
void TF_PontoControleRastreabilidade1::montarLinhaBrinco(QHBoxLayout* l) {
    areas_[Area::Brinco].atalho = novoAtalho("F2");
    l->addWidget(areas_[Area::Brinco].atalho);
    auto* brinco = novoCampoTexto(Area::Brinco, Campo::Brinco, 24);
    brinco->setMinimumHeight(48);
    // The area keeps the edit itself, not the stack that wraps it, because focar and colorirCampo
    // work on the edit and cast it to QLineEdit.
    areas_[Area::Brinco].campo = brinco;
    areas_[Area::Brinco].painel = novoPainel(
        "Brinco", sobreposto(brinco, Aviso::AguardandoBrinco, "Aguardando Leitura de Brinco ..."));
    l->addWidget(areas_[Area::Brinco].painel, 1);
    auto* confirma = new QVBoxLayout;
    areas_[Area::Confirma].atalho = novoAtalho("F12");
    confirma->addWidget(areas_[Area::Confirma].atalho, 0, Qt::AlignHCenter);
    auto* botao = new QPushButton("Confirma");
    botao->setFont(fonte(14, true));
    botao->setMinimumSize(150, 44);
    // A click on Confirm leaves the focus in the current field, so the click by itself does not
    // run that field's exit rules.
    botao->setFocusPolicy(Qt::NoFocus);
    connect(botao, &QPushButton::clicked, this,
            [this] { executar([this] { controlador_->Confirmar(); }); });
    // This area has a button and a shortcut but no panel, so habilitarArea changes nothing but the
    // button's enabled state.
    areas_[Area::Confirma].campo = botao;
    confirma->addWidget(botao);
    l->addLayout(confirma);
}

// 3. Message panel: the message line, the technical line and the hide-label cue.
void TF_PontoControleRastreabilidade1::montarPainelMensagem(QVBoxLayout* coluna) {
    auto* painel = new QFrame;
    painel->setAutoFillBackground(true);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, kFaixaMensagem);
    painel->setPalette(p);
    auto* layout = new QVBoxLayout(painel);
    layout->setContentsMargins(8, 4, 8, 4);
    lblMensagem_ = new QLabel;
    lblMensagem_->setFont(fonte(22, true));
    lblMensagem_->setAlignment(Qt::AlignCenter);
    lblMensagem_->setMinimumHeight(44);
    // Only a starting colour: corMensagem replaces the whole style sheet with each message, while
    // the font set above remains.
    lblMensagem_->setStyleSheet("color: white;");
    layout->addWidget(lblMensagem_);
    auto* tecnica = new QHBoxLayout;
    lblMensagemTecnica_ = new QLabel;
    lblMensagemTecnica_->setFont(fonte(11, false));
    // Long technical texts wrap within the width left by the cue on the right, instead of forcing
    // the window wider.
    lblMensagemTecnica_->setWordWrap(true);
    lblMensagemTecnica_->setStyleSheet("color: red;");
    tecnica->addWidget(lblMensagemTecnica_, 1);
    auto* couro = new QLabel("Impressão Etiqueta Couro Ativa");
    couro->setFont(fonte(10, true));
    couro->setStyleSheet("color: yellow;");
    // This cue has a place of its own in the row, so it needs no stack; mostrarAviso shows it
    // through avisos_ like the overlaid ones.
    couro->hide();
    avisos_[Aviso::EtiquetaCouroAtiva] = couro;
    tecnica->addWidget(couro);
    layout->addLayout(tecnica);
    coluna->addWidget(painel);
}

// 4. Badge row: the badge or label with its cue, the RFID identifier.
void TF_PontoControleRastreabilidade1::montarLinhaCracha(QHBoxLayout* l) {
    areas_[Area::Cracha].atalho = novoAtalho("F4");
    l->addWidget(areas_[Area::Cracha].atalho);
    auto* cracha = novoCampoTexto(Area::Cracha, Campo::Cracha, 16);
    areas_[Area::Cracha].campo = cracha;
    // The title label is kept in lblTituloCracha_ because definirTituloCracha changes both the
    // title and the shortcut of this area at run time.
    areas_[Area::Cracha].painel =
        novoPainel("Crachá\\Etiqueta",
                   sobreposto(cracha, Aviso::ExecPonto2, "Exec no Ponto de Ctrl #2"),
                   &lblTituloCracha_);
    l->addWidget(areas_[Area::Cracha].painel, 1);
    auto* rfid = novoCampoTexto(Area::RFID, Campo::RFID, 14);
    // The operator cannot type here; read-only still lets definirTexto fill the field from code.
    rfid->setReadOnly(true);
    areas_[Area::RFID].campo = rfid;
    areas_[Area::RFID].painel = novoPainel("Identificador RFID", rfid);
    // The fixed width pairs with the stretch given to the badge panel: when mostrarRFID hides this
    // panel, the badge takes up the space. The area has no shortcut label, a case destacarAtalho
    // tests for.
    areas_[Area::RFID].painel->setFixedWidth(260);
    l->addWidget(areas_[Area::RFID].painel);
}

// 5. Sex and age row: sex, age in months, age band, and the slaughter sequence with the
// reprint-sequence entry over it.
void TF_PontoControleRastreabilidade1::montarLinhaSexoIdade(QHBoxLayout* l) {
    areas_[Area::Sexo].atalho = novoAtalho("F5");
    l->addWidget(areas_[Area::Sexo].atalho);
    auto* sexo = novoCampoTexto(Area::Sexo, Campo::Sexo, 18);
    // The field holds a single letter, M or F as the legend beside it says; a second character is
    // not accepted while the first one stands.
    sexo->setMaxLength(1);
    sexo->setFixedWidth(50);
    areas_[Area::Sexo].campo = sexo;
    auto* legendaSexo = new QLabel("M - Macho\nF - Fêmea");
    auto* sexoCaixa = new QWidget;
    auto* sexoLayout = new QHBoxLayout(sexoCaixa);
    sexoLayout->setContentsMargins(0, 0, 0, 0);
    sexoLayout->addWidget(sexo);
    sexoLayout->addWidget(legendaSexo);
    areas_[Area::Sexo].painel = novoPainel("Sexo", sexoCaixa);
    l->addWidget(areas_[Area::Sexo].painel);
    auto* meses = new QLabel;
    meses->setFont(fonte(14, true));
    meses->setAlignment(Qt::AlignCenter);
    // A QLabel among the entries of campos_: definirTexto and texto try QLineEdit first and then
    // QLabel, so both kinds can be stored there.
    campos_[Campo::IdadeMeses] = meses;
    l->addWidget(novoPainel("Idade Meses", meses));
    areas_[Area::Idade].atalho = novoAtalho("F6");
    l->addWidget(areas_[Area::Idade].atalho);
    auto* idade = novoCampoTexto(Area::Idade, Campo::Idade, 18);
    idade->setFixedWidth(70);
    areas_[Area::Idade].campo = idade;
    // Starts empty; definirLegendaIdade fills it with one line of text for each string it
    // receives.
    lblLegendaIdade_ = new QLabel;
    lblLegendaIdade_->setFont(fonte(8, false));
    auto* idadeCaixa = new QWidget;
    auto* idadeLayout = new QHBoxLayout(idadeCaixa);
    idadeLayout->setContentsMargins(0, 0, 0, 0);
    idadeLayout->addWidget(idade);
    idadeLayout->addWidget(lblLegendaIdade_, 1);
    areas_[Area::Idade].painel = novoPainel("Idade Faixa", idadeCaixa);
    l->addWidget(areas_[Area::Idade].painel, 1);
    auto* seq = new QLabel;
    seq->setFont(fonte(20, true));
    seq->setAlignment(Qt::AlignCenter);
    seq->setMinimumWidth(110);
    campos_[Campo::SeqAbate] = seq;
    // The reprint-sequence entry lies over the slaughter sequence while it is shown.
    auto* seqCaixa = new QWidget;
    auto* seqGrade = new QGridLayout(seqCaixa);
    seqGrade->setContentsMargins(0, 0, 0, 0);
    // The slaughter sequence and the reprint panel share grid cell 0, 0. The panel is added later
    // and so lies on top, and its filled background keeps the number underneath from showing
    // through.
    seqGrade->addWidget(seq, 0, 0);
    PanelSequenciaAbate_ = new QFrame;
    PanelSequenciaAbate_->setObjectName("PanelSequenciaAbate");
    PanelSequenciaAbate_->setAutoFillBackground(true);
    auto* seqPainel = new QVBoxLayout(PanelSequenciaAbate_);
    seqPainel->setContentsMargins(0, 0, 0, 0);
    edtSequenciaAbate_ = new TNumEdit;
    edtSequenciaAbate_->setObjectName("edtSequenciaAbate");
    // A sequence is a whole number, so the entry takes no decimals.
    edtSequenciaAbate_->SetDecimals(0);
    edtSequenciaAbate_->SetShowSeparator(false);
    edtSequenciaAbate_->setFont(fonte(20, true));
    seqPainel->addWidget(edtSequenciaAbate_);
    seqGrade->addWidget(PanelSequenciaAbate_, 0, 0);
    // Hidden explicitly, otherwise it would appear together with the screen and cover the
    // sequence. mostrarSequenciaReimpressao turns it on and off.
    PanelSequenciaAbate_->hide();
    l->addWidget(novoPainel("Seq. Abate", seqCaixa));
}

// A list's shortcut and panel in row l (6. breed, and the halves of rows 8 and 9).
void TF_PontoControleRastreabilidade1::montarLista(QHBoxLayout* l, Area area, Lista lista,
                                                   const char* atalho, const char* titulo) {
    areas_[area].atalho = novoAtalho(atalho);
    l->addWidget(areas_[area].atalho);
    auto* combo = new ListaTela(*this, lista);
    combo->setFont(fonte(13, true));
    // The same widget is recorded twice: under its Lista for items and selection, and under its
    // Area for enabling, focus and colour. Both keys passed in must therefore belong to the same
    // list.
    listas_[lista] = combo;
    areas_[area].campo = combo;
    areas_[area].painel = novoPainel(titulo, combo);
    l->addWidget(areas_[area].painel, 1);
}

// 7. Manual disqualification row: the chosen reasons, and their check list (shown on F8).
void TF_PontoControleRastreabilidade1::montarLinhaDesclassificacao(QHBoxLayout* l) {
    areas_[Area::Desclassificacao].atalho = novoAtalho("F8");
    l->addWidget(areas_[Area::Desclassificacao].atalho);
    // This line only displays the chosen reasons. Ticking happens in lstMotivos_, and
    // atualizarTextoMotivos copies the result here.
    edtMotivos_ = new QLineEdit;
    edtMotivos_->setReadOnly(true);
    edtMotivos_->setFont(fonte(13, true));
    edtMotivos_->setFocusPolicy(Qt::NoFocus);
    // The check list goes into no layout. It is a direct child of the screen, so abrirListaMotivos
    // can place it freely over the rows below.
    lstMotivos_ = new ListaMotivosTela(*this);
    lstMotivos_->setFont(fonte(12, true));
    lstMotivos_->hide();
    // Refreshes the line after each tick by the operator. definirMotivos and marcarMotivos block
    // this signal and refresh once at their end.
    connect(lstMotivos_, &QListWidget::itemChanged, this, [this] { atualizarTextoMotivos(); });
    // The area's field is the check list, not the visible line, so habilitarArea and colorirCampo
    // treat this area as a special case to reach edtMotivos_.
    areas_[Area::Desclassificacao].campo = lstMotivos_;
    areas_[Area::Desclassificacao].painel = novoPainel("Desclassificação Manual", edtMotivos_);
    l->addWidget(areas_[Area::Desclassificacao].painel, 1);
}

// 8. Gender and stamp row, 9. typification and quality row: two lists in a frame the
// controller shows or hides as a whole.
QFrame* TF_PontoControleRastreabilidade1::montarLinhaDupla(QVBoxLayout* coluna,
                                                           const ListaDaLinha& esquerda,
                                                           const ListaDaLinha& direita) {
    auto* linha = new QFrame;
    auto* l = new QHBoxLayout(linha);
    // No margins, so that these rows line up with those placed directly in the column.
    l->setContentsMargins(0, 0, 0, 0);
    // Left before right, since the order in which the lists are created is also their order for
    // Tab.
    for (const ListaDaLinha* lista : {&esquerda, &direita})
        montarLista(l, lista->area, lista->lista, lista->atalho, lista->titulo);
    coluna->addWidget(linha);
    return linha;
}

// The day's registrations, right of the rows.
void TF_PontoControleRastreabilidade1::montarSequenciasGeradas(QHBoxLayout* raiz) {
    pnlSequenciaGerada_ = new QFrame;
    // The width is fixed because mostrarQuadroSequencias adds it to the window's width or takes it
    // away.
    pnlSequenciaGerada_->setFixedWidth(380);
    auto* layout = new QVBoxLayout(pnlSequenciaGerada_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titulo = new QLabel("Sequências Geradas");
    titulo->setFont(fonte(11, true));
    titulo->setAlignment(Qt::AlignCenter);
    layout->addWidget(titulo);
    // The six columns and their headings must stay in step with the colunas array in
    // definirSequenciasGeradas, which fills the cells by position.
    grdSequencias_ = new QTableWidget(0, 6);
    grdSequencias_->setHorizontalHeaderLabels(
        {"Seq.", "Lote", "Brinco", "Habilitação", "Idade", "Sexo"});
    grdSequencias_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSequencias_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Clicking in the grid does not take the focus from the field being filled in.
    grdSequencias_->setFocusPolicy(Qt::NoFocus);
    grdSequencias_->verticalHeader()->hide();
    grdSequencias_->horizontalHeader()->setStretchLastSection(true);
    // With sorting on, a row could move as soon as one of its cells is set, and the remaining
    // cells would land in another row. Off, the rows keep the order of the result set.
    grdSequencias_->setSortingEnabled(false);
    layout->addWidget(grdSequencias_);
    pnlSequenciaGerada_->hide();
    raiz->addWidget(pnlSequenciaGerada_);
}

// Component names, as the screen's parts are called (and found by tests).
void TF_PontoControleRastreabilidade1::nomearComponentes() {
    const std::pair<Area, const char*> nomes[] = {
        {Area::Lote, "Lote"},         {Area::Brinco, "Brinco"},   {Area::Cracha, "Cracha"},
        {Area::RFID, "RFID"},         {Area::Sexo, "Sexo"},       {Area::Idade, "Idade"},
        {Area::Raca, "Raca"},         {Area::Desclassificacao, "Desclassificacao"},
        {Area::Genero, "Genero"},     {Area::Carimbo, "Carimbo"}, {Area::Tipificacao, "Tipificacao"},
        {Area::Qualidade, "Qualidade"}, {Area::Confirma, "Confirma"}};
    for (const auto& [area, nome] : nomes) {
        // Each name is a prefix plus the area's word: Sexo gives pnlSexo, lblAtalhoSexo and
        // edtSexo. The prefix edt goes to lists as well, such as edtRaca, and edtDesclassificacao
        // is the check list. Parts an area does not have are null and are skipped.
        AreaTela& partes = areas_[area];
        if (partes.painel) partes.painel->setObjectName(QString("pnl") + nome);
        if (partes.atalho) partes.atalho->setObjectName(QString("lblAtalho") + nome);
        if (partes.campo) partes.campo->setObjectName(QString("edt") + nome);
    }
    // Replaces the edtConfirma given by the loop, so it must come after it.
    areas_[Area::Confirma].campo->setObjectName("btnConfirma");
    lblMensagem_->setObjectName("lblMensagem");
    lblMensagemTecnica_->setObjectName("lblMensagemTecnica");
    linhaGeneroCarimbo_->setObjectName("pnlGeneroCarimbo");
    linhaClassificacao_->setObjectName("pnlClassificacao");
    pnlSequenciaGerada_->setObjectName("pnlSequenciaGerada");
    lampadaCodigoBarras_->setObjectName("ledLeitor");
    lampadaRFID_->setObjectName("ledLeitorRFID");
    const std::pair<Botao, const char*> botoes[] = {
        {Botao::LeitorRFID, "btnLeitorRFID"},   {Botao::LeitorCodBar, "btnLeitorCodBar"},
        {Botao::SegundaVia, "btnSegundaVia"},   {Botao::UltimaEtiqueta, "btnUltimaEtiqueta"},
        {Botao::Impressora, "btnImpressora"},   {Botao::CarregarGRF, "btnCarregarGRF"}};
    // at() throws if a button was not recorded, which is why montarBarra must have run by now.
    for (const auto& [botao, nome] : botoes) botoes_.at(botao)->setObjectName(nome);
}

}  // namespace zanto
