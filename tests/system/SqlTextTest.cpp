#include <gtest/gtest.h>

#include "system/Query.h"
#include "system/ServerName.h"
#include "system/SqlDialect.h"

namespace {

TEST(NamedBinds, ConverteSoVariaveisForaDeTextosEComentarios) {
    struct Caso {
        const char* sql;
        const char* esperado;
        std::vector<std::string> nomes;
    } casos[] = {
        {"SELECT * FROM t WHERE a = :A AND b = :b",
         "SELECT * FROM t WHERE a = $1 AND b = $2",
         {"A", "B"}},
        {"WHERE a = :x OR c = :X", "WHERE a = $1 OR c = $1", {"X"}},
        {"SELECT ':nao', \"a:b\" FROM t WHERE x = :sim",
         "SELECT ':nao', \"a:b\" FROM t WHERE x = $1",
         {"SIM"}},
        {"SELECT 'it''s :no' , :p", "SELECT 'it''s :no' , $1", {"P"}},
        {"SELECT a::numeric, :v -- :comentario\n", "SELECT a::numeric, $1 -- :comentario\n", {"V"}},
        {"/* :c */ SELECT :Data_Abate", "/* :c */ SELECT $1", {"DATA_ABATE"}},
        {"x := :y", "x := $1", {"Y"}},
        // Dollar-quoted and E'' strings and nested comments keep their text.
        {"SELECT $$ :nao $$, $t$ it's :nao $t$ || :sim",
         "SELECT $$ :nao $$, $t$ it's :nao $t$ || $1",
         {"SIM"}},
        {"SELECT E'it\\'s :nao', e'\\\\', :p", "SELECT E'it\\'s :nao', e'\\\\', $1", {"P"}},
        {"/* a /* :nao */ :nao */ SELECT :p", "/* a /* :nao */ :nao */ SELECT $1", {"P"}},
        // Only an E right before the quote, not the end of a word, makes an escape string.
        {"SELECT more'\\', a$b$ = :p$1", "SELECT more'\\', a$b$ = $1", {"P$1"}},
    };
    for (const auto& caso : casos) {
        std::vector<std::string> nomes;
        EXPECT_EQ(zanto::converterParametros(caso.sql, nomes), caso.esperado) << caso.sql;
        EXPECT_EQ(nomes, caso.nomes) << caso.sql;
    }
}

TEST(Dialect, RotinasBlocosESequencias) {
    using namespace zanto::dialeto;
    EXPECT_EQ(rotina("ZANTO.PKG_ZANTO.SET_EMPRESA"), "pkg_zanto.set_empresa");
    EXPECT_EQ(rotina("ZANTO.SET_NLS_PARAMETERS"), "zanto.set_nls_parameters");
    EXPECT_EQ(bloco("ZANTO.PKG_ZANTO.SET_EMPRESA", {"empresa"}),
              "SELECT pkg_zanto.set_empresa(:empresa)");
    EXPECT_EQ(bloco("ZANTO.SET_NLS_PARAMETERS"), "SELECT zanto.set_nls_parameters()");
    EXPECT_EQ(proximoValor("ZANTO_PEC.SQ_REGISTRO_ABATE"), "nextval('zanto_pec.sq_registro_abate')");
    EXPECT_THROW(proximoValor("x'); drop table t; --"), std::invalid_argument);
}

TEST(Dialect, IdentificadoresValidos) {
    using zanto::dialeto::identificadorValido;
    for (const char* bom : {"CODIGO", "zanto.config_zanto", "TIPO_SEQUENCIA_ABATE", "a$b#c"})
        EXPECT_TRUE(identificadorValido(bom)) << bom;
    for (const char* ruim : {"", "1abc", "a b", "a;b", "a.", ".a", "a--", "a'b", "a\"b", "a)"})
        EXPECT_FALSE(identificadorValido(ruim)) << ruim;
}

TEST(ServerName, HostPortaEBanco) {
    struct Caso {
        const char* texto;
        const char *host, *porta, *banco;
    } casos[] = {
        {"zanto", "/var/run/postgresql", "", "zanto"},
        {"db.plant:5433/zanto", "db.plant", "5433", "zanto"},
        {"localhost/zanto", "localhost", "", "zanto"},
        {"/tmp/pg:5499/zt_1", "/tmp/pg", "5499", "zt_1"},
        {"/run/postgresql/zanto", "/run/postgresql", "", "zanto"},
        // Host lists: one port per host, the default where a host names none.
        {"127.0.0.1:6541,127.0.0.1:6542/zanto", "127.0.0.1,127.0.0.1", "6541,6542", "zanto"},
        {"db1,db2:5499,db3/zanto", "db1,db2,db3", "5432,5499,5432", "zanto"},
        {"db1,db2/zanto", "db1,db2", "", "zanto"},
        {"/run/a:5432,/run/b:5433/zanto", "/run/a,/run/b", "5432,5433", "zanto"},
        // Spaces around a list's items, as an installation file is typed.
        {"db1, db2/x", "db1,db2", "", "x"},
        {" 10.0.0.2:6441 ,  10.0.0.3:6442 /zanto", "10.0.0.2,10.0.0.3", "6441,6442", "zanto"},
    };
    for (const auto& caso : casos) {
        const auto p = zanto::lerNomeServidor(caso.texto);
        EXPECT_EQ(p.host, caso.host) << caso.texto;
        EXPECT_EQ(p.port, caso.porta) << caso.texto;
        EXPECT_EQ(p.database, caso.banco) << caso.texto;
        EXPECT_EQ(p.somenteLeituraEscrita, std::string(caso.host).find(',') != std::string::npos)
            << caso.texto;
    }
    for (const char* ruim : {"host:5432/", "db1,db2/", "db1,,db2/zanto", ",db2/zanto", "db1,/zanto",
                             "db1,:5433/zanto", "db1, /zanto"})
        EXPECT_THROW(zanto::lerNomeServidor(ruim), std::invalid_argument) << ruim;
}

}  // namespace
