/*
 * Builds the checkpoint window out of Qt widgets and puts it at the disposal of a
 * CheckpointController, which holds the rules. Focus changes, keys, drop-downs, the Confirma
 * button, the message timer and the serial readers become controller calls wrapped in executar;
 * the controller answers through the view methods, which find their widgets in maps keyed by
 * Campo, Area, Lista, Botao and Aviso. The constructor fills those maps before it calls
 * FormCreate, because the lookups made with at() throw on a missing key. fechando_ is shared with
 * the field classes and keeps focus losses away from the controller while the window closes or is
 * destroyed.
 */
#include "checkpoint/TF_PontoControleRastreabilidade1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "checkpoint/TF_PontoControlePesquisaLote.h"
#include "devices/LeitoresSerie.h"
#include "devices/TComLed.h"
#include "dialogs/TBarraFerramentas.h"
#include "dialogs/TF_Aviso.h"
#include "dialogs/Teclado.h"
#include "platform/DatabaseError.h"

namespace zanto {

namespace {

const QColor kDestaque(247, 234, 164);  // highlighted function-key cue
const QColor kPrata(192, 192, 192);     // cue not attended
const QColor kFaixaMensagem(96, 96, 96);

// Text crosses the controller boundary as std::string, and fromStdString reads it as UTF-8, so
// accented text must be UTF-8 on that side.
QString q(const std::string& texto) { return QString::fromStdString(texto); }

// A value outside the four cases falls through the switch to black, so the style sheets built from
// the result still hold a valid colour name.
QString corCss(Cor cor) {
    switch (cor) {
        case Cor::Branco: return "white";
        case Cor::Vermelho: return "red";
        case Cor::Azul: return "blue";
        case Cor::Preto: return "black";
    }
    return "black";
}

// Starts from the application font, so the family follows the application and the size and weight
// are what vary.
QFont fonte(int pontos, bool negrito) {
    QFont f = QApplication::font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

}  // namespace

// Gives the controller key numbers that do not depend on Qt: F5 becomes 112 + 4 = 116, and both
// Return and Enter become tecla::Enter. Digits keep their origin, so 7 on the main row gives 55
// while 7 on the keypad gives 96 + 7 = 103. Keys without a branch of their own keep just the low
// byte of Qt's value. The 37 to 40 tests in the list widgets rely on the arrow codes set here.
Tecla teclaDoEvento(const QKeyEvent& evento) {
    Tecla t;
    t.shift = evento.modifiers() & Qt::ShiftModifier;
    t.ctrl = evento.modifiers() & Qt::ControlModifier;
    const int k = evento.key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12)
        t.codigo = 112 + (k - Qt::Key_F1);
    else if (k == Qt::Key_Return || k == Qt::Key_Enter)
        t.codigo = tecla::Enter;
    else if (k == Qt::Key_Backspace)
        t.codigo = tecla::Backspace;
    else if (k == Qt::Key_Escape)
        t.codigo = 27;
    else if (k == Qt::Key_Tab)
        t.codigo = 9;
    else if (k == Qt::Key_Left)
        t.codigo = 37;
    else if (k == Qt::Key_Up)
        t.codigo = 38;
    else if (k == Qt::Key_Right)
        t.codigo = 39;
    else if (k == Qt::Key_Down)
        t.codigo = 40;
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        t.codigo = (evento.modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    else if (k >= Qt::Key_A && k <= Qt::Key_Z)
        t.codigo = k;
    else
        t.codigo = k & 0xFF;
    return t;
}

// ---------------------------------------------------------------------------------------------

CampoTela::CampoTela(TF_PontoControleRastreabilidade1& tela, Area area)
    : QLineEdit(&tela), tela_(tela), area_(area) {
    // textEdited fires for the operator's edits and not for setText, so values written by
    // definirTexto do not return to aoMudarTexto.
    connect(this, &QLineEdit::textEdited, this,
            [this] { tela_.executar([this] { tela_.controlador().aoMudarTexto(area_); }); });
}

// The base class goes first, so what aoEntrarCampo does to the cursor or selection comes after
// Qt's own focus handling and is not undone by it.
void CampoTela::focusInEvent(QFocusEvent* evento) {
    QLineEdit::focusInEvent(evento);
    tela_.executar([this] { tela_.controlador().aoEntrarCampo(area_); });
}

void CampoTela::focusOutEvent(QFocusEvent* evento) {
    QLineEdit::focusOutEvent(evento);
    // During closing the focus can leave a field because widgets are being removed; without this
    // test the exit rules would run against a screen that is being taken apart.
    if (!tela_.fechando_) tela_.executar([this] { tela_.controlador().aoSairCampo(area_); });
}

// The controller sees the key before the field does. A refused key returns here, so the text stays
// as it was and textEdited does not fire.
void CampoTela::keyPressEvent(QKeyEvent* evento) {
    const Tecla t = teclaDoEvento(*evento);
    const QChar c = caractereDaTecla(*evento);
    // Written through the reference capture and read on the line after the call, which relies on
    // executar running the action before it returns. Starting at false lets the key through unless
    // the controller refuses it.
    bool recusada = false;
    tela_.executar([&] { recusada = tela_.controlador().teclaCampo(area_, t, c.unicode()); });
    if (recusada) return;
    if (area_ == Area::Brinco) {
        // The ear tag is upper case.
        const QString texto = evento->text().toUpper();
        if (texto != evento->text()) {
            // QLineEdit inserts the text carried by the event, so a copy of the event with
            // upper-case text makes a typed "a" arrive as "A". Converting the field afterwards
            // would instead move the cursor and let aoMudarTexto see the lower-case letter first.
            QKeyEvent maiuscula(evento->type(), evento->key(), evento->modifiers(), texto);
            QLineEdit::keyPressEvent(&maiuscula);
            return;
        }
    }
    QLineEdit::keyPressEvent(evento);
}

ListaTela::ListaTela(TF_PontoControleRastreabilidade1& tela, Lista lista)
    : QComboBox(&tela), tela_(tela), lista_(lista) {
    setMaxVisibleItems(10);
}

// Overridden so that the controller hears of the drop-down closing, with or without a new choice.
// The base call comes first, so the popup is already closed when ListaCloseUp runs. fecharLista
// calls the base version by name to skip this notice.
void ListaTela::hidePopup() {
    QComboBox::hidePopup();
    tela_.executar([this] { tela_.controlador().ListaCloseUp(lista_); });
}

void ListaTela::focusInEvent(QFocusEvent* evento) {
    QComboBox::focusInEvent(evento);
    tela_.executar([this] { tela_.controlador().ListaEnter(lista_); });
}

void ListaTela::focusOutEvent(QFocusEvent* evento) {
    QComboBox::focusOutEvent(evento);
    if (!tela_.fechando_) tela_.executar([this] { tela_.controlador().ListaExit(lista_); });
}

void ListaTela::keyPressEvent(QKeyEvent* evento) {
    const Tecla t = teclaDoEvento(*evento);
    // The rules run before the combo box moves, so itemSelecionado still gives the old row when
    // ListaKeyDown handles an arrow key.
    tela_.executar([&] { tela_.controlador().ListaKeyDown(lista_, t.codigo); });
    // Arrows still move the selection; every other key is the rules' (incremental search).
    if (t.codigo >= 37 && t.codigo <= 40) QComboBox::keyPressEvent(evento);
}

ListaMotivosTela::ListaMotivosTela(TF_PontoControleRastreabilidade1& tela)
    : QListWidget(&tela), tela_(tela) {}

void ListaMotivosTela::focusInEvent(QFocusEvent* evento) {
    QListWidget::focusInEvent(evento);
    tela_.executar([this] { tela_.controlador().DblkDesclassificacaoEnter(); });
}

void ListaMotivosTela::focusOutEvent(QFocusEvent* evento) {
    QListWidget::focusOutEvent(evento);
    if (!tela_.fechando_) tela_.executar([this] { tela_.controlador().DblkDesclassificacaoExit(); });
}

void ListaMotivosTela::keyPressEvent(QKeyEvent* evento) {
    const Tecla t = teclaDoEvento(*evento);
    // Handled ahead of the controller, so DblkDesclassificacaoKeyDown does not receive Space. The
    // changed check state emits itemChanged, which refreshes the text in edtMotivos_.
    if (evento->key() == Qt::Key_Space) {
        // Space ticks or unticks the current reason, as in any check list.
        if (QListWidgetItem* item = currentItem())
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    tela_.executar([&] { tela_.controlador().DblkDesclassificacaoKeyDown(t.codigo); });
    // Codes 37 to 40 are the four arrows. Letters do not reach QListWidget, so its own search by
    // typing does not move the current row.
    if (t.codigo >= 37 && t.codigo <= 40) QListWidget::keyPressEvent(evento);
}

// ---------------------------------------------------------------------------------------------

TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* dono)
    : TCF_Single_Form7(dono),
      controlador_(std::make_unique<CheckpointController>(*this)),
      leitores_(std::make_unique<TLeitoresSerie>()) {
    setObjectName("F_PontoControleRastreabilidade1");
    setWindowTitle("Ponto de Controle da Rastreabilidade #1");
    // CustomizeWindowHint drops the default title-bar buttons, so just those named here are
    // requested; the close button is not among them.
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    timerMensagem_ = new QTimer(this);
    // One start gives at most one timeout; the controller must call iniciarTimerMensagem again for
    // another.
    timerMensagem_->setSingleShot(true);
    connect(timerMensagem_, &QTimer::timeout, this,
            [this] { executar([this] { controlador_->aoDispararTimerMensagem(); }); });
    // The controller was handed this screen in the initializer list, before the widgets below
    // existed. Both build steps therefore come before the reader callbacks, which use the lamps,
    // and before FormCreate, which may call back into the view.
    montarBarra();
    montarTela();

    // Packets from the readers take the same executar route as keys and clicks. The packet is
    // captured by reference, so the action has to finish before this callback returns.
    leitores_->aoReceberLeitura = [this](const std::string& pacote) {
        executar([&] { controlador_->pacoteLeitorCodigoBarras(pacote); });
    };
    leitores_->aoReceberLeituraRFID = [this](const std::string& pacote) {
        executar([&] { controlador_->ProcessarLeituraRFID(pacote); });
    };
    leitores_->aoMudarEstadoLeitor = [this](bool aceso) { lampadaCodigoBarras_->setAceso(aceso); };
    leitores_->aoMudarEstadoLeitorRFID = [this](bool aceso) { lampadaRFID_->setAceso(aceso); };
    // These hooks are how the controller opens and closes the readers. They are set before
    // FormCreate so that they can be called from there on.
    controlador_->abrirLeitores = [this](const TParametrizacaoPeriferico& p) { leitores_->abrir(p); };
    controlador_->fecharLeitores = [this] { leitores_->fechar(); };
    controlador_->FormCreate();
    // Comes after FormCreate, so this size replaces one set during that call. Later changes come
    // from mostrarLinhaClassificacao and mostrarQuadroSequencias.
    resize(1000, 742);
}

TF_PontoControleRastreabilidade1::~TF_PontoControleRastreabilidade1() {
    // Set before anything is removed, because clearing the focus and deleting widgets below
    // produce focus-out events that the fields would otherwise pass on to the controller.
    fechando_ = true;
    // The readers are closed while the controller and widgets still exist, since their callbacks
    // use both.
    if (leitores_) leitores_->fechar();
    // The fields call back into this screen on focus changes: remove them while it is whole.
    if (QWidget* foco = focusWidget()) foco->clearFocus();
    // The list was created as a child of the window and was not placed in a layout, so the walk
    // over the content area below would not find it.
    delete lstMotivos_;
    // findChildren returns its own list, so deleting during the walk does not disturb it. Taking
    // direct children alone matters: a parent deletes its descendants, and a deeper search would
    // leave pointers to widgets already gone.
    for (QWidget* filho : areaConteudo()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete filho;
}

void TF_PontoControleRastreabilidade1::montarBarra() {
    TBarraFerramentas& barra = barraFerramentas();
    btnSair()->setText("Sair");
    // Buttons as wide as their captions need, at least the tool bar's default width.
    auto ajustarLargura = [](QToolButton* b) {
        // Allows 16 pixels beyond the measured caption: a 90-pixel caption asks for 106, and
        // LarguraBotao wins if it is larger.
        b->setFixedWidth(std::max(TBarraFerramentas::LarguraBotao,
                                  b->fontMetrics().horizontalAdvance(b->text()) + 16));
    };
    // Adds a button, fits its width and records it in botoes_. The record is required, because
    // mostrarBotao, habilitarBotao and nomearComponentes look buttons up with at(), which throws
    // for an unknown one.
    auto botao = [&](Botao b, const char* texto, const char* dica) {
        QToolButton* novo = barra.adicionarBotao(texto, dica, int(b));
        ajustarLargura(novo);
        botoes_[b] = novo;
        return novo;
    };
    // This button already exists in the base form; it is recorded here so that the controller can
    // show, hide or enable it like the others.
    botoes_[Botao::Sair] = btnSair();
    connect(botao(Botao::LeitorRFID, "Leitor RFID", "Leitor de Código de Barras"),
            &QToolButton::clicked, this, [this] { leitores_->configurarLeitorRFID(); });
    connect(botao(Botao::LeitorCodBar, "Leitor CodBar", "Leitor de Código de Barras"),
            &QToolButton::clicked, this, [this] { leitores_->configurarLeitor(); });
    // Reprints, printer choice and graphics upload belong to the label printing, which this
    // screen does not offer yet: the buttons stand in their places, disabled.
    for (auto [b, texto, dica] :
         {std::tuple{Botao::SegundaVia, "Segunda Via", "Emitir segunda Via"},
          std::tuple{Botao::UltimaEtiqueta, "Ultima Etiqueta", "Emitir Última Etiqueta"},
          std::tuple{Botao::Impressora, "Impressora", "Configurar Impressora"},
          std::tuple{Botao::CarregarGRF, "Carregar GRF", "Carregar Arquivos GRF"}})
        botao(b, texto, dica)->setEnabled(false);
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
    // Without automatic filling the palette's Window colour would not be painted, and
    // destacarAtalho changes that very colour to mark the area being attended.
    atalho->setAutoFillBackground(true);
    atalho->setFrameShape(QFrame::Panel);
    atalho->setFrameShadow(QFrame::Raised);
    QPalette p = atalho->palette();
    p.setColor(QPalette::Window, kPrata);
    atalho->setPalette(p);
    return atalho;
}

// Frames a title above an optional widget. Adding the widget to the layout makes the panel its
// parent, so the panel also deletes it. rotuloTitulo may be null; it is for callers that must
// change the title later, as definirTituloCracha does.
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

// Shows "?" until definirTexto supplies a value. The label has no parent here; the grid layout it
// is added to provides one.
QLabel* TF_PontoControleRastreabilidade1::valorLote(QWidget*) {
    auto* valor = new QLabel("?");
    valor->setFont(fonte(16, true));
    valor->setAlignment(Qt::AlignCenter);
    return valor;
}

// Stacks the numbered rows in a left column and puts the list of registrations to its right.
// Besides placing widgets it records them in campos_, areas_, listas_ and avisos_, so a new field
// has to be both placed and recorded, or the view methods will not reach it.
void TF_PontoControleRastreabilidade1::montarTela() {
    auto* raiz = new QHBoxLayout(areaConteudo());
    raiz->setContentsMargins(6, 6, 6, 6);
    auto* coluna = new QVBoxLayout;
    coluna->setSpacing(4);
    raiz->addLayout(coluna, 1);

    // The row joins the column when the helper is called, so the order of the calls below is the
    // order on the screen from top to bottom.
    auto linha = [&] {
        auto* l = new QHBoxLayout;
        l->setSpacing(4);
        coluna->addLayout(l);
        return l;
    };
    // Records the field under its Campo, which gives access to its text. The caller still has to
    // store it under its Area, which gives access to focus, enabling and colour.
    auto campoTexto = [&](Area area, Campo campo, int pontos) {
        auto* edit = new CampoTela(*this, area);
        edit->setFont(fonte(pontos, true));
        campos_[campo] = edit;
        return edit;
    };
    // Lays a notice over a field by keeping both in one stacked layout. StackAll shows the pages
    // together instead of one at a time, so the field stays visible through the slightly
    // transparent notice.
    auto sobreposto = [&](QWidget* campo, Aviso aviso, const char* texto) {
        auto* pilha = new QWidget;
        auto* layout = new QStackedLayout(pilha);
        layout->setStackingMode(QStackedLayout::StackAll);
        auto* rotulo = new QLabel(texto);
        rotulo->setAlignment(Qt::AlignCenter);
        rotulo->setFont(fonte(14, true));
        rotulo->setStyleSheet("color: #404040; background: rgba(255,255,220,230);");
        // Clicks pass through the notice to the field beneath, which can still take the focus
        // while it is covered.
        rotulo->setAttribute(Qt::WA_TransparentForMouseEvents);
        rotulo->hide();
        layout->addWidget(campo);
        layout->addWidget(rotulo);
        avisos_[aviso] = rotulo;
        return pilha;
    };

    // 1. Lot row.
    {
        auto* l = linha();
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
            // Title and value share a column, and col advances after the value is placed: Seq.
            // Lote uses column 0, Quantidade 1 and Habilitação 2.
            grade->addWidget(valor, 1, col++, Qt::AlignCenter);
        }
        // The lot area gets a cue and a panel but no campo. habilitarArea thus only recolours its
        // panel, areaHabilitada reports false for it, and focar does nothing.
        areas_[Area::Lote].painel = lote;
        l->addWidget(lote, 1);
        auto* campoData = new QLineEdit;
        campoData->setReadOnly(true);
        // Display only: a plain QLineEdit that takes no focus and, unlike CampoTela, reports
        // nothing to the controller.
        campoData->setFocusPolicy(Qt::NoFocus);
        campoData->setFont(fonte(14, true));
        campoData->setFixedWidth(150);
        campos_[Campo::DataAbate] = campoData;
        l->addWidget(novoPainel("Data Abate", campoData));
    }
    // 2. Ear-tag row.
    {
        auto* l = linha();
        areas_[Area::Brinco].atalho = novoAtalho("F2");
        l->addWidget(areas_[Area::Brinco].atalho);
        auto* brinco = campoTexto(Area::Brinco, Campo::Brinco, 24);
        brinco->setMinimumHeight(48);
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
        // Clicking the button leaves the focus where it was, so the current field's aoSairCampo
        // does not run ahead of btnConfirmaClick.
        botao->setFocusPolicy(Qt::NoFocus);
        connect(botao, &QPushButton::clicked, this,
                [this] { executar([this] { controlador_->btnConfirmaClick(); }); });
        areas_[Area::Confirma].campo = botao;
        confirma->addWidget(botao);
        l->addLayout(confirma);
    }
    // 3. Message panel.
    {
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
        lblMensagem_->setStyleSheet("color: white;");
        layout->addWidget(lblMensagem_);
        auto* tecnica = new QHBoxLayout;
        lblMensagemTecnica_ = new QLabel;
        lblMensagemTecnica_->setFont(fonte(11, false));
        lblMensagemTecnica_->setWordWrap(true);
        lblMensagemTecnica_->setStyleSheet("color: red;");
        tecnica->addWidget(lblMensagemTecnica_, 1);
        auto* couro = new QLabel("Impressão Etiqueta Couro Ativa");
        couro->setFont(fonte(10, true));
        couro->setStyleSheet("color: yellow;");
        couro->hide();
        // Kept with the overlaid notices so that mostrarAviso can switch it too, although it sits
        // beside the technical message and covers nothing.
        avisos_[Aviso::EtiquetaCouroAtiva] = couro;
        tecnica->addWidget(couro);
        layout->addLayout(tecnica);
        coluna->addWidget(painel);
    }
    // 4. Badge row.
    {
        auto* l = linha();
        areas_[Area::Cracha].atalho = novoAtalho("F4");
        l->addWidget(areas_[Area::Cracha].atalho);
        auto* cracha = campoTexto(Area::Cracha, Campo::Cracha, 16);
        areas_[Area::Cracha].campo = cracha;
        areas_[Area::Cracha].painel =
            novoPainel("Crachá\\Etiqueta",
                       sobreposto(cracha, Aviso::ExecPonto2, "Exec no Ponto de Ctrl #2"),
                       &lblTituloCracha_);
        l->addWidget(areas_[Area::Cracha].painel, 1);
        auto* rfid = campoTexto(Area::RFID, Campo::RFID, 14);
        // Typing cannot change this field, but definirTexto can. As a CampoTela it still reports
        // focus and keys to the controller. The area has no cue label, which is why destacarAtalho
        // tests for null.
        rfid->setReadOnly(true);
        areas_[Area::RFID].campo = rfid;
        areas_[Area::RFID].painel = novoPainel("Identificador RFID", rfid);
        areas_[Area::RFID].painel->setFixedWidth(260);
        l->addWidget(areas_[Area::RFID].painel);
    }
    // 5. Sex and age row.
    {
        auto* l = linha();
        areas_[Area::Sexo].atalho = novoAtalho("F5");
        l->addWidget(areas_[Area::Sexo].atalho);
        auto* sexo = campoTexto(Area::Sexo, Campo::Sexo, 18);
        // The limit holds for setText as well as typing: a longer text passed to definirTexto
        // would keep its first character.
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
        // Some entries in campos_ are labels and others are line edits, so definirTexto and texto
        // test for both kinds.
        campos_[Campo::IdadeMeses] = meses;
        l->addWidget(novoPainel("Idade Meses", meses));
        areas_[Area::Idade].atalho = novoAtalho("F6");
        l->addWidget(areas_[Area::Idade].atalho);
        auto* idade = campoTexto(Area::Idade, Campo::Idade, 18);
        idade->setFixedWidth(70);
        areas_[Area::Idade].campo = idade;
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
        l->addWidget(novoPainel("Seq. Abate", seq));
    }
    // Builds a cue and a titled combo box, and records them under both Area and Lista. The row is
    // a parameter so that two lists can share one; equal stretch then splits the width between
    // them.
    auto linhaLista = [&](QHBoxLayout* l, Area area, Lista lista, const char* atalho,
                          const char* titulo) {
        areas_[area].atalho = novoAtalho(atalho);
        l->addWidget(areas_[area].atalho);
        auto* combo = new ListaTela(*this, lista);
        combo->setFont(fonte(13, true));
        listas_[lista] = combo;
        areas_[area].campo = combo;
        areas_[area].painel = novoPainel(titulo, combo);
        l->addWidget(areas_[area].painel, 1);
    };
    // 6. Breed row.
    linhaLista(linha(), Area::Raca, Lista::Raca, "F7", "Raça");
    // 7. Manual disqualification row.
    {
        auto* l = linha();
        areas_[Area::Desclassificacao].atalho = novoAtalho("F8");
        l->addWidget(areas_[Area::Desclassificacao].atalho);
        edtMotivos_ = new QLineEdit;
        edtMotivos_->setReadOnly(true);
        edtMotivos_->setFont(fonte(13, true));
        edtMotivos_->setFocusPolicy(Qt::NoFocus);
        // Given the window as parent and left out of the layouts, so it can float over the rows
        // beneath when abrirListaMotivos places it.
        lstMotivos_ = new ListaMotivosTela(*this);
        lstMotivos_->setFont(fonte(12, true));
        lstMotivos_->hide();
        // Refreshes the text when the operator ticks a reason. Changes made by definirMotivos and
        // marcarMotivos block this signal and refresh the text once at the end.
        connect(lstMotivos_, &QListWidget::itemChanged, this, [this] { atualizarTextoMotivos(); });
        // The area's campo is the list that takes the focus, while its panel shows the read-only
        // text. habilitarArea and colorirCampo treat this area separately for that reason.
        areas_[Area::Desclassificacao].campo = lstMotivos_;
        areas_[Area::Desclassificacao].painel = novoPainel("Desclassificação Manual", edtMotivos_);
        l->addWidget(areas_[Area::Desclassificacao].painel, 1);
    }
    // Takes up spare height, so the two rows below stay at the bottom and the rows above keep
    // together at the top.
    coluna->addStretch(1);
    // 8. Gender and stamp row.
    {
        // A frame instead of a bare layout, so that a single setVisible hides the entire row along
        // with its cues.
        linhaGeneroCarimbo_ = new QFrame;
        auto* l = new QHBoxLayout(linhaGeneroCarimbo_);
        l->setContentsMargins(0, 0, 0, 0);
        linhaLista(l, Area::Genero, Lista::Genero, "F9", "Gênero");
        linhaLista(l, Area::Carimbo, Lista::Carimbo, "F10", "Carimbo");
        coluna->addWidget(linhaGeneroCarimbo_);
    }
    // 9. Typification and quality row.
    {
        linhaClassificacao_ = new QFrame;
        auto* l = new QHBoxLayout(linhaClassificacao_);
        l->setContentsMargins(0, 0, 0, 0);
        linhaLista(l, Area::Tipificacao, Lista::Tipificacao, "F1", "Tipificação");
        linhaLista(l, Area::Qualidade, Lista::Qualidade, "F11", "Qualidade");
        coluna->addWidget(linhaClassificacao_);
    }
    // The day's registrations.
    {
        pnlSequenciaGerada_ = new QFrame;
        // The fixed width makes the window grow and shrink by the same 380 pixels in
        // mostrarQuadroSequencias.
        pnlSequenciaGerada_->setFixedWidth(380);
        auto* layout = new QVBoxLayout(pnlSequenciaGerada_);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* titulo = new QLabel("Sequências Geradas");
        titulo->setFont(fonte(11, true));
        titulo->setAlignment(Qt::AlignCenter);
        layout->addWidget(titulo);
        grdSequencias_ = new QTableWidget(0, 6);
        grdSequencias_->setHorizontalHeaderLabels(
            {"Seq.", "Lote", "Brinco", "Habilitação", "Idade", "Sexo"});
        grdSequencias_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grdSequencias_->setSelectionBehavior(QAbstractItemView::SelectRows);
        grdSequencias_->setFocusPolicy(Qt::NoFocus);
        grdSequencias_->verticalHeader()->hide();
        grdSequencias_->horizontalHeader()->setStretchLastSection(true);
        // With sorting on, the table could move a row while its cells are still being set, and the
        // remaining cells would land in another row. Rows keep the order of the ResultSet.
        grdSequencias_->setSortingEnabled(false);
        layout->addWidget(grdSequencias_);
        pnlSequenciaGerada_->hide();
        raiz->addWidget(pnlSequenciaGerada_);
    }
    // Entry starts locked, and the controller opens areas through habilitarArea. Confirma is left
    // out of this, and areas without a campo are skipped.
    for (auto& [area, partes] : areas_)
        if (partes.campo && area != Area::Confirma) partes.campo->setEnabled(false);
    nomearComponentes();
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
        AreaTela& partes = areas_[area];
        if (partes.painel) partes.painel->setObjectName(QString("pnl") + nome);
        if (partes.atalho) partes.atalho->setObjectName(QString("lblAtalho") + nome);
        if (partes.campo) partes.campo->setObjectName(QString("edt") + nome);
    }
    // Replaces the name "edtConfirma" that the loop above has just given, since this area's campo
    // is a button.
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
    // at() throws if a button listed here was not added by montarBarra, so the two lists must be
    // kept in step.
    for (const auto& [botao, nome] : botoes) botoes_.at(botao)->setObjectName(nome);
}

// ---------------------------------------------------------------------------------------------
// CheckpointView

void TF_PontoControleRastreabilidade1::definirTexto(Campo campo, const std::string& texto) {
    QWidget* w = campos_.at(campo);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // Values written by the rules emit no signals, so they cannot be taken for something the
        // operator typed.
        const QSignalBlocker bloqueio(edit);
        edit->setText(q(texto));
    } else if (auto* rotulo = qobject_cast<QLabel*>(w)) {
        rotulo->setText(q(texto));
    }
}

