// The slaughter date, the lot choice (picker or schedule), the lot's counters and the next
// slaughter sequence.
#include "checkpoint/LoteSequencia.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "registration/EscopoSequencia.h"
#include "system/Text.h"

namespace zanto {

namespace {

// Columns every lot query returns, over lote_abate L and ordem_compra_gado OC: heads and sexes
// summed over the lot's pen entries, the hide-label flag, the destination (downgraded when the
// lot has a downgraded destination) and its chronology rules.
constexpr const char* kColunasLote = R"(
       L.ID_LOTE_ABATE, L.ID_ORDEM_COMPRA_GADO, L.NUMERO_LOTE, L.SEQUENCIA AS SEQUENCIA_LOTE,
       COALESCE(C.QUANTIDADE_CABECAS, 0) AS QUANTIDADE_CABECAS,
       COALESCE(C.QTDE_MACHO, 0) AS QTDE_MACHO, COALESCE(C.QTDE_FEMEA, 0) AS QTDE_FEMEA,
       COALESCE(C.QUANTIDADE_ESPECIE, 0) AS QUANTIDADE_ESPECIE,
       CASE WHEN COALESCE(P.IMPRIMIR_ETIQUETA_COURO_P1, 0) = 0 THEN 0
            ELSE COALESCE(OC.IMPRIMIR_ETIQUETA_COURO, 0) END AS IMPRIMIR_ETIQUETA_COURO,
       D.SIGLA AS SIGLA_DESTINO,
       COALESCE(DR.SIGLA, D.SIGLA) AS SIGLA_DESTINO_REBAIXADA,
       D.EXIGENCIA_CRONOLOGIA, D.MES_MININO_CRONOLOGIA, D.MES_MAXIMO_CRONOLOGIA,
       D.MOTIVO_DESCLASS_CRONOLOGIA)";

constexpr const char* kJuncoesLote = R"(
  FROM zanto_pec.lote_abate L
  JOIN zanto_pec.ordem_compra_gado OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
  LEFT JOIN zanto_pec.parametros P ON P.CODIGO_EMPRESA = OC.CODIGO_EMPRESA
  LEFT JOIN zanto_pec.destino_abate D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE
  LEFT JOIN zanto_pec.destino_abate DR ON DR.ID_DESTINO_ABATE =
       pkg_historico_anomalia_dia.retorna_proxima_procedencia(0, 0, L.ID_LOTE_ABATE)
  LEFT JOIN LATERAL (
       SELECT SUM(LC.QUANTIDADE) AS QUANTIDADE_CABECAS,
              SUM(CASE WHEN E.SEXO = 'M' THEN LC.QUANTIDADE ELSE 0 END) AS QTDE_MACHO,
              SUM(CASE WHEN E.SEXO = 'F' THEN LC.QUANTIDADE ELSE 0 END) AS QTDE_FEMEA,
              COUNT(DISTINCT IR.ID_ESPECIE_GADO) AS QUANTIDADE_ESPECIE
         FROM zanto_pec.lote_abate_curral LC
         JOIN zanto_pec.item_recebimento_gado IR
           ON IR.ID_ITEM_RECEBIMENTO_GADO = LC.ID_ITEM_RECEBIMENTO_GADO
         LEFT JOIN zanto_pec.especie_gado E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO
        WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) C ON TRUE)";

std::string consultaPesquisaLote() {
    return std::string("SELECT") + kColunasLote + R"(,
       (SELECT COUNT(*) FROM zanto_pec.registro_abate R
         WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.SEQUENCIA_ABATE IS NOT NULL
           AND R.DATA_ABATE = CAST(:DATA_ABATE AS timestamp)) AS QUANTIDADE_CABECAS_ABATIDAS,
       L.RASTREADO,
       CASE WHEN L.RASTREADO = 1 THEN 'RASTR.' ELSE '' END AS DESCRICAO_RASTREADO,
       SUBSTR(pkg_lote_abate.currais(L.ID_LOTE_ABATE), 1, 40) AS CURRAL,
       SUBSTR(CASE WHEN OC.ID_ENTIDADE_PROPRIETARIO IS NULL THEN EA.NOME
                   ELSE COALESCE(pkg_lote_abate.nome_pecuarista_lote(L.ID_LOTE_ABATE),
                                 pkg_lote_abate.nome_pecuarista(OC.ID_ORDEM_COMPRA_GADO)) END,
              1, 200) AS PECUARISTA,
       SUBSTR(COALESCE(pkg_lote_abate.propriedade_rural_lote(L.ID_LOTE_ABATE),
                       pkg_lote_abate.propriedade_rural(OC.ID_ORDEM_COMPRA_GADO)), 1, 200)
           AS PROCEDENCIA,
       PR.DESCRICAO AS PROPRIEDADE_RURAL,
       SUBSTR(pkg_especie_gado.especie_gado(OC.ID_ORDEM_COMPRA_GADO, NULL, L.ID_LOTE_ABATE), 1, 200)
           AS ESPECIE)" +
           kJuncoesLote + R"(
  LEFT JOIN zanto_ven.entidade EA ON EA.ID_ENTIDADE = OC.ID_ENTIDADE_ACESSOR
  LEFT JOIN zanto_pec.propriedade_rural PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL
 WHERE OC.CODIGO_EMPRESA = :EMPRESA AND L.DATA = CAST(:DATA_ABATE AS timestamp)
 ORDER BY L.SEQUENCIA, L.NUMERO_LOTE)";
}

