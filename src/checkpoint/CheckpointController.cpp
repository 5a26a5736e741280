// The operator dialogue: the screen's life cycle, the dispatcher driven by the code of the
// attended field, function keys, readings and scanned commands, the field handlers and the
// clearing between animals.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "checkpoint/CheckpointController.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "devices/TParametrizacaoPeriferico.h"
#include "system/DatabaseError.h"
#include "system/Diagnostico.h"
#include "system/Text.h"
#include "system/Utf8.h"

namespace zanto {

namespace {

constexpr const char* kPrecisaBrinco = "É necessário LER O BRINCO antes !";

// What a shortcut does when the ear tag is not read yet.
enum class SemBrinco {
    Segue,          // the field needs no ear tag
    VoltaAoBrinco,  // "É necessário LER O BRINCO antes !", and the ear tag is attended next
    Avisa,          // the same message; the shortcut stays
};

// Whole-text scanned commands, in the order they are tested.
struct Comando {
    const char* texto;
    int codigo;
};
// The comparison is with the whole trimmed reading and is case sensitive, so "F1" cannot catch
// "F11" and "f1" matches nothing here. F12 is reached through "900000", and F10 has no text in
// this table.
constexpr Comando kComandos[] = {
    {"900000", atalho::F12}, {"F11", atalho::F11}, {"F1", atalho::F1}, {"F2", atalho::F2},
    {"F3", atalho::F3},      {"F4", atalho::F4},   {"F5", atalho::F5}, {"F6", atalho::F6},
    {"F7", atalho::F7},      {"F8", atalho::F8},   {"F9", atalho::F9},
};

// The value after a prefix command as a number; nullopt when it reads as none.
std::optional<double> valorDoComando(const std::string& resto) {
    // The trim lets a value stand apart from its prefix, as in "S 1". Callers treat nullopt as "no
    // value": they skip the choice but still run the classification or the list's apply step.
    double numero = 0;
    if (!lerNumero(aparar(resto), numero)) return std::nullopt;
    return numero;
}

std::string textoDoNumero(double numero) {
    return Value(numero).toString();
}

}  // namespace

// One shortcut of the dispatcher: the area it attends; whether pressing it highlights that
// area (F8's reasons list has no highlight of its own, and the Confirm area is highlighted by its
// own rule); whether the area is on this station's screen (none: always); what it needs first;
// and what entering it does (none: nothing, F12 confirms afterwards).
struct CheckpointController::Atalho {
    int codigo;
    Area area;
    // Read by DestacarAtalhos. A row with false leaves the highlight to the Confirm rule, so F8
    // lights Confirm if that area is enabled and nothing otherwise.
    bool destacada;
    bool (ParametrosEstacao::*naTela)() const;
    // Tested before the ear-tag rule. On failure it writes its own message and picks the next
    // shortcut itself, so podeEntrar adds nothing to it.
    bool (CheckpointController::*requisito)();
    SemBrinco semBrinco;
    // May change atalhoAcionado. The dispatcher reads the code again after this call, so
    // highlights and the F12 test follow the new value.
    void (CheckpointController::*entrar)();
};

// The F-keys in key order (their areas are the ones greyed and highlighted), then the screen's
// start, which attends the lot, and the next animal, which attends its ear tag.
const CheckpointController::Atalho CheckpointController::kAtalhos[] = {
    {atalho::F1, Area::Tipificacao, true, &ParametrosEstacao::linhaClassificacaoVisivel, nullptr,
     SemBrinco::VoltaAoBrinco, &CheckpointController::entrarTipificacao},
    {atalho::F2, Area::Brinco, true, nullptr, nullptr, SemBrinco::Segue,
     &CheckpointController::entrarBrinco},
    {atalho::F3, Area::Lote, true, nullptr, nullptr, SemBrinco::Segue,
     &CheckpointController::entrarLote},
    {atalho::F4, Area::Cracha, true, nullptr, nullptr, SemBrinco::Segue,
     &CheckpointController::entrarCracha},
    {atalho::F5, Area::Sexo, true, nullptr, nullptr, SemBrinco::Avisa,
     &CheckpointController::entrarSexo},
    {atalho::F6, Area::Idade, true, nullptr, nullptr, SemBrinco::VoltaAoBrinco,
     &CheckpointController::entrarIdade},
    {atalho::F7, Area::Raca, true, nullptr, nullptr, SemBrinco::VoltaAoBrinco,
     &CheckpointController::entrarRaca},
    {atalho::F8, Area::Desclassificacao, false, nullptr, nullptr, SemBrinco::VoltaAoBrinco,
     &CheckpointController::entrarDesclassificacao},
    {atalho::F9, Area::Genero, true, &ParametrosEstacao::areaGeneroVisivel,
     &CheckpointController::idadeConhecida, SemBrinco::VoltaAoBrinco,
     &CheckpointController::entrarGenero},
    {atalho::F10, Area::Carimbo, true, &ParametrosEstacao::areaCarimboVisivel, nullptr,
     SemBrinco::VoltaAoBrinco, &CheckpointController::entrarCarimbo},
    {atalho::F11, Area::Qualidade, true, &ParametrosEstacao::linhaClassificacaoVisivel, nullptr,
     SemBrinco::VoltaAoBrinco, &CheckpointController::entrarQualidade},
    {atalho::F12, Area::Confirma, false, nullptr, nullptr, SemBrinco::Segue, nullptr},
    {atalho::Inicial, Area::Lote, true, nullptr, nullptr, SemBrinco::Segue,
     &CheckpointController::entrarInicio},
    {atalho::ProximoAnimal, Area::Brinco, true, nullptr, nullptr, SemBrinco::Segue,
     &CheckpointController::entrarProximoAnimal},
};

// Returns nullptr for a code with no row, such as atalho::Nenhum. The dispatcher then enters no
// field but still closes the lists, greys the areas and works out Confirm again.
const CheckpointController::Atalho* CheckpointController::atalhoDoCodigo(int codigo) {
    for (const Atalho& a : kAtalhos)
        if (a.codigo == codigo) return &a;
    return nullptr;
}

// Wires the parts together through callbacks that capture this, so the controller must stay at one
// address while they can be called. The connection is handed over as a function because
// Global_Library may still be null here and be set later; each call looks it up afresh.
CheckpointController::CheckpointController(CheckpointView& v)
    : view(v),
      registroEventos(
          *this, [] { return Global_Library ? &Global_Library->DBXConnection : nullptr; },
          [this] { return filaLeituras.ocupada(); },
          [this](long long total, const std::string& erro) {
              linhaEstado.eventosNaoGravados(total, erro);
          }) {
    eventos.aoImprimirEtiqueta = [this](const std::string& e) { linhaEstado.etiquetaImpressa(e); };
    eventos.aoFalharEtiqueta = [this](const std::string& e, const std::string& erro) {
        linhaEstado.etiquetaFalhou(e, erro);
    };
    eventos.aoEntregarPlataforma = [this](long long ms) { linhaEstado.plataformaEntregue(ms); };
    eventos.aoFalharPlataforma = [this](const std::string& erro) {
        linhaEstado.plataformaFalhou(erro);
    };
    eventos.aoRecusarPlataforma = [this](const std::string& texto) {
        linhaEstado.plataformaRecusou(texto);
    };
    eventos.aoNaoEnviarPlataforma = [this](const std::string& motivo) {
        linhaEstado.plataformaNaoEnviada(motivo);
    };
    eventos.aoDesfazerAposEntrega = [this](const std::string& erro) {
        linhaEstado.plataformaDesfeita(erro);
    };
    diario.acompanhar(eventos);
    registroEventos.ligar(eventos);
    // Set in the constructor, before FormShow starts the status line, so that the first indicator
    // states reach registroEventos too.
    linhaEstado.aoMostrar = [this](Indicador i, EstadoIndicador e, const std::string& texto,
                                   const std::string& dica) {
        registroEventos.indicador(i, e, texto, dica);
    };
    // Works with the ocupada() test given to registroEventos above: it can see that readings are
    // in progress, and the end of the queue calls gravar().
    filaLeituras.aoTerminar = [this] { registroEventos.gravar(); };
}

// The observer's callbacks point into this object, so they must be withdrawn before it goes. This
// is done only when the global context is still the one observed; if it was replaced or cleared,
// the old pointer is not touched.
CheckpointController::~CheckpointController() {
    if (Global_Library && Global_Library == observado_)
        Global_Library->deixarDeObservarConexao(observadorConexao_);
}

void CheckpointController::observarConexao() {
    // The screen may be created before the host connects: observe the data context it is shown
    // on.
    if (!Global_Library || Global_Library == observado_) return;
    // Remembering the context makes a second call on it return early, so showing the screen again
    // does not register a second observer. The destructor compares against this same pointer.
    observado_ = Global_Library;
    TGlobal_Library::ObservadorConexao observador;
    observador.aoConectar = [this](const std::string& servidor) {
        linhaEstado.bancoConectado(servidor);
        diario.bancoConectado(servidor);
    };
    observador.aoFalharReconexao = [this](const std::string& erro) {
        linhaEstado.bancoSemConexao(erro);
        diario.bancoSemConexao(erro);
    };
    observadorConexao_ = Global_Library->observarConexao(std::move(observador));
}

void CheckpointController::FormCreate() {
    vDIAOld.clear();
}

// The order matters: the parameters are loaded before the printer button, the peripherals and the
// badge title that depend on them, and the dispatcher runs only after the lists and reasons are in
// place.
void CheckpointController::FormShow() {
    // Drops a keyboard-wedge code left half typed, which would otherwise swallow the first keys on
    // this screen.
    vCodigoBarraUSB.clear();
    observarConexao();
    {
        Connection& conexao = conexaoPrincipal();
        const ServidorConectado s = servidorConectado(conexao);
        linhaEstado.iniciar(conexao.isOpen(), s.host + ":" + s.porta);
    }
    parametrosEstacao.abrirConsultaPlataforma();
    if (parametrosEstacao.integracaoPlataformaConfigurada()) linhaEstado.plataformaConfigurada();
    // The date comes from the server's clock and is cut to the whole day: 14:35 on a given day
    // becomes 00:00 of that day, so dataAbate carries no time.
    dataAbate = DateTime(std::chrono::floor<std::chrono::days>(DataHoraServidor()));
    view.definirTexto(Campo::DataAbate, formatarData(dataAbate, "dd/mm/yyyy"));
    etiquetas.aoMostrarTela();
    parametrosEstacao.CarregarParametros();
    // The button is for stations that print the label themselves: method "E" with the badge point
    // at this first checkpoint. Both values come from CarregarParametros, so this cannot move
    // above it.
    view.mostrarBotao(Botao::Impressora, Parametros.metodoIdentificaAnimalAbate == Value("E") &&
                                             Parametros.pontoLeituraCracha == Value(1));
    parametrosEstacao.carregarListaRacas();
    regras.motivosManuais.CarregarMotivosManuais();

    parametroPeriferico =
        CarregarParametrizacaoPeriferico(Parametros.defaultCompany.toInt(), NomeEstacao());
    // Opens reader 1 when its kind is "S" and reader 2 when its kind is "S" and it is active,
    // unless the station has no serial ports.
    if (abrirLeitores) abrirLeitores(parametroPeriferico);

    regras.motivosManuais.RecarregarMotivosManuais();
    parametrosEstacao.ExibirQuadroSequencias();
    if (Parametros.metodoIdentificaAnimalAbate == Value("C"))
        view.definirTituloCracha("Crachá", "F4");
    else
        view.definirTituloCracha("Etiqueta", "");
    parametrosEstacao.carregarLegendaIdade();

    // The start only resets the state: entrarInicio clears the animal, marks the lot as not
    // selected and leaves F3 as the current shortcut. It does not choose a lot.
    operacaoTela.atalhoAcionado = atalho::Inicial;
    AcionarAtalho();
    regras.listas.CarregarListaGenero(RegistroAbate.idLoteAbate);
    // With the automatic sequence F3 is dispatched for real, so entrarLote takes the lot from the
    // schedule without a key press. Otherwise the screen waits for the operator to press F3.
    if (Parametros.utilizaSeqLoteAutomatica == Value(1)) {
        operacaoTela.atalhoAcionado = atalho::F3;
        AcionarAtalho();
    }
    parametrosEstacao.AjustarLayout();
    // A second attempt at the query first opened near the top of this method, made only if it is
    // still not open once the parameters and layout are ready.
    if (!parametrosEstacao.consultaPlataformaAberta()) parametrosEstacao.abrirConsultaPlataforma();
    view.ordenarBotoesBarra();
    parametrosEstacao.reabrirConsultaGraficos();
}

// Called at the start of each dispatch, so a list opened for the previous field does not stay open
// over the next one. The reasons list is told to close only when it is open.
void CheckpointController::FecharListas() {
    for (Lista lista :
         {Lista::Raca, Lista::Genero, Lista::Carimbo, Lista::Tipificacao, Lista::Qualidade})
        view.fecharLista(lista);
    if (view.listaMotivosAberta()) view.abrirListaMotivos(false);
}

void CheckpointController::DesativarCampos() {
    desativarCampos(true);
}

// Greys every area; the main message turns white unless the caller keeps the colour of a
// message it has just written (a refusal stays red).
void CheckpointController::desativarCampos(bool mensagemBranca) {
    // The filter keeps to rows whose code is a function key. The Start and Next animal rows repeat
    // the Lot and Ear tag areas and need no turn of their own.
    for (const Atalho& a : kAtalhos)
        if (tecla::funcao(a.codigo)) view.destacarAtalho(a.area, false);
    // Confirm is left out because AtualizarConfirmacao alone decides it here. When a shortcut is
    // dropped because its area is not on the station's screen, Confirm therefore stays as it was.
    for (Area area :
         {Area::Brinco, Area::Cracha, Area::RFID, Area::Sexo, Area::Idade, Area::Raca, Area::Genero,
          Area::Carimbo, Area::Desclassificacao, Area::Tipificacao, Area::Qualidade})
        view.habilitarArea(area, false);
    view.mostrarAviso(Aviso::AguardandoBrinco, false);
    if (mensagemBranca) view.corMensagem(Cor::Branco);
    view.mostrarAviso(Aviso::ExecPonto2, Parametros.pontoLeituraCracha == Value(2));
    parametrosEstacao.mostrarLinhaClassificacao();
}

// Works in two steps: one highlight for the attended area, then, if the animal is ready, the whole
// group that may still be changed or confirmed. It reads whether Confirm is enabled, so
// AtualizarConfirmacao must set that area first.
void CheckpointController::DestacarAtalhos() {
    for (Area area : {Area::Lote, Area::Brinco, Area::Cracha, Area::Sexo, Area::Idade, Area::Raca,
                      Area::Confirma, Area::Genero})
        view.destacarAtalho(area, false);
    // The code is read again here because an entry may have moved it. After F3 with a lot chosen
    // it is usually F2 by now, and the ear tag is lit, not the lot.
    const int codigo = operacaoTela.atalhoAcionado;
    const Atalho* acionado = atalhoDoCodigo(codigo);
    std::optional<Area> destaque;
    if (acionado && acionado->destacada)
        destaque = acionado->area;
    else if (codigo == atalho::F12 || view.areaHabilitada(Area::Confirma))
        destaque = Area::Confirma;
    if (destaque) view.destacarAtalho(*destaque, true);

    // This rule is separate from the one that enables Confirm. Here the badge counts at point 1
    // whatever the identification method, and an RFID error counts only when the second reader is
    // active.
    bool pronto =
        operacaoTela.selecionouLoteAbate && operacaoTela.leuBrinco && !lote.loteEsgotado();
    if (Parametros.pontoLeituraCracha == Value(1)) pronto = pronto && operacaoTela.leuCracha;
    if (segundoLeitorAtivo()) pronto = pronto && !operacaoTela.erroLeituraRFID;
    if (pronto)
        for (Area area : {Area::Confirma, Area::Sexo, Area::Idade, Area::Raca, Area::Genero,
                          Area::Tipificacao, Area::Qualidade})
            view.destacarAtalho(area, true);
}

// Confirm needs a selected lot that is not used up, a read ear tag and no RFID error. A badge is
// added only when it is read at this point and the method is "C": with method "E" there is no
// badge to wait for.
void CheckpointController::AtualizarConfirmacao() {
    bool habilitar = !operacaoTela.erroLeituraRFID && operacaoTela.selecionouLoteAbate &&
                     operacaoTela.leuBrinco && !lote.loteEsgotado();
    if (Parametros.pontoLeituraCracha == Value(1) &&
        Parametros.metodoIdentificaAnimalAbate == Value("C"))
        habilitar = habilitar && operacaoTela.leuCracha;
    view.habilitarArea(Area::Confirma, habilitar);
    DestacarAtalhos();
}

// Resets the record and the flags for a new animal. It leaves leuCracha alone, so entrarInicio and
// entrarProximoAnimal reset that flag themselves.
void CheckpointController::LimparAnimal() {
    auto& r = RegistroAbate;
    r.idRegistroAbate = {};
    r.resultadoClassificacao = {};
    r.idLinhaAbate = {};
    // After a pseudo tag the tag, sex, age and race stay for the next animal of the series, unless
    // limpa_brinco_primeiro_ponto is 1. The record identifiers, classification result and
    // disqualification flags are cleared in both cases, as they belong to one animal.
    if (!ehPseudoBrinco(vDIAOld) || Parametros.limpa_brinco_primeiro_ponto == Value(1)) {
        r.numeroBrinco = {};
        r.sexo = {};
        r.idade = {};
        r.raca = {};
        r.DIA.idade = {};
        r.DIA.Raca = {};
        r.DIA.sexo = {};
        for (Lista lista :
             {Lista::Raca, Lista::Genero, Lista::Carimbo, Lista::Tipificacao, Lista::Qualidade})
            view.selecionarItem(lista, -1);
        view.definirTexto(Campo::Cracha, "?");
        view.definirTexto(Campo::Sexo, "");
        view.definirTexto(Campo::Idade, "");
        view.definirTexto(Campo::IdadeMeses, "");
    }
    view.definirMotivos({});
    r.DIA.idDIA = {};
    auto& a = r.anomalias;
    a.desclassificadoPreAbate = false;
    a.desclassificadoCanaleta = false;
    for (TAnomaliaItem* item :
         {&a.DIA, &a.sexo, &a.idade, &a.raca, &a.cronologia, &a.sexoRecebimento})
        item->desclassificado = false;
    // The next animal must be read anew even when its values were kept; until then Confirm stays
    // disabled.
    operacaoTela.leuBrinco = false;
}

// Badge, RFID, sex, age, lists and manual reasons of the animal, unless the last confirmation
// was a pseudo tag (animals without tags are entered in series with the same values).
void CheckpointController::limparCamposDoAnimal() {
    // Unlike LimparAnimal, this does not look at limpa_brinco_primeiro_ponto. After a pseudo tag
    // with that parameter at 1, LimparAnimal has emptied badge, sex and age, while the RFID text
    // stays because this method returns here.
    if (ehPseudoBrinco(vDIAOld)) return;
    view.definirTexto(Campo::Cracha, "?");
    view.definirTexto(Campo::RFID, "?");
    view.definirTexto(Campo::Sexo, "");
    view.definirTexto(Campo::Idade, "");
    view.definirTexto(Campo::IdadeMeses, "");
    for (Lista lista : {Lista::Raca, Lista::Tipificacao, Lista::Qualidade})
        view.selecionarItem(lista, -1);
    // The marks are rebuilt at the length of the current reasons list, so each position still
    // matches its reason. An empty list gives an empty vector.
    view.marcarMotivos(std::vector<bool>(view.motivos().size(), false));
}

// Only changes the shortcut code and does not dispatch it. The dispatch in progress goes on with
// the new code, so the highlight moves while the field itself is neither enabled nor focused.
bool CheckpointController::exigirBrinco(const char* mensagem, int atalhoSeFaltar) {
    if (operacaoTela.leuBrinco) return true;
    view.mensagem(mensagem, Cor::Branco);
    operacaoTela.atalhoAcionado = atalhoSeFaltar;
    return false;
}

// The dispatcher again on the attended field after a pen record changed a value. The main line
// keeps its colour: a refusal the ear-tag check wrote in red stays red.
void CheckpointController::reentrarCampo() {
    // Read by AcionarAtalho when it greys the areas. It must go back to false on both ways out:
    // left set after an exception, it would keep later dispatches from turning the message white.
    manterCorMensagem_ = true;
    try {
        AcionarAtalho();
    } catch (...) {
        manterCorMensagem_ = false;
        throw;
    }
    manterCorMensagem_ = false;
}

// One pass of the dispatcher: close lists, grey the areas, enter the attended field, repaint,
// decide Confirm, and confirm on F12. Callers set atalhoAcionado first. The greying must come
// before the entry, which enables its own area again.
void CheckpointController::AcionarAtalho() {
    FecharListas();
    desativarCampos(!manterCorMensagem_);
    // On the early return for an area that is not on this screen, the areas are already greyed and
    // atalhoAcionado keeps the refused code; the repaint and the Confirm step are skipped.
    if (const Atalho* a = atalhoDoCodigo(operacaoTela.atalhoAcionado)) {
        // The area of a shortcut is not on this station's screen: nothing else happens.
        if (a->naTela && !(parametrosEstacao.*a->naTela)()) return;
        if (podeEntrar(*a) && a->entrar) (this->*a->entrar)();
    }
    regras.desclassificacao.PintarDesclassificacoes();
    // Comes after the entry, which can change the lot, the flags and the shortcut that this step
    // reads.
    AtualizarConfirmacao();
    // F12 has no entry function; its work is here, once the disqualifications are painted and
    // Confirm is up to date. The code is read afresh, so the test is on what the entry left.
    if (operacaoTela.atalhoAcionado == atalho::F12) Confirmar();
    view.processarPinturas();
}

// What the shortcut needs first; false, with the message written, when it is missing.
bool CheckpointController::podeEntrar(const Atalho& a) {
    // The requirement goes first, so F9 with neither age nor ear tag asks for the age and moves to
    // F6. The missing ear tag is reported only once the age is known.
    if (a.requisito && !(this->*a.requisito)()) return false;
    switch (a.semBrinco) {
        case SemBrinco::Segue:
            return true;
        case SemBrinco::VoltaAoBrinco:
            return exigirBrinco(kPrecisaBrinco);
        case SemBrinco::Avisa:
            // exigirBrinco is not used here because it would replace the shortcut. With F5 the
            // code stays F5, and only the message is written.
            if (!operacaoTela.leuBrinco) view.mensagem(kPrecisaBrinco, Cor::Branco);
            return operacaoTela.leuBrinco;
    }
    return true;
}

// The dispatcher has just disabled the areas, so the field is enabled before it is asked to take
// the focus.
void CheckpointController::habilitarEFocar(Area area, bool selecionar) {
    view.habilitarArea(area, true);
    view.focar(area, selecionar);
}

void CheckpointController::entrarInicio() {
    auto& op = operacaoTela;
    op.leuCracha = false;
    LimparAnimal();
    leituraBrinco.LimparIdentificadorRFID();
    // The rest of the dispatch works with F3, so the Lot area is the one highlighted, although no
    // lot is selected yet.
    op.atalhoAcionado = atalho::F3;
    op.selecionouLoteAbate = false;
    for (Campo campo : {Campo::SeqLote, Campo::Quantidade, Campo::Habilitacao})
        view.definirTexto(campo, "?");
    // After a pseudo tag its number stays on the screen, so the series can go on from it.
    // entrarProximoAnimal differs: there the ear-tag text goes back to "?" in either case.
    if (!ehPseudoBrinco(vDIAOld)) {
        view.definirTexto(Campo::Brinco, "?");
        limparCamposDoAnimal();
    }
}

void CheckpointController::entrarProximoAnimal() {
    auto& op = operacaoTela;
    op.leuCracha = false;
    view.mensagem("", Cor::Branco);
    view.mensagemTecnica("", Cor::Vermelho);
    LimparAnimal();
    view.definirTexto(Campo::Brinco, "?");
    view.mostrarAviso(Aviso::AguardandoBrinco, true);
    limparCamposDoAnimal();
    // The lot is brought up to date before its values are shown and the sequence is worked out,
    // because the animal just confirmed may have used up its last place.
    if (Parametros.utilizaSeqLoteAutomatica == Value(1))
        lote.SelecionarLoteEscala();
    else
        lote.RecarregarLote();
    lote.mostrarValoresLote();
    lote.CalcularSequenciaAbate();
    // A used-up lot takes priority over the request for an ear tag. With no lot selected neither
    // message is written, and the line stays empty from the clearing above.
    if (lote.loteEsgotado())
        view.mensagem("LOTE ENCERRADO!", Cor::Vermelho);
    else if (op.selecionouLoteAbate)
        view.mensagem("Aguardando Leitura do BRINCO!", Cor::Branco);
    op.leuCracha = false;
    // Sets the code without a second dispatch: the ear tag is highlighted as the attended area,
    // but entrarBrinco does not run.
    op.atalhoAcionado = atalho::F2;
}

void CheckpointController::entrarTipificacao() {
    regras.listas.CarregarListaTipificacao();
    view.mensagemTecnica("", Cor::Vermelho);
    habilitarEFocar(Area::Tipificacao, false);
    regras.listas.AplicarTipificacao();
}

void CheckpointController::entrarQualidade() {
    regras.listas.CarregarListaQualidade();
    view.mensagemTecnica("", Cor::Vermelho);
    habilitarEFocar(Area::Qualidade, false);
    regras.listas.AplicarQualidade();
}

// Without a lot the ear-tag field stays disabled and only the code changes to F3. No lot is chosen
// here; that takes a dispatch of F3.
void CheckpointController::entrarBrinco() {
    if (operacaoTela.selecionouLoteAbate) {
        view.mostrarAviso(Aviso::AguardandoBrinco, false);
        habilitarEFocar(Area::Brinco, true);
    } else {
        operacaoTela.atalhoAcionado = atalho::F3;
        view.mensagem("Selecione o Lote para informar o Brinco!", Cor::Branco);
    }
}

void CheckpointController::entrarLote() {
    auto& op = operacaoTela;
    view.mensagem("", Cor::Branco);
    view.mensagemTecnica("", Cor::Vermelho);
    if (Parametros.utilizaSeqLoteAutomatica == Value(1)) {
        lote.SelecionarLoteEscala();
        view.mensagem("Está parametrizado para seguir a sequência da ESCALA DE ABATE.",
                      Cor::Branco);
    } else {
        lote.SelecionarLote();
    }
    // With a lot in hand the screen goes straight on to the ear tag and clears the last animal's
    // fields. With reader type "L" it stays on F3, and neither the sequence nor those fields are
    // touched.
    if (op.selecionouLoteAbate && !(Parametros.tipo_leitor == Value("L"))) {
        op.atalhoAcionado = atalho::F2;
        view.mostrarAviso(Aviso::AguardandoBrinco, true);
        lote.CalcularSequenciaAbate();
        view.definirTexto(Campo::Brinco, "?");
        limparCamposDoAnimal();
    }
    lote.mostrarValoresLote();
    // The stamps depend on the lot, so they are loaded only after the choice above, and not at all
    // while the lot id is null.
    if (!RegistroAbate.idLoteAbate.isNull())
        regras.listas.CarregarListaCarimbo(RegistroAbate.idLoteAbate);
    RegistroAbate.id_recebimento_gado = {};
}

// The badge is read at this checkpoint or at the second one; a label instead of a badge is
// printed by the confirmation.
void CheckpointController::entrarCracha() {
    // Four cases. Point 1 with "C" opens the badge field once the ear tag is read; point 1 with
    // "E" only tells that the label comes with F12. At another point, "C" sends the operator on to
    // F5 or back to F2, and other methods give a message only.
    auto& op = operacaoTela;
    if (Parametros.pontoLeituraCracha == Value(1)) {
        if (Parametros.metodoIdentificaAnimalAbate == Value("C")) {
            if (!exigirBrinco("É necessário LER O BRINCO antes!")) return;
            habilitarEFocar(Area::Cracha, true);
        } else if (Parametros.metodoIdentificaAnimalAbate == Value("E")) {
            view.mensagem("A Etiqueta será impressa ao CONFIRMAR com F12!", Cor::Branco);
        }
    } else if (Parametros.metodoIdentificaAnimalAbate == Value("C")) {
        view.notificar("O Crachá será lido no 2º Ponto de Controle!", 15, false);
        if (op.leuBrinco) {
            // The code moves to F5 without dispatching it. Running entrarSexo here would turn the
            // sex over without a key press.
            op.atalhoAcionado = atalho::F5;
        } else {
            op.atalhoAcionado = atalho::F2;
            view.mensagem("É necessário LER O BRINCO antes!", Cor::Branco);
        }
    } else {
        view.mensagem("A Etiqueta será impressa no 2º PONTO!", Cor::Branco);
    }
}

// Each F5 turns the sex over.
void CheckpointController::entrarSexo() {
    habilitarEFocar(Area::Sexo, false);
    // Anything but "F" becomes "F", an empty sex included: from empty, the first F5 gives "F", the
    // second "M", the third "F" again.
    RegistroAbate.sexo.value = RegistroAbate.sexo.value == Value("F") ? Value("M") : Value("F");
    view.definirTexto(Campo::Sexo, RegistroAbate.sexo.value.toString());
    regras.desclassificacao.ClassificarSexo();
}

void CheckpointController::entrarIdade() {
    habilitarEFocar(Area::Idade, true);
    regras.desclassificacao.ClassificarIdade();
}

void CheckpointController::entrarRaca() {
    habilitarEFocar(Area::Raca, false);
    regras.desclassificacao.ClassificarRaca();
}

void CheckpointController::entrarDesclassificacao() {
    habilitarEFocar(Area::Desclassificacao, false);
    view.abrirListaMotivos(!view.listaMotivosAberta());
    // With desclassificadoCanaleta set, the reasons text comes from the station's parameter and
    // the marks are kept. Otherwise the marks are cleared before the manual disqualification is
    // worked out.
    if (RegistroAbate.anomalias.desclassificadoCanaleta)
        view.definirTextoMotivos(Parametros.motivoDesclassificacaoCanaleta.toString());
    else
        regras.motivosManuais.DesmarcarMotivos();
    regras.motivosManuais.MarcarDesclassificacaoManual();
}

// The gender list depends on the age: an age typed and known, or the age is attended.
bool CheckpointController::idadeConhecida() {
    // Both refusals set the shortcut to F6, so the age is highlighted next. The blank test comes
    // first, which spares a lookup for an empty code.
    const std::string idade = aparar(view.texto(Campo::Idade));
    if (idade.empty()) {
        operacaoTela.atalhoAcionado = atalho::F6;
        view.mensagemTecnica("É necessário informar a Idade antes !", Cor::Branco, 15);
        return false;
    }
    if (!regras.consultas.ExisteCodigoIdade(idade)) {
        operacaoTela.atalhoAcionado = atalho::F6;
        view.mensagemTecnica("IDADE informada não cadastrada!!", Cor::Branco, 15);
        return false;
    }
    return true;
}

void CheckpointController::entrarGenero() {
    regras.listas.CarregarListaGenero(RegistroAbate.idLoteAbate);
    view.mensagemTecnica("", Cor::Vermelho);
    habilitarEFocar(Area::Genero, false);
    regras.listas.AplicarGenero();
}

// A lot with a single stamp has it chosen at once.
void CheckpointController::entrarCarimbo() {
    view.habilitarArea(Area::Carimbo, true);
    // With no stamp or with several, nothing is chosen for the operator. With one, the choice is
    // applied before the focus and again below, so AplicarCarimbo has to bear a second run on the
    // same item.
    if (view.quantidadeItens(Lista::Carimbo) == 1) {
        view.selecionarItem(Lista::Carimbo, 0);
        regras.listas.AplicarCarimbo();
        view.definirTeclasTela(true);
    }
    view.focar(Area::Carimbo, false);
    regras.listas.AplicarCarimbo();
}

// Enter becomes atalho::Nenhum, which has no row: the dispatch leaves the current field and
// refreshes Confirm without entering another. Function keys pass through as their own code.
void CheckpointController::despacharTecla(int codigo) {
    operacaoTela.atalhoAcionado = codigo == tecla::Enter ? atalho::Nenhum : codigo;
    AcionarAtalho();
}

void CheckpointController::teclaLista(Lista lista, int codigoTecla) {
    // A returned code means the key ends the work in the list and names the shortcut to attend
    // next. An empty result means no dispatch, so the list stays as the handler left it.
    // teclaMotivos follows the same scheme.
    if (const auto atalhoSeguinte = regras.eventosListas.ListaKeyDown(lista, codigoTecla)) {
        operacaoTela.atalhoAcionado = *atalhoSeguinte;
        AcionarAtalho();
    }
}

void CheckpointController::teclaMotivos(int codigoTecla) {
    if (const auto atalhoSeguinte = regras.motivosManuais.DblkDesclassificacaoKeyDown(codigoTecla)) {
        operacaoTela.atalhoAcionado = *atalhoSeguinte;
        AcionarAtalho();
    }
}

// The return value tells the caller whether the key is used up: true stops it here, false lets it
// go on to the normal handling.
bool CheckpointController::FormKeyDown(const Tecla& t) {
    // The reasons are read again before F8 is dispatched, so the list that opens shows the current
    // ones.
    if (t.codigo == atalho::F8) regras.motivosManuais.RecarregarMotivosManuais();
    if (tecla::funcao(t.codigo)) {
        operacaoTela.atalhoAcionado = t.codigo;
        AcionarAtalho();
        return true;
    }
    if (t.shift && t.ctrl && (t.codigo == 66 || t.codigo == 98)) {
        // The typed code takes the same road as a scanned one, through the queue. It is put in
        // upper case because commands are compared in upper case. A cancelled or blank answer
        // enters nothing, and the key still counts as handled.
        const auto resposta = view.perguntarTexto("Código de Barras - MANUAL", "Código de Barras:");
        if (resposta && !aparar(*resposta).empty())
            receberPacoteCodigoBarras(maiusculas(*resposta));
        return true;
    }
    if (t.shift && t.ctrl && (t.codigo == 68 || t.codigo == 100)) {
        lote.alterarDataAbate();
        return true;
    }
    // Enter prints the second copy of a typed sequence (or hides the entry), then goes on to the
    // base form's navigation and the keyboard-wedge reader.
    if (t.codigo == tecla::Enter) etiquetas.teclaEnter();
    return false;
}

// Gathers a keyboard-wedge code: "X" starts it, carriage return or NUL ends it, and the keys
// between are kept from the focused field. The keys x, 1, 2, 3 and Enter queue the reading "123".
bool CheckpointController::FormKeyPress(char32_t& caractere) {
    // Tells a starting X from one inside a code. While a code is being gathered, a further X is
    // added as data, so "x12x3" gives "12X3".
    const bool comecaComX = !vCodigoBarraUSB.empty() && vCodigoBarraUSB.front() == 'X';
    if ((caractere == U'x' || caractere == U'X') && !comecaComX) {
        vCodigoBarraUSB.assign(1, 'X');
        return true;
    }
    // No code has started, so the key belongs to the focused field.
    if (vCodigoBarraUSB.empty()) return false;
    if (caractere == U'\r' || caractere == U'\0') {
        const std::string codigo = maiusculas(vCodigoBarraUSB.substr(1));
        vCodigoBarraUSB.clear();
        // The code is copied into the closure, as the queue may run it after this method has
        // returned. It goes straight to ProcessarLeitura, so brincoManual is not reset as it is
        // for a packet from the bar-code reader.
        filaLeituras.receber([this, codigo] { ProcessarLeitura(codigo); });
        return true;
    }
    // The wedge types plain ASCII; anything wider is kept as one placeholder character.
    vCodigoBarraUSB += caractere < 0x80 ? char(caractere) : '?';
    return true;
}

// Bar-code packets, RFID packets and wedge codes share one queue. Each closure holds its own copy
// of the packet, so the reader may reuse its buffer.
void CheckpointController::receberPacoteCodigoBarras(const std::string& pacote) {
    filaLeituras.receber([this, pacote] { pacoteLeitorCodigoBarras(pacote); });
}

void CheckpointController::receberPacoteRFID(const std::string& pacote) {
    filaLeituras.receber([this, pacote] { leituraBrinco.ProcessarLeituraRFID(pacote); });
}

bool CheckpointController::relatarFalhaConexao(const std::exception& erro) {
    // Deals with a lost connection only. For any other exception nothing is shown or logged, and
    // false leaves the error to the caller.
    if (!dynamic_cast<const ConexaoPerdida*>(&erro)) return false;
    linhaEstado.bancoPerdido(erro.what());
    diario.bancoPerdido(erro.what());
    view.mensagemTecnica(std::string("Mensagem Técnica: ") + erro.what(), Cor::Branco, 11);
    return true;
}

void CheckpointController::pacoteLeitorCodigoBarras(const std::string& pacote) {
    // Marks the ear tag as scanned, undoing the 1 that teclaCampo sets on a typed key. It is done
    // only while the ear tag is attended, so a scan for another field does not change how the tag
    // was entered.
    if (operacaoTela.atalhoAcionado == atalho::F2) operacaoTela.brincoManual = 0;
    ProcessarLeitura(pacote);
}

// One reading is tried as a whole-text command, then as a prefix with a value, then as an
// identification. The order matters: "F1" or "R3" would otherwise be taken for a tag or badge.
void CheckpointController::ProcessarLeitura(const std::string& bruta) {
    view.mensagem("", Cor::Branco);
    view.mensagemTecnica("", Cor::Vermelho);
    // Every byte that belongs to no well-formed UTF-8 sequence becomes "?", as the readers' code
    // page does with characters it cannot represent, so that no stray byte reaches a statement.
    const std::string leitura = aparar(utf8Valido(bruta, '?'));
    const auto comando = std::find_if(std::begin(kComandos), std::end(kComandos),
                                      [&](const Comando& c) { return leitura == c.texto; });
    if (comando != std::end(kComandos)) {
        operacaoTela.atalhoAcionado = comando->codigo;
        AcionarAtalho();
    } else if (!lerComandoComValor(leitura)) {
        // An ambiguous short number abandons the whole reading: nothing else runs.
        if (!leituraBrinco.LerIdentificacao(leitura)) return;
    }
    // The message lines were cleared at the start: whatever this reading wrote keeps its colour.
    desativarCampos(false);
    // Greying has just turned the highlights off, so the disqualification colours and Confirm are
    // set again from the state this reading left.
    regras.desclassificacao.PintarDesclassificacoes();
    AtualizarConfirmacao();
}

// A scanned command with a value (sex, age, race, typification, quality, gender, a manual
// reason or an ear tag): its field is attended and the value entered. False when the reading is
// none of them.
bool CheckpointController::lerComandoComValor(const std::string& leitura) {
    // A first letter S, I, R, T, Q or G claims the reading whatever follows, even without a
    // number; the exception is "SB", which is left for the identification step. DM and BC need
    // both letters. In each branch the dispatch comes before the value, because entering the field
    // loads or changes what the value then replaces.
    auto& op = operacaoTela;
    // The length tests keep substr from throwing on an empty reading. Such a reading gets '\0' as
    // its first character, matches no prefix and returns false.
    const std::string resto1 = leitura.size() > 1 ? leitura.substr(1) : std::string();
    const std::string resto2 = leitura.size() > 2 ? leitura.substr(2) : std::string();
    const char primeiro = leitura.empty() ? '\0' : leitura[0];
    const char segundo = leitura.size() > 1 ? leitura[1] : '\0';
    if (primeiro == 'S' && segundo != 'B') {
        op.atalhoAcionado = atalho::F5;
        AcionarAtalho();
        // The dispatch has already turned the sex over, and the value then overrides the text:
        // from empty, "S1" passes through "F" and ends as "M". A value other than 1 or 2 leaves
        // the turned sex.
        if (const auto valor = valorDoComando(resto1)) {
            if (*valor == 1) view.definirTexto(Campo::Sexo, "M");
            if (*valor == 2) view.definirTexto(Campo::Sexo, "F");
        }
        regras.desclassificacao.ClassificarSexo();
    } else if (primeiro == 'I') {
        op.atalhoAcionado = atalho::F6;
        AcionarAtalho();
        // When no number can be read, the age text stays as it was and is classified all the same.
        if (const auto valor = valorDoComando(resto1))
            view.definirTexto(Campo::Idade, textoDoNumero(*valor));
        regras.desclassificacao.ClassificarIdade();
    } else if (primeiro == 'R') {
        op.atalhoAcionado = atalho::F7;
        AcionarAtalho();
        if (const auto valor = valorDoComando(resto1)) regras.listas.LocalizarRaca(*valor);
        regras.desclassificacao.ClassificarRaca();
    } else if (primeiro == 'T') {
        op.atalhoAcionado = atalho::F1;
        AcionarAtalho();
        if (const auto valor = valorDoComando(resto1)) regras.listas.LocalizarTipificacao(*valor);
        regras.listas.AplicarTipificacao();
    } else if (primeiro == 'Q') {
        op.atalhoAcionado = atalho::F11;
        AcionarAtalho();
        if (const auto valor = valorDoComando(resto1)) regras.listas.LocalizarQualidade(*valor);
        regras.listas.AplicarQualidade();
    } else if (primeiro == 'G') {
        // entrarGenero loads this list too, but it does not run when the age is missing or
        // unknown. Loading it here has it ready for LocalizarGenero in that case as well.
        regras.listas.CarregarListaGenero(RegistroAbate.idLoteAbate);
        op.atalhoAcionado = atalho::F9;
        AcionarAtalho();
        if (const auto valor = valorDoComando(resto1)) regras.listas.LocalizarGenero(*valor);
        regras.listas.AplicarGenero();
    } else if (leitura.rfind("DM", 0) == 0) {
        op.atalhoAcionado = atalho::F8;
        AcionarAtalho();
        // The reason is passed on as trimmed text, not as a number, unlike the values of the
        // single-letter commands.
        regras.motivosManuais.AdicionarMotivoLido(aparar(resto2));
    } else if (leitura.rfind("BC", 0) == 0) {
        op.atalhoAcionado = atalho::F2;
        AcionarAtalho();
        leituraBrinco.LerBrincoNoCampo(resto2);
    } else {
        return false;
    }
    return true;
}

// Which field is checked follows atalhoAcionado, not the focus; with a code other than F2 or F4
// nothing happens. Accepted text is processed like a scan, so "900000" typed as an ear tag acts as
// F12.
void CheckpointController::ValidarDigitacao() {
    auto& op = operacaoTela;
    if (op.atalhoAcionado == atalho::F2) {
        // "?" is the placeholder the screen writes for "not read" and must not pass as a number.
        // An ear tag may hold digits only, unless it is a pseudo tag: "12a" is refused if
        // ehPseudoBrinco does not know it.
        const std::string brinco = aparar(view.texto(Campo::Brinco));
        if (brinco == "?" || brinco.empty() ||
            (ContemNaoDigito(brinco) && !ehPseudoBrinco(brinco))) {
            op.atalhoAcionado = atalho::F2;
            view.mensagem("NÚMERO DO BRINCO INVÁLIDO!", Cor::Branco);
            return;
        }
        ProcessarLeitura(view.texto(Campo::Brinco));
    } else if (op.atalhoAcionado == atalho::F4) {
        // The badge is checked only for being filled in; letters are allowed.
        const std::string cracha = aparar(view.texto(Campo::Cracha));
        if (cracha == "?" || cracha.empty()) {
            op.atalhoAcionado = atalho::F4;
            view.mensagem("NÚMERO DO CRACHÁ INVÁLIDO!", Cor::Branco);
            return;
        }
        ProcessarLeitura(view.texto(Campo::Cracha));
    }
}

void CheckpointController::aoEntrarCampo(Area area) {
    // Paired with the call with true in aoSairCampo. The key handlers also switch it back on
    // before they dispatch, while the field still has the focus.
    view.definirTeclasTela(false);
    switch (area) {
        case Area::Brinco:
            // Empties the "?" so that typing starts in a blank field, but keeps a tag already
            // read.
            if (!operacaoTela.leuBrinco) view.definirTexto(Campo::Brinco, "");
            break;
        case Area::Cracha:
            view.definirTexto(Campo::Cracha, "");
            // The field can get the focus without F4, so the shortcut is set here;
            // ValidarDigitacao relies on it to know that a badge is being typed.
            operacaoTela.atalhoAcionado = atalho::F4;
            DestacarAtalhos();
            break;
        default:
            break;
    }
}

void CheckpointController::aoSairCampo(Area area) {
    view.definirTeclasTela(true);
    // Mode 2 classifies on leaving the field. In other modes leaving the sex does nothing more,
    // and leaving the age only looks up its band.
    if (area == Area::Sexo && Parametros.modoDesclassificacaoRastreab == Value(2))
        regras.desclassificacao.ClassificarSexo();
    if (area == Area::Idade) {
        if (Parametros.modoDesclassificacaoRastreab == Value(2))
            regras.desclassificacao.ClassificarIdade();
        else
            regras.listas.BuscarFaixaIdade();
    }
}

// True means the key is used up here. The special cases are Enter and the function keys, which
// close the entry; the sex and age fields have their own handlers.
bool CheckpointController::teclaCampo(Area area, const Tecla& t, char32_t caractere) {
    const bool despacha = t.codigo == tecla::Enter || tecla::funcao(t.codigo);
    switch (area) {
        case Area::Brinco:
            if (despacha) {
                // A tag already read is not processed a second time. Validation comes before the
                // dispatch below, so the tag is in place when the next field asks for it.
                if (!operacaoTela.leuBrinco) ValidarDigitacao();
                view.definirTeclasTela(true);
                // Enter stops after the validation, and F2 is not dispatched because the ear tag
                // is already the attended field. With F5, the typed tag is checked first and the
                // sex is entered next.
                if (tecla::funcao(t.codigo) && t.codigo != atalho::F2) despacharTecla(t.codigo);
                return true;
            }
            // Reached by ordinary keys only: one typed character is enough to mark the tag as
            // entered by hand, until a scan resets it.
            operacaoTela.brincoManual = 1;
            return false;
        case Area::Cracha:
            if (despacha) {
                // Works as the ear tag does, with leuCracha as the flag and F4 as the key that is
                // not dispatched again.
                if (!operacaoTela.leuCracha) ValidarDigitacao();
                view.definirTeclasTela(true);
                if (tecla::funcao(t.codigo) && t.codigo != atalho::F4) despacharTecla(t.codigo);
                return true;
            }
            return false;
        case Area::RFID:
            if (despacha) {
                view.definirTeclasTela(true);
                despacharTecla(t.codigo);
                return true;
            }
            return false;
        case Area::Sexo:
            return teclaSexo(t, caractere);
        case Area::Idade:
            return teclaIdade(t, caractere);
        default:
            return false;
    }
}

// The sex field takes M and F only, in either case, and classifies the sex on leaving.
bool CheckpointController::teclaSexo(const Tecla& t, char32_t caractere) {
    if (t.codigo == tecla::Enter || tecla::funcao(t.codigo)) {
        view.definirTeclasTela(true);
        if (Parametros.modoDesclassificacaoRastreab == Value(2)) regras.desclassificacao.ClassificarSexo();
        despacharTecla(t.codigo);
        return true;
    }
    // Backspace goes through to the field so that the letter can be erased. The remaining keys are
    // swallowed below.
    if (caractere == U'\b' || t.codigo == tecla::Backspace) return false;
    char32_t letra = caractere;
    // ASCII lower case lies 32 above upper case: 'm' is 109 and becomes 77, 'M'.
    if (letra >= U'a' && letra <= U'z') letra -= 32;
    if (letra == U'M' || letra == U'F') {
        const std::string sexo(1, char(letra));
        view.definirTexto(Campo::Sexo, sexo);
        // The record is set together with the text, because entrarSexo turns over the record's
        // value and not what the field shows.
        RegistroAbate.sexo.value = sexo;
    }
    return true;
}

// The age field takes no letter, and classifies the age (or finds its band) on leaving.
bool CheckpointController::teclaIdade(const Tecla& t, char32_t caractere) {
    if (t.codigo == tecla::Enter || tecla::funcao(t.codigo)) {
        view.definirTeclasTela(true);
        // Done before the dispatch, so the next field already finds the age classified; F9, for
        // one, depends on the age.
        if (Parametros.modoDesclassificacaoRastreab == Value(2))
            regras.desclassificacao.ClassificarIdade();
        else
            regras.listas.BuscarFaixaIdade();
        despacharTecla(t.codigo);
        return true;
    }
    // True swallows the character. Only unaccented letters are stopped; digits, signs and
    // Backspace reach the field.
    return (caractere >= U'A' && caractere <= U'Z') || (caractere >= U'a' && caractere <= U'z');
}

void CheckpointController::aoMudarTexto(Area area) {
    // An edited number no longer stands for the reading that was accepted, so it has to be
    // validated again. This also lets teclaCampo call ValidarDigitacao on the next Enter.
    if (area == Area::Brinco) operacaoTela.leuBrinco = false;
    if (area == Area::Cracha) operacaoTela.leuCracha = false;
}

void CheckpointController::aoDispararTimerMensagem() {
    view.mensagem("", Cor::Branco);
    view.mensagemTecnica("", Cor::Vermelho);
    // This error blocks Confirm, so the block lasts as long as the message. Confirm is worked out
    // again at the end, after the flag is cleared.
    operacaoTela.erroLeituraRFID = false;
    // The timer stops itself, so each start clears the messages once.
    view.pararTimerMensagem();
    view.definirTexto(Campo::RFID, "");
    view.colorirCampo(Area::RFID, Cor::Azul);
    AtualizarConfirmacao();
}

void CheckpointController::FormClose() {
    // Readings still queued belong to no animal once the reader ports close.
    filaLeituras.descartar();
    // Closes the query FormShow opened; showing the screen again opens it anew.
    parametrosEstacao.fecharConsultaPlataforma();
    // The callback may be unset, as on a station where no reader opening was supplied.
    if (fecharLeitores) fecharLeitores();
}

}  // namespace zanto