std::string TF_PontoControleRastreabilidade1::texto(Campo campo) const {
    QWidget* w = campos_.at(campo);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* rotulo = qobject_cast<QLabel*>(w)) return rotulo->text().toStdString();
    // Reached when the widget is neither a line edit nor a label; the caller gets an empty string
    // instead of an error.
    return {};
}

void TF_PontoControleRastreabilidade1::mensagem(const std::string& texto, Cor cor) {
    lblMensagem_->setText(q(texto));
    corMensagem(cor);
}

// Separate from mensagem so that the colour can change while the text stays.
void TF_PontoControleRastreabilidade1::corMensagem(Cor cor) {
    lblMensagem_->setStyleSheet("color: " + corCss(cor) + ";");
}

void TF_PontoControleRastreabilidade1::mensagemTecnica(const std::string& texto, Cor cor,
                                                       int tamanhoFonte) {
    lblMensagemTecnica_->setText(q(texto));
    QString estilo = "color: " + corCss(cor) + ";";
    // A size of zero or less leaves the font to the label's own setting. For white and 11 the
    // style becomes "color: white; font-size: 11pt;". The whole style sheet is replaced on each
    // call, so an earlier size does not carry over.
    if (tamanhoFonte > 0) estilo += QString(" font-size: %1pt;").arg(tamanhoFonte);
    lblMensagemTecnica_->setStyleSheet(estilo);
}

