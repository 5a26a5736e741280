// The label print flows of the checkpoint screen: which layout, which registration, which
// engine, and what the operator sees and what is undone when printing fails.
#include "checkpoint/ImpressaoEtiquetas.h"

#include <algorithm>
#include <functional>

#include "checkpoint/FalhaEtiqueta.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "dialogs/AbortoSilencioso.h"
#include "labels/CargaGRF.h"
#include "labels/EtiquetaZPL.h"
#include "labels/LayoutCampos.h"
#include "system/Text.h"

namespace zanto {

namespace {

constexpr int kTamanhoAviso = 15;

// Shared by the notices for a missing layout and a missing SQL; the caller's campoLayout or
// campoSql is appended to name the exact field.
const char* const kCaminhoParametros =
    "\"Parâmetros Compra de Gado\" - Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\"";

// A layout identifier as a whole number ("15", not "15.0").
std::string textoInteiro(const Value& valor) {
    if (valor.isNumber()) return std::to_string(valor.toInt64());
    return aparar(valor.toString());
}

// Null and blank text both count as a layout that was not configured.
bool semValor(const Value& valor) {
    return valor.isNull() || aparar(valor.toString()).empty();
}

// Null is kept as null instead of being converted to a number. Bound in a comparison it then
// matches no row.
Value comoReal(const Value& valor) {
    return valor.isNull() ? Value() : Value(valor.toDouble());
}

Value comoTexto(const Value& valor) {
    return valor.isNull() ? Value() : Value(valor.toString());
}

std::string avisoLayoutInativo(const Value& layout) {
    return "O Layout (" + textoInteiro(layout) +
           ") parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o "
           "Layout no cadastro de Parâmetros de Compra Gado!";
}

// The registration of the day with the highest slaughter sequence, or the one with the typed
// sequence, with whether its lot prints hide labels.
constexpr const char* kSelectReimpressao = R"(
    SELECT rr.*, o.imprimir_etiqueta_couro
      FROM zanto_pec.registro_abate rr
      JOIN zanto_pec.lote_abate l ON rr.id_lote_abate = l.id_lote_abate
      JOIN zanto_pec.ordem_compra_gado o ON l.id_ordem_compra_gado = o.id_ordem_compra_gado
     WHERE rr.data_abate = CAST(:data_abate AS timestamp)
       AND rr.codigo_empresa = CAST(:codigo_empresa AS numeric)
       AND )";

// The subquery finds the highest sequence of the date and company, and the outer conditions repeat
// both because another day or company can have the same number. With sequences 1, 2 and 5 on the
// day, row 5 is returned; with no registration MAX is null and the result is empty.
ResultSet abrirUltimaEtiqueta(const DateTime& data, const Value& empresa) {
    Query q(conexaoPrincipal(), std::string(kSelectReimpressao) + R"(rr.sequencia_abate =
           (SELECT MAX(r2.sequencia_abate) FROM zanto_pec.registro_abate r2
             WHERE r2.data_abate = CAST(:data_abate AS timestamp)
               AND r2.codigo_empresa = CAST(:codigo_empresa AS numeric)))");
    q.bind("data_abate", Value(data)).bind("codigo_empresa", comoReal(empresa));
    return q.abrir();
}

ResultSet abrirSegundaVia(const DateTime& data, const Value& empresa, double sequencia) {
    Query q(conexaoPrincipal(), std::string(kSelectReimpressao) +
                                    "rr.sequencia_abate = CAST(:sequencia_abate AS numeric)");
    q.bind("data_abate", Value(data))
        .bind("sequencia_abate", Value(sequencia))
        .bind("codigo_empresa", comoReal(empresa));
    return q.abrir();
}

}  // namespace

ImpressaoEtiquetas::ImpressaoEtiquetas(CheckpointState& tela, CheckpointView& view)
    : tela_(tela), view_(view) {}

// Drops a second copy that was chosen but not yet printed, so an Enter on the newly shown screen
// cannot print it.
void ImpressaoEtiquetas::aoMostrarTela() {
    segundaVia_.identificacao = segundaVia_.couro = false;
    view_.mostrarSequenciaReimpressao(false);
}

