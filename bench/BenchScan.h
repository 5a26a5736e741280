// What the ear-tag scan benchmarks share: the connection from the environment, the lot and the
// tags of each case, and percentiles.
//   ZANTO_BENCH_SERVER    server and database: "host:port/database" (host may be a socket folder)
//   ZANTO_BENCH_USER      login role of the library (db/create-login.sql)
//   ZANTO_BENCH_PASSWORD  its password
//   ZANTO_BENCH_COMPANY   DEFAULT COMPANY of the connection (default 1)
//   ZANTO_ROLE_PASSWORD   application role password, read through the installation settings as
//                         the library does (or [database] role_password of ZANTO_SETTINGS)
//   ZANTO_BENCH_ITERATIONS scans per case (default 500; a few are enough to capture plans)
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/GlobalLibrary.h"
#include "system/Query.h"

namespace zanto::bench {

inline std::string variavel(const char* nome, const char* padrao = nullptr) {
    const char* valor = std::getenv(nome);
    if (valor && *valor) return valor;
    if (padrao) return padrao;
    throw std::runtime_error(std::string(nome) + " is not set (see bench/BenchScan.h)");
}

inline std::string textoConexao() {
    return "SERVER NAME=" + variavel("ZANTO_BENCH_SERVER") +
           "\r\nUSER NAME=" + variavel("ZANTO_BENCH_USER") +
           "\r\nPASSWORD=" + variavel("ZANTO_BENCH_PASSWORD") +
           "\r\nDEFAULT COMPANY=" + variavel("ZANTO_BENCH_COMPANY", "1");
}

// The main of the benchmarks that open real windows: an offscreen application that stays up
// while windows close between iterations.
inline int executarComTelas(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication aplicacao(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline benchmark::IterationCount iteracoes() {
    const char* valor = std::getenv("ZANTO_BENCH_ITERATIONS");
    const long long n = valor ? std::atoll(valor) : 0;
    return n > 0 ? n : 500;
}

struct Animal {
    std::string leitura;  // the 15 digits the reader sends
    Value idDia;
};

enum class Caso { NaoRegistrado, JaRegistrado };

// The company's lot for the case: for unregistered tags the one with most open heads (most
// distinct tags); for registered tags the open lot with most registrations on its day (a lot
// with every head registered refuses any scan).
inline ResultSet escolherLote(Caso caso) {
    const char* ordem =
        caso == Caso::NaoRegistrado ? "CABECAS - REGISTRADOS DESC" : "REGISTRADOS DESC";
    Query q(conexaoPrincipal(), std::string(R"(
        WITH LOTES AS (
          SELECT L.ID_LOTE_ABATE, L.DATA, L.NUMERO_LOTE,
                 (SELECT COALESCE(SUM(LC.QUANTIDADE), 0) FROM zanto_pec.lote_abate_curral LC
                   WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE) AS CABECAS,
                 (SELECT COUNT(*) FROM zanto_pec.registro_abate R
                   WHERE R.ID_LOTE_ABATE = L.ID_LOTE_ABATE AND R.SEQUENCIA_ABATE IS NOT NULL
                     AND R.DATA_ABATE = L.DATA) AS REGISTRADOS
            FROM zanto_pec.lote_abate L
            JOIN zanto_pec.ordem_compra_gado OC
              ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
           WHERE OC.CODIGO_EMPRESA = pkg_zanto.get_empresa())
        SELECT * FROM LOTES WHERE REGISTRADOS < CABECAS
         ORDER BY )") + ordem + ", ID_LOTE_ABATE LIMIT 1");
    return q.abrir();
}

// 16-character DIAs of the lot (those a 15-digit reading stands for) in the case's state,
// shuffled so that consecutive scans do not touch neighbouring index pages. `semDesclassificacao`
// leaves out the DIAs disqualified before slaughter (their scan shows the reason instead of
// "Brinco OK"); `completos` keeps only DIAs with sex, age and breed, which a confirmation takes
// from the DIA without asking the operator.
inline std::vector<Animal> animaisDoLote(const Value& idLote, Caso caso,
                                         bool semDesclassificacao = false,
                                         bool completos = false) {
    Query q(conexaoPrincipal(), std::string(R"(
        SELECT SUBSTR(D.NUMERO_DIA, 2) AS LEITURA, D.ID_DIA
          FROM zanto_pec.dia D
          JOIN zanto_pec.gta G ON G.ID_GTA = D.ID_GTA
         WHERE G.ID_RECEBIMENTO_GADO IN (
                 SELECT IR.ID_RECEBIMENTO_GADO
                   FROM zanto_pec.item_recebimento_gado IR
                   JOIN zanto_pec.lote_abate_curral LC
                     ON LC.ID_ITEM_RECEBIMENTO_GADO = IR.ID_ITEM_RECEBIMENTO_GADO
                  WHERE LC.ID_LOTE_ABATE = :LOTE)
           AND LENGTH(D.NUMERO_DIA) = 16 AND D.NUMERO_DIA LIKE '0%'
           AND )") + (semDesclassificacao ? "COALESCE(D.DESCLASSIFICADO, 0) = 0 AND " : "") +
                                    (completos ? "D.SEXO IN ('M', 'F') AND D.ID_RACA IS NOT NULL "
                                                 "AND D.IDADE_MESES IS NOT NULL AND "
                                               : "") +
                                    (caso == Caso::NaoRegistrado ? "NOT " : "") +
                                    R"(EXISTS (
                 SELECT 1 FROM zanto_pec.registro_abate R
                  WHERE R.ID_DIA = D.ID_DIA AND R.ID_LOTE_ABATE = :LOTE)
         ORDER BY D.ID_DIA)");
    q.bind("LOTE", idLote);
    std::vector<Animal> animais;
    for (ResultSet r = q.abrir(); !r.eof(); r.proximo())
        animais.push_back({r.campo("LEITURA").toString(), r.campo("ID_DIA")});
    std::shuffle(animais.begin(), animais.end(), std::mt19937(4242));
    return animais;
}

inline double percentil(std::vector<double> valores, double fracao) {
    if (valores.empty()) return 0;
    std::sort(valores.begin(), valores.end());
    return valores[std::min(valores.size() - 1, std::size_t(fracao * double(valores.size())))];
}

}  // namespace zanto::bench