void TF_PontoControleRastreabilidade1::definirTituloCracha(const std::string& titulo,
                                                           const std::string& atalho) {
    lblTituloCracha_->setText(q(titulo));
    // The cue's text changes along with the title; this is display only and does not alter which
    // key is handled.
    areas_[Area::Cracha].atalho->setText(q(atalho));
}

void TF_PontoControleRastreabilidade1::mostrarAviso(Aviso aviso, bool visivel) {
    avisos_.at(aviso)->setVisible(visivel);
    // The stacked layout keeps the first widget added, the field, on top. Without raising it, the
    // notice would be shown behind the field.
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
    // The area's campo is the reasons list, so the text field the operator sees has to follow it
    // explicitly.
    if (area == Area::Desclassificacao) edtMotivos_->setEnabled(habilitada);
    if (partes.painel) {
        QPalette p = partes.painel->palette();
        // An open area is white and a locked one takes the window's button colour, so the panel
        // shows at a glance where entry is possible.
        p.setColor(QPalette::Window, habilitada ? QColor(Qt::white) : palette().color(QPalette::Button));
        partes.painel->setAutoFillBackground(true);
        partes.painel->setPalette(p);
    }
}

// Uses find because a const method cannot use operator[], which may insert. An unknown area or one
// without a campo counts as disabled.
bool TF_PontoControleRastreabilidade1::areaHabilitada(Area area) const {
    const auto achado = areas_.find(area);
    return achado != areas_.end() && achado->second.campo && achado->second.campo->isEnabled();
}