bool ImpressaoEtiquetas::metodoEtiqueta() const {
    return tela_.Parametros.metodoIdentificaAnimalAbate == Value("E");
}

void ImpressaoEtiquetas::esconderSequencia() {
    view_.limparSequenciaReimpressao();
    view_.mostrarSequenciaReimpressao(false);
}

// Does not return: the exception is what stops imprimirLayout after a failed check, so the lines
// after each check can rely on it having passed.
void ImpressaoEtiquetas::pararComAviso(const std::string& texto) {
    view_.notificar(texto, kTamanhoAviso, false);
    throw AbortoSilencioso();
}

// The sequence and the id to delete come from the screen's current record, so a fresh label has to
// be printed before the screen moves on to the next animal.
void ImpressaoEtiquetas::relatarFalha(const std::exception& erro, bool desfazerRegistro) {
    mostrarFalhaEtiqueta(view_, tela_.RegistroAbate.sequenciaAbate, erro.what());
    if (!desfazerRegistro) return;
    // The registration was committed before printing; without its label the carcass cannot be
    // identified, so it goes (its history rows cascade) and the operator confirms again.
    Query q(conexaoPrincipal(),
            "delete from zanto_pec.registro_abate where id_registro_abate = :id_registro_abate");
    q.bind("id_registro_abate", comoReal(tela_.RegistroAbate.idRegistroAbate));
    q.executar();
}

// ---- Identification label ---------------------------------------------------------------

void ImpressaoEtiquetas::executarRotina(const std::function<void()>& corpo, bool desfazerRegistro,
                                        const std::function<void()>& fim) {
    // A failure of corpo is reported, then fim runs, then the failure is thrown on so that the
    // caller knows the label did not come out. If the report itself fails, for example in the
    // delete, fim still runs and that newer exception is the one that leaves.
    try {
        corpo();
    } catch (const std::exception& erro) {
        try {
            relatarFalha(erro, desfazerRegistro);
        } catch (...) {
            fim();
            throw;
        }
        fim();
        throw;
    }
    fim();
}

void ImpressaoEtiquetas::EmitirEtiquetaIdentificacao(const PedidoEtiquetas& pedido) {
    // Only the label of a fresh registration undoes it.
    executarRotina([&] { emitirIdentificacao(pedido); }, !pedido.reimpressao(), [] {});
}

// Loads the row to reprint into reimpressao_, where registroImpresso picks it up. comNaoPertence
// is set for the hide label and adds the check that the animal's own lot prints such labels. False
// means that the operator has been told and nothing is to be printed.
bool ImpressaoEtiquetas::localizarReimpressao(const PedidoEtiquetas& pedido, bool comNaoPertence) {
    const Value& empresa = tela_.Parametros.defaultCompany;
    if (pedido.registro == PedidoEtiquetas::Registro::Ultima) {
        reimpressao_ = abrirUltimaEtiqueta(tela_.dataAbate, empresa);
        if (!comNaoPertence) return true;
        if (reimpressao_.vazio()) {
            view_.notificar("Atenção! Nenhum Animal localizado para esta Data de Abate " +
                                view_.texto(Campo::DataAbate) + "!",
                            kTamanhoAviso, false);
            return false;
        }
        if (reimpressao_.campo("IMPRIMIR_ETIQUETA_COURO") == Value(0)) {
            view_.notificar("Atenção! Animal sequência " +
                                reimpressao_.campo("SEQUENCIA_ABATE").toString() +
                                " não pertence a um Lote com Impressão de Etiqueta do Couro Ativa!",
                            kTamanhoAviso, false);
            return false;
        }
        return true;
    }
    if (pedido.registro == PedidoEtiquetas::Registro::SegundaVia) {
        // The sequence is the one typed on the screen, looked up within the current slaughter date
        // and company.
        reimpressao_ = abrirSegundaVia(tela_.dataAbate, empresa, view_.valorSequenciaReimpressao());
        if (reimpressao_.vazio()) {
            view_.mensagemSimples("Etiqueta não encontrada");
            esconderSequencia();
            return false;
        }
        if (comNaoPertence && reimpressao_.campo("IMPRIMIR_ETIQUETA_COURO") == Value(0)) {
            view_.notificar("Atenção! Animal sequência " + view_.textoSequenciaReimpressao() +
                                " não pertence a um Lote com Impressão de Etiqueta do Couro Ativa!",
                            kTamanhoAviso, false);
            return false;
        }
    }
    return true;
}