// The lot that owns the next slaughter sequence of the day: each lot owns the block of
// sequence numbers given by the running sum of heads in schedule order.
std::string consultaLoteEscala() {
    return std::string("WITH LOTES AS (SELECT") + kColunasLote + kJuncoesLote + R"(
 WHERE OC.CODIGO_EMPRESA = :EMPRESA AND L.DATA = CAST(:DATA_ABATE AS timestamp)),
BLOCOS AS (
  SELECT LOTES.*, SUM(QUANTIDADE_CABECAS) OVER (
           ORDER BY SEQUENCIA_LOTE, ID_LOTE_ABATE
           ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS MAXIMA_SEQ_LOTE
    FROM LOTES),
LIDA AS (
  SELECT COALESCE(MAX(R.SEQUENCIA_ABATE), 0) + 1 AS SEQUENCIA_LIDA
    FROM zanto_pec.registro_abate R
   WHERE R.DATA_ABATE = CAST(:DATA_ABATE AS timestamp)
     AND (R.CODIGO_EMPRESA = CAST(:EMPRESA_SEQUENCIA AS numeric)
          OR CAST(:EMPRESA_SEQUENCIA AS numeric) = 0))
SELECT B.*, B.MAXIMA_SEQ_LOTE - B.QUANTIDADE_CABECAS + 1 AS MINIMA_SEQ, LIDA.SEQUENCIA_LIDA,
       (SELECT COUNT(*) FROM zanto_pec.registro_abate R
         WHERE R.ID_LOTE_ABATE = B.ID_LOTE_ABATE AND R.SEQUENCIA_ABATE IS NOT NULL
           AND R.DATA_ABATE = CAST(:DATA_ABATE AS timestamp)) AS QUANTIDADE_CABECAS_ABATIDAS
  FROM BLOCOS B CROSS JOIN LIDA
 WHERE LIDA.SEQUENCIA_LIDA BETWEEN B.MAXIMA_SEQ_LOTE - B.QUANTIDADE_CABECAS + 1
                               AND B.MAXIMA_SEQ_LOTE
 ORDER BY B.SEQUENCIA_LOTE, B.ID_LOTE_ABATE)";
}

std::string consultaRecarregaLote() {
    return std::string("SELECT") + kColunasLote + R"(,
       (SELECT COUNT(*) FROM zanto_pec.registro_abate R
         WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.SEQUENCIA_ABATE IS NOT NULL)
           AS QUANTIDADE_CABECAS_ABATIDAS)" +
           kJuncoesLote + R"(
 WHERE L.ID_LOTE_ABATE = :ID_LOTE_ABATE)";
}