void TF_PontoControleRastreabilidade1::destacarAtalho(Area area, bool destacado) {
    QLabel* atalho = areas_[area].atalho;
    if (!atalho) return;
    QPalette p = atalho->palette();
    p.setColor(QPalette::Window, destacado ? kDestaque : kPrata);
    atalho->setPalette(p);
}

void TF_PontoControleRastreabilidade1::focar(Area area, bool selecionarTexto) {
    QWidget* campo = area == Area::Desclassificacao ? lstMotivos_ : areas_[area].campo;
    if (!campo) return;
    // In an active window the focus events are delivered inside this call, so the exit rules of
    // the old field and the entry rules of the new one have run by the time it returns. A disabled
    // widget ignores setFocus, so habilitarArea has to come first.
    campo->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(campo); edit && selecionarTexto) edit->selectAll();
}

void TF_PontoControleRastreabilidade1::colorirCampo(Area area, Cor cor) {
    // The reasons area colours the visible text field, because the list itself is hidden most of
    // the time it is not being edited.
    QWidget* campo = area == Area::Desclassificacao ? edtMotivos_ : areas_[area].campo;
    if (!campo) return;
    // Red is shown as white text on a red background. Another colour changes the text and, by
    // replacing the style sheet, also removes the red background.
    if (cor == Cor::Vermelho)
        campo->setStyleSheet("background: red; color: white;");
    else
        campo->setStyleSheet("color: " + corCss(cor) + ";");
}

