/*
 * Prints ZPL labels from a layout stored in the database. ImprimirEtiquetaZPL picks the template
 * for the station's printer resolution, runs the layout's own SQL with the caller's parameters,
 * fills the template once per row and hands each label to EnviarTextoImpressora, which sends it as
 * a print job of its own. ImprimirEtiquetaZPLConsulta is a second way in that takes the parameters
 * from an existing query. Failures are reported by exceptions, and labels sent before one stay
 * sent.
 */
#include "labels/EtiquetaZPL.h"

#include <QString>
#include <memory>
#include <stdexcept>

#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "labels/LayoutCampos.h"
#include "labels/TextoEtiqueta.h"
#include "system/PrinterPort.h"
#include "system/Query.h"

namespace zanto {

namespace {

// Template column chosen by the station's printer resolution code; empty for an unknown code.
struct Modelo {
    // Column of the layout query to read; resolucao serves only the message for an empty template.
    const char* coluna;
    const char* resolucao;
};

// The pointer refers to a static table, so it stays valid and the caller doesn't own it.
const Modelo* modeloDaResolucao(const std::string& codigo) {
    static const Modelo modelos[] = {{"LAYOUT_ETIQUETA", "203 dpi"},
                                     {"LAYOUT_ETIQUETA_300DPI", "300 dpi"},
                                     {"LAYOUT_ETIQUETA_600DPI", "600 dpi"}};
    if (codigo == "1") return &modelos[0];
    if (codigo == "2") return &modelos[1];
    if (codigo == "3") return &modelos[2];
    return nullptr;
}

std::string codigoResolucao() {
    Query q(conexaoPrincipal(), R"(
        SELECT B.RESOLUCAO_IMPRESSORA_ZEBRA
          FROM ZANTO_PCP.PARAMETRO_BALANCA B
         WHERE B.CODIGO_EMPRESA = pkg_zanto.get_empresa()
           AND B.ESTACAO = :estacao)");
    q.bind("estacao", Value(NomeEstacao()));
    const ResultSet r = q.abrir();
    // A station without a row for the current company counts as code "1", the 203 dpi template.
    return r.vazio() ? "1" : r.valor(0).toString();
}

// Replaces every occurrence of a marker, ignoring letter case, when the label holds it spelled
// exactly.
void substituirMarcador(QString& etiqueta, const QString& marcador, const QString& texto) {
    // The exact spelling decides whether anything happens; the replacement then ignores case. For
    // column LOTE, "<<LOTE>> <<lote>>" has both markers replaced, but a label holding only
    // "<<lote>>" is left as it is.
    if (etiqueta.contains(marcador, Qt::CaseSensitive))
        etiqueta.replace(marcador, texto, Qt::CaseInsensitive);
}

}  // namespace

bool ImprimirEtiquetaZPL(const TParametrosEtiquetaList& parametros, const std::string& porta,
                         double idLayoutExp) {
    Connection& conexao = conexaoPrincipal();
    const std::string codigo = codigoResolucao();
    const std::string identificador = Value(idLayoutExp).toString();

    // A layout whose NOVO_LAYOUT isn't 1 gives no row, so it is reported as not found just like an
    // unknown id.
    Query qLayout(conexao, R"(
        SELECT L.SQL, L.LAYOUT_ETIQUETA, L.LAYOUT_ETIQUETA_300dpi, L.LAYOUT_ETIQUETA_600dpi
          FROM ZANTO_VEN.LAYOUT_EXP L
         WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT_EXP
           AND L.NOVO_LAYOUT = 1)");
    qLayout.bind("ID_LAYOUT_EXP", Value(idLayoutExp));
    const ResultSet layout = qLayout.abrir();
    if (layout.vazio())
        throw std::runtime_error("Layout Etiqueta (" + identificador +
                                 ") não localizado. Por favor verifique.");
    const std::string sql = layout.campo("SQL").toString();
    // Trimming serves only the test for emptiness; the SQL runs as stored.
    if (apararControle(sql).empty())
        throw std::runtime_error("O campo Comando SQL do Layout Etiqueta (" + identificador +
                                 ") está vazio. Por favor verifique.");
    std::string modelo;
    // An unknown resolution code raises no error: the template stays empty, so each row's label is
    // empty and EnviarTextoImpressora returns without opening the port.
    if (const Modelo* m = modeloDaResolucao(codigo)) {
        modelo = layout.campo(m->coluna).toString();
        if (apararControle(modelo).empty())
            throw std::runtime_error(std::string("O campo Código ZPL ") + m->resolucao +
                                     " do Layout Etiqueta (" + identificador +
                                     ") está vazio. Por favor verifique.");
    }

    // From here on the layout's usage is stamped, also when printing fails.
    try {
        Query etiquetas(conexao, sql);
        // The SQL decides which parameters are needed: each name in it must be in the caller's
        // list, while extra entries in the list are ignored. The value is bound under the type
        // declared with it.
        for (const std::string& nome : etiquetas.nomesParametros()) {
            const TParametrosEtiqueta* p = parametros.GetParam(nome);
            if (p == nullptr)
                throw std::runtime_error("Parâmetro (" + nome +
                                         ") informado no SQL do Layout de Etiqueta (" +
                                         identificador + ") não previsto na Rotina de Impressão");
            etiquetas.bind(nome, valorParaTipo(p->valor, p->tipoDados));
        }
        ResultSet linhas = etiquetas.abrir();

        const QString modeloQt = QString::fromStdString(modelo);
        const auto& colunas = linhas.colunas();
        for (linhas.primeiro(); !linhas.eof(); linhas.proximo()) {
            // Each row starts from a fresh copy, since the replacements below use up the markers.
            QString etiqueta = modeloQt;
            for (std::size_t c = 0; c < colunas.size(); ++c) {
                const QString nome = QString::fromStdString(colunas[c].nome);
                const std::string valor = linhas.valor(c).toString();
                substituirMarcador(etiqueta, "<<" + nome + ">>", QString::fromStdString(valor));
                // The "<<UNICODE name>>" form takes the same column's value passed through
                // HexParaTexto. The conversion runs for each column, before it is known whether
                // the label holds that marker.
                substituirMarcador(etiqueta, "<<UNICODE " + nome + ">>",
                                   QString::fromStdString(HexParaTexto(valor)));
            }
            EnviarTextoImpressora(etiqueta.toStdString(), porta);
        }
    } catch (...) {
        MarcarUtilizacaoLayout(idLayoutExp);
        throw;
    }
    MarcarUtilizacaoLayout(idLayoutExp);
    return true;
}

// The query is not run here; it only supplies parameter names, values and types. A parameter that
// was never set is passed on as null with type Null, so its name is still found when the layout's
// SQL asks for it.
bool ImprimirEtiquetaZPLConsulta(const Query& consulta, const std::string& porta,
                                 double idLayoutExp) {
    TParametrosEtiquetaList lista;
    const auto& nomes = consulta.nomesParametros();
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const bool definido = consulta.parametroDefinido(i);
        const Value& valor = consulta.valorParametro(i);
        lista.Add(nomes[i], definido ? valor : Value(), definido ? valor.tipo() : ValueType::Null);
    }
    return ImprimirEtiquetaZPL(lista, porta, idLayoutExp);
}