namespace {

// Tells the status line whether a label reached its printer port.
template <typename Imprimir>
void relatarImpressao(const EventosEstacao& eventos, const char* etiqueta, Imprimir&& imprimir) {
    // The printed event is raised only after imprimir has returned. A failure raises the other
    // event and is thrown on, because executarRotina still has to show it and, for a fresh
    // registration, undo the record.
    try {
        imprimir();
    } catch (const std::exception& erro) {
        EventosEstacao::chamar(eventos.aoFalharEtiqueta, std::string(etiqueta),
                               std::string(erro.what()));
        throw;
    }
    EventosEstacao::chamar(eventos.aoImprimirEtiqueta, std::string(etiqueta));
}

}  // namespace

void ImpressaoEtiquetas::emitirIdentificacao(const PedidoEtiquetas& pedido) {
    const TParametros& p = tela_.Parametros;
    // When no row is found the method just returns: no event is raised and executarRotina sees no
    // failure, so no second message covers the notice.
    if (pedido.reimpressao() && !localizarReimpressao(pedido, false)) return;

    const char* const campo = " - Campo \"Layout Etiqueta Identificação!";
    relatarImpressao(tela_.eventos, "Etiqueta Identificação", [&] {
        imprimirLayout(p.idLayoutEtqIdentificaAbate, p.layout_etiqueta_ativo, p.novo_layout,
                       p.portaImpressora, campo, campo, registroImpresso(pedido));
    });

    // The entry stays when the hide label of the same sequence is printed next.
    if (pedido.registro == PedidoEtiquetas::Registro::SegundaVia && !pedido.couro)
        esconderSequencia();
}

// ---- Hide label -------------------------------------------------------------------------

void ImpressaoEtiquetas::EmitirEtiquetaCouro(const PedidoEtiquetas& pedido) {
    // A failed hide label never deletes the registration. For a second copy the sequence entry is
    // closed whether the label was printed, skipped by one of emitirCouro's checks or failed.
    executarRotina([&] { emitirCouro(pedido); }, false,
                   [&] {
                       if (pedido.registro == PedidoEtiquetas::Registro::SegundaVia)
                           esconderSequencia();
                   });
}

void ImpressaoEtiquetas::emitirCouro(const PedidoEtiquetas& pedido) {
    const TParametros& p = tela_.Parametros;
    // A station without the parameter prints no hide label, as with 0.
    if (!(p.imprimir_etiqueta_couro_p1 == Value(1))) return;
    // The pedido's own choice counts for reprints only; a fresh registration goes by the station
    // parameter and the lot.
    if (pedido.reimpressao() && !pedido.couro) return;
    // The lot selected on screen decides, also for reprints.
    if (tela_.RegistroAbate.ImprimirEtiquetaCouro == 0) return;
    // Passing true also tests the lot of the row found, so a reprint needs the flag both on the
    // lot selected on screen and on the animal's own lot. This comes last because it is the only
    // check that queries the database.
    if (pedido.reimpressao() && !localizarReimpressao(pedido, true)) return;

    relatarImpressao(tela_.eventos, "Etiqueta Couro", [&] {
        imprimirLayout(p.layout_etiqueta_couro, p.layout_etiqueta_couro_ativo,
                       p.novo_layout_etiqueta_couro, p.portaImpressoraCouro,
                       " - Campo \"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro ",
                       " - Campo \"Layout\" em \"Imprimir Etiqueta Rastreabilidade Couro!",
                       registroImpresso(pedido));
    });
}