void TF_PontoControleRastreabilidade1::definirLayoutGeneroCarimbo(LayoutGeneroCarimbo layout) {
    // Oculto hides the row and both of its parts. With SoGenero the row stays, the gender cue and
    // panel show, and the stamp ones are hidden.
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
    // The height given by the caller applies to a normal window; a maximised one keeps its size
    // and the layout shares out the space.
    if (!isMaximized()) resize(width(), alturaTela);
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

void TF_PontoControleRastreabilidade1::ordenarBotoesBarra() { OrdenarBotoesBarra(barraFerramentas()); }

void TF_PontoControleRastreabilidade1::mostrarQuadroSequencias(bool visivel) {
    // Works out the width without the panel first, so repeated calls do not accumulate. On a
    // visible window 1000 wide, showing the panel gives 1380; showing it again takes 380 off, adds
    // it back and stays at 1380; hiding it returns to 1000.
    const int largura = width() - (pnlSequenciaGerada_->isVisible() ? pnlSequenciaGerada_->width() : 0);
    pnlSequenciaGerada_->setVisible(visivel);
    if (!isMaximized()) resize(largura + (visivel ? pnlSequenciaGerada_->width() : 0), height());
}

void TF_PontoControleRastreabilidade1::definirSequenciasGeradas(const ResultSet& linhas) {
    // The order must match the header labels set in montarTela, since position alone ties a column
    // to its title.
    const char* colunas[] = {"SEQUENCIA_ABATE", "NUMERO_LOTE", "NUMERO_BRINCO",
                             "SIGLA",           "IDADE_DESCRICAO", "SEXO"};
    // Also drops the rows left over from a longer previous result; an empty result clears the
    // table.
    grdSequencias_->setRowCount(int(linhas.quantidade()));
    for (std::size_t l = 0; l < linhas.quantidade(); ++l)
        for (int c = 0; c < 6; ++c) {
            // A negative index means the result lacks that column, and the cell is left empty
            // instead of reading a wrong position.
            const int indice = linhas.indiceCampo(colunas[c]);
            const std::string valor =
                indice < 0 ? std::string() : linhas.valor(l, std::size_t(indice)).toString();
            // The table takes ownership of the new item and deletes the one it replaces, so
            // refilling does not leak.
            grdSequencias_->setItem(int(l), c, new QTableWidgetItem(q(valor)));
        }
}

// Keeps the full ItensLista for itens() and puts just its texts in the combo box. Entries go in
// the same order, so a combo index is also an index into itens.textos.
void TF_PontoControleRastreabilidade1::definirItens(Lista lista, const ItensLista& itens) {
    itens_[lista] = itens;
    ListaTela* combo = listas_.at(lista);
    const QSignalBlocker bloqueio(combo);
    combo->clear();
    for (const auto& texto : itens.textos) combo->addItem(q(texto));
    // Adding to an empty combo box selects the first entry by itself; -1 removes that, so nothing
    // counts as chosen until the operator or the rules choose it.
    combo->setCurrentIndex(-1);
}

// An index of -1 clears the selection. Signals are blocked, and ListaCloseUp is not involved,
// since the popup is untouched.
void TF_PontoControleRastreabilidade1::selecionarItem(Lista lista, int indice) {
    const QSignalBlocker bloqueio(listas_.at(lista));
    listas_.at(lista)->setCurrentIndex(indice);
}

// Gives -1 while nothing is selected, so the caller has to test the result before using it as an
// index.
int TF_PontoControleRastreabilidade1::itemSelecionado(Lista lista) const {
    return listas_.at(lista)->currentIndex();
}

int TF_PontoControleRastreabilidade1::quantidadeItens(Lista lista) const {
    return listas_.at(lista)->count();
}

ItensLista TF_PontoControleRastreabilidade1::itens(Lista lista) const {
    const auto achado = itens_.find(lista);
    // A list that has not been filled yet gives an empty ItensLista.
    return achado == itens_.end() ? ItensLista{} : achado->second;
}

void TF_PontoControleRastreabilidade1::fecharLista(Lista lista) {
    ListaTela* combo = listas_.at(lista);
    // The qualified call goes around ListaTela::hidePopup, so closing the list from the rules does
    // not trigger ListaCloseUp.
    if (combo->view()->isVisible()) combo->QComboBox::hidePopup();
}

void TF_PontoControleRastreabilidade1::definirMotivos(const std::vector<std::string>& siglas) {
    // Giving the list as parent inserts the item at once, so setting its flags and check state
    // would emit itemChanged for each reason. The text is rebuilt a single time below.
    const QSignalBlocker bloqueio(lstMotivos_);
    lstMotivos_->clear();
    for (const auto& sigla : siglas) {
        auto* item = new QListWidgetItem(q(sigla), lstMotivos_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A fixed text belongs to the previous set of reasons; left in place, it would hide the ticks
    // of the new one.
    textoMotivosFixo_.clear();
    atualizarTextoMotivos();
}

std::vector<std::string> TF_PontoControleRastreabilidade1::motivos() const {
    std::vector<std::string> siglas;
    for (int i = 0; i < lstMotivos_->count(); ++i)
        siglas.push_back(lstMotivos_->item(i)->text().toStdString());
    return siglas;
}

// Flags match reasons by position, in the order given to definirMotivos. The loop stops at the
// shorter of the two: with five reasons and three flags, the last two keep their ticks, and
// surplus flags are ignored.
void TF_PontoControleRastreabilidade1::marcarMotivos(const std::vector<bool>& marcados) {
    const QSignalBlocker bloqueio(lstMotivos_);
    for (int i = 0; i < lstMotivos_->count() && std::size_t(i) < marcados.size(); ++i)
        lstMotivos_->item(i)->setCheckState(marcados[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
    textoMotivosFixo_.clear();
    atualizarTextoMotivos();
}

// Returns one flag per reason in the same order as motivos(), so the two results can be read side
// by side.
std::vector<bool> TF_PontoControleRastreabilidade1::motivosMarcados() const {
    std::vector<bool> marcados;
    for (int i = 0; i < lstMotivos_->count(); ++i)
        marcados.push_back(lstMotivos_->item(i)->checkState() == Qt::Checked);
    return marcados;
}

// Shows a given text in place of the ticked reasons without touching the ticks. It holds until an
// empty text is passed here or definirMotivos or marcarMotivos clears it.
void TF_PontoControleRastreabilidade1::definirTextoMotivos(const std::string& texto) {
    textoMotivosFixo_ = texto;
    atualizarTextoMotivos();
}

void TF_PontoControleRastreabilidade1::atualizarTextoMotivos() {
    if (!textoMotivosFixo_.empty()) {
        edtMotivos_->setText(q(textoMotivosFixo_));
        return;
    }
    // Ticks on reasons "AB" and "CD" give "AB, CD"; with no ticks the field is empty.
    QStringList marcados;
    for (int i = 0; i < lstMotivos_->count(); ++i)
        if (lstMotivos_->item(i)->checkState() == Qt::Checked) marcados << lstMotivos_->item(i)->text();
    edtMotivos_->setText(marcados.join(", "));
}

void TF_PontoControleRastreabilidade1::abrirListaMotivos(bool aberta) {
    if (aberta) {
        // The drop-down shows six rows under the field, over the rows below it.
        const QPoint canto = edtMotivos_->mapTo(this, QPoint(0, edtMotivos_->height()));
        // The coordinates are relative to the window because the list is its child. With a font 18
        // pixels high the height is 6 * (18 + 6) + 4 = 148.
        lstMotivos_->setGeometry(canto.x(), canto.y(), edtMotivos_->width(),
                                 6 * (lstMotivos_->fontMetrics().height() + 6) + 4);
        lstMotivos_->show();
        lstMotivos_->raise();
        // Space and the arrows work from the current row, so the first opening selects one. A row
        // chosen earlier is kept when the list opens again.
        if (lstMotivos_->currentRow() < 0 && lstMotivos_->count() > 0) lstMotivos_->setCurrentRow(0);
    } else if (lstMotivos_->isVisible()) {
        // The visibility test above makes closing a closed list do nothing, so the controller gets
        // one notice per closing. Hiding first means listaMotivosAberta already returns false
        // inside that handler.
        lstMotivos_->hide();
        executar([this] { controlador_->DblkDesclassificacaoCloseUp(); });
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
    // Cancelling gives nullopt, while confirming an empty box gives an empty string, so callers
    // can tell the two apart.
    if (!ok) return std::nullopt;
    return resposta.toStdString();
}

std::optional<std::size_t> TF_PontoControleRastreabilidade1::escolherLote(const ResultSet& lotes) {
    TF_PontoControlePesquisaLote pesquisa(lotes, this);
    // exec runs its own event loop until the dialog closes, so the message timer can still fire
    // and reach the controller while the caller waits here.
    const bool confirmado = pesquisa.exec() == QDialog::Accepted;
    // The screen takes the keyboard back for the ear tag that follows.
    activateWindow();
    if (!confirmado) return std::nullopt;
    return pesquisa.linhaEscolhida();
}

void TF_PontoControleRastreabilidade1::iniciarTimerMensagem(int intervaloMs) {
    // Starting a timer that is already running restarts its count with the new interval, so the
    // newest message gets its full time.
    timerMensagem_->start(intervaloMs);
}

void TF_PontoControleRastreabilidade1::pararTimerMensagem() { timerMensagem_->stop(); }

void TF_PontoControleRastreabilidade1::processarPinturas() {
    // Lets a message be painted in the middle of a long action. Keys and clicks are held back for
    // later, so the operator cannot start another action inside this one, but timer events may
    // still be handled here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------------------------

void TF_PontoControleRastreabilidade1::mostrarErro(const std::exception& erro) {
    // A lost database connection is not the operator's fault and the next action reconnects:
    // it goes to the technical line instead of a box that stops the line.
    if (dynamic_cast<const ConexaoPerdida*>(&erro)) {
        mensagemTecnica(std::string("Mensagem Técnica: ") + erro.what(), Cor::Branco, 11);
        return;
    }
    // Other errors stop the operator with a modal box until it is acknowledged. The text of what()
    // is read as UTF-8.
    QMessageBox::critical(this, windowTitle(), QString::fromUtf8(erro.what()));
}

bool TF_PontoControleRastreabilidade1::FormKeyDown(QKeyEvent* evento) {
    // A key the base form has handled ends here, and the controller does not see it.
    if (TCF_Single_Form7::FormKeyDown(evento)) return true;
    bool tratada = false;
    const Tecla t = teclaDoEvento(*evento);
    executar([&] { tratada = controlador_->FormKeyDown(t); });
    return tratada;
}

bool TF_PontoControleRastreabilidade1::FormKeyPress(QChar& tecla) {
    // Unlike FormKeyDown, the controller is consulted even when the base form has swallowed the
    // character; either of them can swallow it. The character is read after the base call because
    // the base receives it by reference and may replace it.
    const bool base = TCF_Single_Form7::FormKeyPress(tecla);
    char32_t caractere = tecla.unicode();
    bool engolida = false;
    executar([&] { engolida = controlador_->FormKeyPress(caractere); });
    return base || engolida;
}

void TF_PontoControleRastreabilidade1::showEvent(QShowEvent* evento) {
    TCF_Single_Form7::showEvent(evento);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Skipping them keeps FormShow from running again in the middle of work.
    if (evento->spontaneous()) return;
    executar([this] { controlador_->FormShow(); });
    // The parameters change the screen's size: keep it centred.
    if (QScreen* tela = screen(); tela && !isMaximized()) {
        // The frame geometry includes the title bar, so the whole window is centred. With 1920 by
        // 1040 available and a frame of 1000 by 780, the top-left corner goes to 460, 130.
        QRect area = frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        move(area.topLeft());
    }
}

void TF_PontoControleRastreabilidade1::closeEvent(QCloseEvent* evento) {
    // Focus losses caused while FormClose runs are not reported to the controller.
    fechando_ = true;
    executar([this] { controlador_->FormClose(); });
    // Reset because closing hides a window without necessarily destroying it; if it is used again,
    // the fields must report focus losses as before.
    fechando_ = false;
    TCF_Single_Form7::closeEvent(evento);
}

}  // namespace zanto
