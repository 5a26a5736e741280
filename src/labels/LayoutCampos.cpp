#include "labels/LayoutCampos.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/GlobalLibrary.h"
#include "labels/TextoEtiqueta.h"
#include "system/InstallationSettings.h"
#include "system/PrinterPort.h"
#include "system/Query.h"
#include "system/TextCodec.h"

namespace zanto {

namespace {

// Kind of a data query column as the field-list engine treats it.
enum class TipoCampo { Texto, Numero, Omitido };

// 8-bit text prints as it is; 32-bit integers and 64-bit floats go through the number format.
// Every date-time kind reads as a timestamp under the connection's mapping rules, so, like wide
// text, large objects, small or 64-bit integers and exact decimals, it is left out.
TipoCampo tipoDoCampo(const Column& coluna) {
    switch (coluna.tipo) {
        case ValueType::Text:
            return coluna.objetoGrande ? TipoCampo::Omitido : TipoCampo::Texto;
        case ValueType::Int32:
        case ValueType::Float64:
            return TipoCampo::Numero;
        default:
            return TipoCampo::Omitido;
    }
}

// CONTEUDO as a quoted identifier: it must match the result column exactly, and a quote inside
// it cannot end the identifier.
std::string identificador(const std::string& nome) {
    std::string saida = "\"";
    for (char c : nome) {
        if (c == '"') saida += '"';
        saida += c;
    }
    return saida + '"';
}

// Binds the caller's values to the data query's parameters; a parameter missing from the list
// is bound null. The layout's own binds (ZLAYOUT_*) are left for the caller.
void vincularParametros(Query& consulta, const TParametrosEtiquetaList& parametros) {
    for (const std::string& nome : consulta.nomesParametros()) {
        if (nome.rfind("ZLAYOUT_", 0) == 0) continue;
        const TParametrosEtiqueta* p = parametros.GetParam(nome);
        consulta.bind(nome, p ? valorParaTipo(p->valor, p->tipoDados) : Value());
    }
}

// One select-list item of the printing query and the record order its alias carries.
struct ItemImpressao {
    std::string expressao;
    long long ordemRegistro = 0;
};

// Bind names of the printing query's own values, apart from the data query's names.
std::string nomeBind(const char* tipo, std::size_t indice) {
    return std::string(":ZLAYOUT_") + tipo + std::to_string(indice);
}

}  // namespace

void MarcarUtilizacaoLayout(double idLayoutExp) {
    Query bloco(conexaoPrincipal(), "SELECT pkg_layout_exp.setar_data_utilizacao(:id_layout_exp)");
    bloco.bind("id_layout_exp", Value(idLayoutExp));
    bloco.abrir();
}

void ImprimirLayoutCampos(double idLayoutExp, const std::string& sql,
                          const TParametrosEtiquetaList& parametros, const std::string& porta) {
    Connection& conexao = conexaoPrincipal();

    // 1. The data query once, only for the kinds of its columns.
    ResultSet tipos;
    {
        Query dados(conexao, sql);
        vincularParametros(dados, parametros);
        tipos = dados.abrir();
    }

    // 2. The layout's fields in record order, then field order.
    Query qCampos(conexao, R"(
        SELECT R.ORDEM AS ORDEM_REGISTRO, L.ID_LAYOUT_EXP_CAMPO, L.ID_LAYOUT_EXP_REGISTRO,
               L.ORDEM, L.TIPO, L.FORMATO, L.TAMANHO, L.CONTEUDO, L.NOME
          FROM ZANTO_VEN.LAYOUT_EXP_CAMPO L
          JOIN ZANTO_VEN.LAYOUT_EXP_REGISTRO R
            ON L.ID_LAYOUT_EXP_REGISTRO = R.ID_LAYOUT_EXP_REGISTRO
         WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT_EXP
         ORDER BY R.ORDEM, L.ORDEM)");
    qCampos.bind("ID_LAYOUT_EXP", Value(static_cast<std::int64_t>(idLayoutExp)));
    ResultSet campos = qCampos.abrir();

    // 3. One item per printable field; the values chosen by the layout travel as binds.
    std::vector<ItemImpressao> itens;
    std::vector<std::pair<std::string, Value>> valores;
    for (campos.primeiro(); !campos.eof(); campos.proximo()) {
        const std::size_t n = itens.size() + 1;
        const std::string tamanho = nomeBind("S", n);
        const std::string conteudo = campos.campo("CONTEUDO").toString();
        std::string expressao;
        if (!(campos.campo("TIPO") == Value("V"))) {
            const std::string texto = nomeBind("T", n);
            expressao = "RPAD(NULLIF(CAST(" + texto + " AS varchar), ''), " + tamanho + ")";
            valores.emplace_back(texto, campos.campo("CONTEUDO"));
        } else {
            const std::string coluna = identificador(conteudo);
            switch (tipoDoCampo(tipos.coluna(conteudo))) {
                case TipoCampo::Texto:
                    expressao = "RPAD(NULLIF(" + coluna + ", ''), " + tamanho + ")";
                    break;
                case TipoCampo::Numero: {
                    const std::string formato = nomeBind("F", n);
                    expressao = "RPAD(NULLIF(TRIM(zanto.to_char_nls(CAST(" + coluna +
                                " AS numeric), " + formato +
                                ", 'NLS_NUMERIC_CHARACTERS='',.''')), ''), " + tamanho + ")";
                    valores.emplace_back(formato, campos.campo("FORMATO"));
                    break;
                }
                case TipoCampo::Omitido:
                    continue;
            }
        }
        valores.emplace_back(tamanho, campos.campo("TAMANHO"));
        const long long ordem = campos.campo("ORDEM_REGISTRO").toInt64();
        itens.push_back({expressao + " AS \"X" + std::to_string(ordem) + "\"", ordem});
    }

    // 4. The printing query over the data query. The data query's columns are renamed to the
    // names the data layer reported in step 1 (upper case for names the server folds to lower
    // case), so that a quoted CONTEUDO written for the host's database finds its column.
    std::string origem = "FROM (" + sql + ") ZLAYOUT_DADOS(";
    for (std::size_t c = 0; c < tipos.colunas().size(); ++c)
        origem += (c ? ", " : "") + identificador(tipos.colunas()[c].nome);
    origem += ")";
    std::string textoImpressao;
    if (itens.empty()) {
        textoImpressao = "SELECT NULL LINHA " + origem;
    } else {
        textoImpressao = "SELECT ";
        for (std::size_t i = 0; i < itens.size(); ++i)
            textoImpressao += (i ? ", " : "") + itens[i].expressao;
        textoImpressao += "   " + origem;
    }

    // 5. Same parameter values, plus the layout's own.
    Query impressao(conexao, textoImpressao);
    vincularParametros(impressao, parametros);
    for (auto& [nome, valor] : valores) impressao.bind(nome.substr(1), valor);
    ResultSet linhas = impressao.abrir();

    // 6. to 9. Write every row's lines; the port is closed and the layout stamped whatever
    // happens once it is open.
    // A device, or a raw spooler queue, takes the host's 8-bit code page byte for byte; a queue
    // with a text filter takes the job as UTF-8, declared so, and renders it for its printer.
    const std::string& paginaCodigo = configuracaoInstalacao().paginaCodigoAnsi;
    const DestinoImpressora destino = selecionarDestinoImpressora(porta);
    std::unique_ptr<SaidaImpressora> saida =
        abrirSaidaImpressora(destino, TipoTrabalhoImpressao::Texto, "Etiqueta");
    auto escreverLinha = [&](const std::string& linha) {
        const std::string texto = apararControle(linha);
        saida->escrever((destino.textoUtf8 ? texto : utf8ParaAnsi(texto, paginaCodigo)) + "\r\n");
    };
    std::exception_ptr falha;  // the first failure of writing or closing, raised at the end
    try {
        const std::size_t colunas = linhas.colunas().size();
        for (linhas.primeiro(); !linhas.eof(); linhas.proximo()) {
            long long ordemLinha = itens.empty() ? 0 : itens[0].ordemRegistro;
            std::string linha;
            for (std::size_t c = 0; c < colunas; ++c) {
                const long long ordem = itens.empty() ? 0 : itens[c].ordemRegistro;
                if (ordem != ordemLinha) {
                    escreverLinha(linha);
                    linha.clear();
                    ordemLinha = ordem;
                }
                linha += linhas.valor(c).toString();
            }
            escreverLinha(linha);
        }
    } catch (...) {
        falha = std::current_exception();
    }
    try {
        saida->fechar();
    } catch (...) {
        if (!falha) falha = std::current_exception();
    }
    saida.reset();
    MarcarUtilizacaoLayout(idLayoutExp);
    if (falha) std::rethrow_exception(falha);
}

}  // namespace zanto