// ---- The data query and the engines ------------------------------------------------------

ImpressaoEtiquetas::RegistroImpresso ImpressaoEtiquetas::registroImpresso(
    const PedidoEtiquetas& pedido) const {
    // A fresh label takes its data from the screen's record, a reprint from the row in
    // reimpressao_, so localizarReimpressao must have run first for the same pedido.
    if (!pedido.reimpressao())
        return {tela_.RegistroAbate.idRegistroAbate, tela_.RegistroAbate.numeroCracha};
    // The last identification label can get here without a row; id and badge then stay null.
    if (reimpressao_.vazio()) return {};
    return {reimpressao_.campo("ID_REGISTRO_ABATE"), reimpressao_.campo("CRACHA")};
}

// Fills consulta with the layout's SQL and its parameters. When the layout yields no SQL, sql is
// left empty and Q_SQL unset, so the caller must test sql before it uses Q_SQL.
void ImpressaoEtiquetas::prepararConsulta(ConsultaEtiqueta& consulta, const Value& layout,
                                          const RegistroImpresso& registro) {
    // Only an active layout yields its SQL.
    const Value sql = BuscarValor("ZANTO_VEN.LAYOUT_EXP", "SQL", "ID_LAYOUT_EXP",
                                  Value(layout.toInt64()), "ATIVO = 1");
    consulta.sql = sql.toString();
    if (aparar(consulta.sql).empty()) {
        consulta.sql.clear();
        return;
    }
    consulta.Q_SQL.emplace(conexaoPrincipal(), consulta.sql);
    Query& q = *consulta.Q_SQL;

    // The values a layout's SQL may refer to by name. The type is listed beside each value, so a
    // null badge is still passed on as text.
    const struct {
        const char* nome;
        Value valor;
        ValueType tipo;
    } parametros[] = {
        {"ID_REGISTRO_ABATE", comoReal(registro.id), ValueType::Float64},
        {"CRACHA", comoTexto(registro.cracha), ValueType::Text},
        {"DATA_ABATE", Value(tela_.dataAbate), ValueType::Timestamp},
        {"EMPRESA", comoReal(tela_.Parametros.defaultCompany), ValueType::Float64},
    };
    // Names are compared exactly as nomesParametros returns them. For SQL that uses only CRACHA,
    // the badge alone is bound and the other three are left out.
    const std::vector<std::string>& nomes = q.nomesParametros();
    for (const auto& parametro : parametros) {
        // A parameter the text does not use is skipped.
        if (std::find(nomes.begin(), nomes.end(), parametro.nome) == nomes.end()) continue;
        // Each value goes to two places: the bound query serves the ZPL engine, while the
        // parameter list travels with the SQL text to the field-layout engine.
        q.bind(parametro.nome, parametro.valor);
        consulta.parametros.Add(parametro.nome, parametro.valor, parametro.tipo);
    }
}

void ImpressaoEtiquetas::imprimirLayout(const Value& layout, const Value& ativo,
                                        const Value& novoLayout, const std::string& porta,
                                        const char* campoLayout, const char* campoSql,
                                        const RegistroImpresso& registro) {
    // The checks run from the cheapest to the one that needs the database, and each ends the print
    // with its own notice.
    if (semValor(layout))
        pararComAviso(std::string("É necessário informar o layout a ser impresso no programa ") +
                      kCaminhoParametros + campoLayout);
    // This flag comes from the station's parameters, while prepararConsulta asks the layout table
    // itself. A layout that is active here but not in the table therefore ends at the SQL notice
    // below.
    if (ativo == Value(0)) pararComAviso(avisoLayoutInativo(layout));
    ConsultaEtiqueta consulta;
    prepararConsulta(consulta, layout, registro);
    if (consulta.sql.empty())
        pararComAviso("É necessário informar o SQL para o Layout " + textoInteiro(layout) +
                      ", informado em: " + kCaminhoParametros + campoSql);
    // Only the value 1 selects the ZPL engine, which receives the bound query; any other value,
    // null included, goes to the field-layout engine.
    if (novoLayout == Value(1))
        ImprimirEtiquetaZPLConsulta(*consulta.Q_SQL, porta, layout.toDouble());
    else
        ImprimirLayoutCampos(layout.toDouble(), consulta.sql, consulta.parametros, porta);
}