// Tagged-value ordering for the lot counters: null sorts before every value and equals null.
int comparar(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

bool LoteSequencia::loteEsgotado() const {
    return comparar(tela.RegistroAbate.quantidadeCbAbatidaLote,
                    tela.RegistroAbate.quantidadeCbLote) >= 0;
}

void LoteSequencia::alterarDataAbate() {
    const auto resposta = view.perguntarTexto("Alteração Data Abate", "Data Abate:");
    if (!resposta) return;
    const std::string texto = aparar(*resposta);
    if (texto.empty()) return;
    const auto lida = lerDataCurta(texto);
    const DateTime data = lida ? *lida : DataHoraServidor();
    tela.dataAbate = DateTime(std::chrono::floor<std::chrono::days>(data));
    view.definirTexto(Campo::DataAbate, formatarData(tela.dataAbate, "dd/mm/yyyy"));
}

void LoteSequencia::copiarLote(const ResultSet& lote, bool comIdLote) {
    auto& r = tela.RegistroAbate;
    r.idOrdemCompraGado = lote.campo("ID_ORDEM_COMPRA_GADO");
    const Value& couro = lote.campo("IMPRIMIR_ETIQUETA_COURO");
    r.ImprimirEtiquetaCouro = couro.isNull() ? 0 : couro.toInt();
    view.mostrarAviso(Aviso::EtiquetaCouroAtiva, r.ImprimirEtiquetaCouro == 1);
    if (comIdLote) r.idLoteAbate = lote.campo("ID_LOTE_ABATE");
    r.numeroLoteAbate = lote.campo("NUMERO_LOTE");
    r.quantidadeCbLote = lote.campo("QUANTIDADE_CABECAS");
    r.quantidadeCbAbatidaLote = lote.campo("QUANTIDADE_CABECAS_ABATIDAS");
    r.sequenciaLote = lote.campo("SEQUENCIA_LOTE");
    r.destino.siglaDestinoAbate = lote.campo("SIGLA_DESTINO_REBAIXADA");
    r.destino.siglaDestinoRebaixada = lote.campo("SIGLA_DESTINO_REBAIXADA");
    r.destino.exigenciaCronologia = lote.campo("EXIGENCIA_CRONOLOGIA");
    r.destino.mesMinimoCronologia = lote.campo("MES_MININO_CRONOLOGIA");
    r.destino.mesMaximoCronologia = lote.campo("MES_MAXIMO_CRONOLOGIA");
    r.destino.motivoDesclassCronologia = lote.campo("MOTIVO_DESCLASS_CRONOLOGIA");
    r.qtdeFemeaRecebimento = lote.campo("QTDE_FEMEA");
    r.qtdeMachoRecebimento = lote.campo("QTDE_MACHO");
}

void LoteSequencia::mostrarValoresLote() {
    const auto& r = tela.RegistroAbate;
    view.definirTexto(Campo::SeqLote, r.sequenciaLote.toString());
    view.definirTexto(Campo::Quantidade,
                      r.quantidadeCbAbatidaLote.toString() + " - " + r.quantidadeCbLote.toString());
    view.definirTexto(Campo::Habilitacao, r.destino.siglaDestinoAbate.toString());
}

void LoteSequencia::SelecionarLote() {
    passos.LimparAnimal();
    passos.LimparIdentificadorRFID();
    // Whether confirmed, cancelled or failed, the lot state is refreshed afterwards.
    auto finalizar = [this] {
        tela.operacaoTela.selecionouLoteAbate = !tela.RegistroAbate.idLoteAbate.toString().empty();
        if (tela.Parametros.tipo_leitor == Value("L")) {
            tela.operacaoTela.atalhoAcionado = atalho::F2;
            passos.AcionarAtalho();
        }
        regras.quantidades.CarregarQuantidadesGta();
        regras.desclassificacao.ValidarMotivosDestino();
        regras.listas.CarregarListaGenero(tela.RegistroAbate.idLoteAbate);
        passos.AtualizarSequenciasGeradas();
    };
    try {
        Query q(conexaoPrincipal(), consultaPesquisaLote());
        q.bind("EMPRESA", tela.Parametros.defaultCompany).bind("DATA_ABATE", Value(tela.dataAbate));
        ResultSet lotes = q.abrir();
        const auto escolha = view.escolherLote(lotes);
        if (escolha && *escolha < lotes.quantidade()) {
            lotes.irPara(*escolha);
            copiarLote(lotes, true);
            if (tela.RegistroAbate.idLoteAbate.isNull()) tela.RegistroAbate.idLoteAbate = Value(0);
            regras.consultas.CarregarSiglasRastreabilidade(tela.RegistroAbate.idLoteAbate);
        }
    } catch (...) {
        finalizar();
        throw;
    }
    finalizar();
}

void LoteSequencia::SelecionarLoteEscala() {
    passos.LimparAnimal();
    passos.LimparIdentificadorRFID();
    Query q(conexaoPrincipal(), consultaLoteEscala());
    q.bind("EMPRESA", tela.Parametros.defaultCompany)
        .bind("DATA_ABATE", Value(tela.dataAbate))
        .bind("EMPRESA_SEQUENCIA", tela.Parametros.tipo_sequencia_abate == Value("E")
                                       ? tela.Parametros.defaultCompany
                                       : Value(0));
    ResultSet lote = q.abrir();
    auto& r = tela.RegistroAbate;
    if (!lote.vazio()) {
        copiarLote(lote, true);
        regras.consultas.CarregarSiglasRastreabilidade(r.idLoteAbate);
    } else {
        r.idOrdemCompraGado = {};
        r.idLoteAbate = {};
        r.numeroLoteAbate = {};
        r.quantidadeCbLote = {};
        r.quantidadeCbAbatidaLote = {};
        r.sequenciaLote = {};
        r.destino = {};
        r.qtdeFemeaRecebimento = {};
        r.qtdeMachoRecebimento = {};
        r.ImprimirEtiquetaCouro = 0;
        view.mostrarAviso(Aviso::EtiquetaCouroAtiva, false);
    }
    tela.operacaoTela.selecionouLoteAbate = !r.idLoteAbate.toString().empty();
    if (!r.idLoteAbate.isNull()) {
        regras.quantidades.CarregarQuantidadesGta();
        regras.listas.CarregarListaGenero(r.idLoteAbate);
        regras.desclassificacao.ValidarMotivosDestino();
    }
}

void LoteSequencia::RecarregarLote() {
    if (tela.operacaoTela.selecionouLoteAbate) {
        Query q(conexaoPrincipal(), consultaRecarregaLote());
        q.bind("ID_LOTE_ABATE", tela.RegistroAbate.idLoteAbate);
        ResultSet lote = q.abrir();
        regras.listas.CarregarListaGenero(tela.RegistroAbate.idLoteAbate);
        if (!lote.vazio()) copiarLote(lote, false);
        mostrarValoresLote();
    }
    regras.quantidades.CarregarQuantidadesGta();
    regras.desclassificacao.ValidarMotivosDestino();
}

void LoteSequencia::CalcularSequenciaAbate() {
    auto& r = tela.RegistroAbate;
    // The confirmation locks the same scope before it calls this.
    const EscopoSequencia escopo = escopoSequencia(tela.Parametros, r.idLoteAbate, tela.dataAbate);
    if (escopo.porLote) {
        Query q(conexaoPrincipal(), R"(
            WITH LOTES AS (
              SELECT DISTINCT L.ID_LOTE_ABATE, L.SEQUENCIA, L.ID_ORDEM_COMPRA_GADO,
                     (SELECT COALESCE(SUM(LC.QUANTIDADE), 0) FROM zanto_pec.lote_abate_curral LC
                       WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) AS QUANTIDADE
                FROM zanto_pec.lote_abate L
                JOIN zanto_pec.ordem_compra_gado OC
                  ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
               WHERE OC.CODIGO_EMPRESA = :CODIGO_EMPRESA
                 AND OC.DATA_ABATE = CAST(:DATA AS timestamp)),
            BLOCOS AS (
              SELECT LOTES.*, SUM(QUANTIDADE) OVER (
                       ORDER BY SEQUENCIA, ID_LOTE_ABATE
                       ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS MAXIMA_SEQ_LOTE
                FROM LOTES)
            SELECT B.*, B.MAXIMA_SEQ_LOTE - B.QUANTIDADE + 1 AS MINIMA_SEQ,
                   (SELECT COALESCE(MAX(R.SEQUENCIA_ABATE), 0) FROM zanto_pec.registro_abate R
                     WHERE R.ID_LOTE_ABATE = B.ID_LOTE_ABATE) AS SEQ_LIDA_LOTE
              FROM BLOCOS B
             WHERE B.ID_LOTE_ABATE = :ID_LOTE_ABATE)");
        q.bind("DATA", Value(escopo.data))
            .bind("CODIGO_EMPRESA", tela.Parametros.defaultCompany)
            .bind("ID_LOTE_ABATE", escopo.idLote);
        ResultSet seq = q.abrir();
        if (seq.vazio()) {
            // The lot is not in the day's schedule: it owns no block of sequences. No number is
            // made up; the confirmation refuses a registration without one.
            r.sequenciaAbate = {};
        } else {
            const double lida = seq.campo("SEQ_LIDA_LOTE").toDouble();
            r.sequenciaAbate =
                lida != 0 ? Value(lida + 1) : Value(seq.campo("MINIMA_SEQ").toDouble());
        }
    } else {
        Query q(conexaoPrincipal(), R"(
            SELECT COALESCE(MAX(SEQUENCIA_ABATE), 0) AS SEQUENCIAL_ABATE
              FROM zanto_pec.registro_abate
             WHERE DATA_ABATE = CAST(:DATA AS timestamp)
               AND (CODIGO_EMPRESA = CAST(:CODIGO_EMPRESA AS numeric)
                    OR CAST(:CODIGO_EMPRESA AS numeric) = 0))");
        q.bind("DATA", Value(escopo.data)).bind("CODIGO_EMPRESA", escopo.empresa);
        ResultSet seq = q.abrir();
        r.sequenciaAbate = Value(seq.vazio() ? 1.0 : seq.campo("SEQUENCIAL_ABATE").toDouble() + 1);
    }
    if (ValorConfiguracao("codigo_pais_empresa") == Value(5860))
        r.numeroBrinco = Value(r.sequenciaAbate.toString());
    view.definirTexto(Campo::SeqAbate, r.sequenciaAbate.toString());
}

}  // namespace zanto