void EnviarTextoImpressora(const std::string& texto, const std::string& porta) {
    // Blank text is skipped before a destination is chosen, so even an invalid port raises no
    // error for it.
    if (apararControle(texto).empty()) return;

    DestinoImpressora destino;
    try {
        destino = selecionarDestinoImpressora(porta);
    } catch (const std::exception&) {
        // The original error text is dropped; the caller sees only which stage failed, choosing
        // the destination here or opening it below.
        throw std::runtime_error("Problemas ao abrir conexão com a porta " + porta +
                                 " da impressora !");
    }
    std::unique_ptr<SaidaImpressora> saida;
    try {
        saida = abrirSaidaImpressora(destino, TipoTrabalhoImpressao::Bruto, "Etiqueta ZPL");
    } catch (const std::exception&) {
        throw std::runtime_error("Problemas ao abrir a porta " + porta + " da impressora !");
    }
    // Failures are noted instead of thrown at once, so that fechar is called even after a failed
    // write. If both steps fail, the write error is the one reported.
    bool enviado = true;
    try {
        saida->escrever(texto + "\r\n");
    } catch (const std::exception&) {
        enviado = false;
    }
    bool fechado = true;
    try {
        saida->fechar();
    } catch (const std::exception&) {
        fechado = false;
    }
    if (!enviado) throw std::runtime_error("Problemas ao enviar dados para a impressora !");
    if (!fechado) throw std::runtime_error("Problemas ao fechar a conexão com a impressora !");
}

}  // namespace zanto