// ---- Reprints and printer choice ---------------------------------------------------------

PedidoEtiquetas ImpressaoEtiquetas::escolherEtiquetas(PedidoEtiquetas::Registro registro) {
    PedidoEtiquetas pedido{registro, true, false};
    // Without the hide-label parameter no dialog opens and the initial choice stands.
    if (tela_.Parametros.imprimir_etiqueta_couro_p1 == Value(1)) {
        // The check boxes count however the dialog was closed.
        const CheckpointView::SelecaoEtiquetas selecao = view_.selecionarEtiquetasReimpressao();
        pedido.couro = selecao.couro;
        pedido.identificacao = selecao.identificacao;
    }
    return pedido;
}

// Prints at once, without asking for a sequence. A failed identification label leaves by
// exception, so the hide label is then not tried.
void ImpressaoEtiquetas::btnUltimaEtiquetaClick() {
    const PedidoEtiquetas pedido = escolherEtiquetas(PedidoEtiquetas::Registro::Ultima);
    if (pedido.identificacao && metodoEtiqueta()) EmitirEtiquetaIdentificacao(pedido);
    if (pedido.couro) EmitirEtiquetaCouro(pedido);
}

// Only prepares the second copy: the choice is kept in segundaVia_ and the sequence entry is
// shown, and teclaEnter prints once a number has been typed.
void ImpressaoEtiquetas::btnSegundaViaClick() {
    segundaVia_ = escolherEtiquetas(PedidoEtiquetas::Registro::SegundaVia);
    if ((segundaVia_.identificacao || segundaVia_.couro) && metodoEtiqueta()) {
        view_.mostrarSequenciaReimpressao(true);
        view_.focarSequenciaReimpressao();
    }
}

void ImpressaoEtiquetas::teclaEnter() {
    // The copy keeps the full choice while segundaVia_ is being cleared, since emitirIdentificacao
    // reads pedido.couro to decide whether the entry stays open.
    if (view_.valorSequenciaReimpressao() > 0) {
        // Each chosen label is tried once: printed or failed, the next Enter leaves it out.
        const PedidoEtiquetas pedido = segundaVia_;
        if (pedido.identificacao) {
            // Cleared before printing because printing can throw. If both labels were chosen and
            // this one fails to print, the exception skips the hide label, but segundaVia_.couro
            // is still true and the entry still shown, so the next Enter prints only the hide
            // label.
            segundaVia_.identificacao = false;
            EmitirEtiquetaIdentificacao(pedido);
        }
        if (pedido.couro) {
            segundaVia_.couro = false;
            EmitirEtiquetaCouro(pedido);
        }
    } else {
        // Zero or less closes the entry without printing.
        view_.mostrarSequenciaReimpressao(false);
        view_.limparSequenciaReimpressao();
    }
}

void ImpressaoEtiquetas::btnImpressoraClick() {
    TParametros& p = tela_.Parametros;
    // The hide-label port is offered only at stations whose parameter turns those labels on.
    if (p.imprimir_etiqueta_couro_p1 == Value(1))
        view_.escolherPortasImpressora(p.portaImpressora, p.portaImpressoraCouro);
    else
        view_.escolherPortaImpressora(p.portaImpressora);
}

void ImpressaoEtiquetas::btnCarregarGRFClick(double layoutExpGrf) {
    // carregarArquivosGRF takes no argument, so the layout is placed in the parameter list first;
    // clearing the list keeps layouts of an earlier click out of it.
    LimparListaParametro(kChaveLayoutsGRF);
    InserirListaParametro(kChaveLayoutsGRF, Value(layoutExpGrf));
    view_.carregarArquivosGRF();
}

}  // namespace zanto
