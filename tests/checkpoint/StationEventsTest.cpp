// The station's event record for the line panel: what a confirmation leaves in
// zanto_painel.evento_estacao when it commits, is refused or fails at the platform, and that a
// write that cannot be made is dropped and counted without touching the confirmation.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "checkpoint/DialogueFixture.h"
#include "data/GlobalLibrary.h"
#include "system/Query.h"

namespace zanto::teste {
namespace {

class EventosEstacaoTest : public Dialogo {
  protected:
    // Lot 2401's hide label goes to LPT1, which prints into nothing here.
    VariavelAmbiente impressoras{"ZANTO_PRINTER_PORTS", "LPT1=/dev/null"};
    // The events, read as the server's superuser (the station may only insert).
    ResultSet eventos(const std::string& tipo) {
        const auto& a = AmbienteTeste::atual();
        Connection admin;
        admin.open({a.host, a.porta, banco.nome(), "postgres", a.senhaAdmin});
        Query q(admin, R"(
            SELECT estacao, codigo_empresa, tipo, campo, texto, id_registro_abate, id_lote_abate,
                   sequencia_abate, duracao_ms
              FROM zanto_painel.evento_estacao WHERE tipo = :TIPO ORDER BY id_evento)");
        q.bind("TIPO", Value(tipo));
        return q.abrir();
    }
    Value registroDoBrinco7() {
        Query q(conexaoPrincipal(),
                "SELECT id_registro_abate, id_lote_abate, sequencia_abate FROM zanto_pec.registro_abate "
                "WHERE numero_brinco = :B");
        q.bind("B", Value(std::string(kBrinco7)));
        const ResultSet r = q.abrir();
        return r.eof() ? Value() : r.campo("ID_REGISTRO_ABATE");
    }
};

TEST_F(EventosEstacaoTest, ConfirmacaoGravadaDeixaSeuEvento) {
    prepararAnimal();
    tecla(atalho::F12);
    ASSERT_EQ(mensagem(), "CONFIRMADO!");
    const Value id = registroDoBrinco7();
    ASSERT_FALSE(id.isNull());

    ResultSet r = eventos("CONFIRMADO");
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_EQ(r.campo("ESTACAO").toString(), "DEMO-STATION");
    EXPECT_EQ(r.campo("CODIGO_EMPRESA").toInt(), 1);
    EXPECT_EQ(r.campo("ID_REGISTRO_ABATE").toString(), id.toString());
    EXPECT_FALSE(r.campo("ID_LOTE_ABATE").isNull());
    EXPECT_FALSE(r.campo("SEQUENCIA_ABATE").isNull());
    EXPECT_GE(r.campo("DURACAO_MS").toInt64(), 0);
    EXPECT_EQ(tela.registroEventos.descartados(), 0);
    // The status line's state at the screen's start is recorded too (the station's health).
    EXPECT_GE(eventos("ESTADO").quantidade(), 4u);
}

TEST_F(EventosEstacaoTest, RecusaGuardaAMensagemEOCampo) {
    mostrarEEscolherLote(0);
    ler(kBrinco7);
    tecla(atalho::F12);
    ASSERT_EQ(mensagem(), "Informe o CRACHÁ para poder CONFIRMAR!");
    ResultSet r = eventos("RECUSADO");
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_EQ(r.campo("TEXTO").toString(), "Informe o CRACHÁ para poder CONFIRMAR!");
    EXPECT_EQ(r.campo("CAMPO").toString(), "CRACHÁ");
    EXPECT_EQ(eventos("CONFIRMADO").quantidade(), 0u);
}

// The hide label cannot be printed (LPT1 maps to no device here): the registration stands, and both the
// label's failure and the committed confirmation are recorded.
class SemImpressora : public EventosEstacaoTest {
    VariavelAmbiente semMapa{"ZANTO_PRINTER_PORTS", std::nullopt};  // read when the library starts
};

TEST_F(SemImpressora, EtiquetaQueFalhaFicaRegistrada) {
    prepararAnimal();
    tecla(atalho::F12);
    ASSERT_NE(mensagem().find("Falha na Impressão da Etiqueta"), std::string::npos) << mensagem();
    ResultSet r = eventos("ETIQUETA");
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_FALSE(r.campo("CAMPO").toString().empty());
    EXPECT_FALSE(r.campo("TEXTO").toString().empty());
    EXPECT_EQ(eventos("CONFIRMADO").quantidade(), 1u);
}

// The platform does not answer: the registration is undone, and its event is written after
// the rollback (the registration's transaction would have taken it along).
TEST_F(EventosEstacaoTest, FalhaDaPlataformaFicaRegistradaForaDaTransacao) {
    banco.admin(
        "INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url) "
        "VALUES (7, 'ECOTRACE', 'u', 's', 'http://127.0.0.1:1');"
        "INSERT INTO zanto_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
        "nome_recurso, stored_procedure) VALUES (70, 7, 'EnviaCorrelacionamentoAbate', "
        "'http://127.0.0.1:1/api/EnviaCorrelacionamentoAbate')");
    prepararAnimal();
    tecla(atalho::F12);
    EXPECT_NE(mensagem(), "CONFIRMADO!");
    EXPECT_TRUE(registroDoBrinco7().isNull());
    ResultSet r = eventos("PLATAFORMA");
    ASSERT_EQ(r.quantidade(), 1u);
    EXPECT_FALSE(r.campo("TEXTO").toString().empty());
    EXPECT_EQ(eventos("CONFIRMADO").quantidade(), 0u);
    EXPECT_EQ(eventos("FALHA").quantidade(), 0u);  // the platform's event says it already
}

// The record cannot be written (its grant is gone): the animal is confirmed all the same, the
// events are dropped and counted, and the status line says so.
TEST_F(EventosEstacaoTest, EscritaQueFalhaEDescartadaEContada) {
    banco.admin("REVOKE INSERT ON zanto_painel.evento_estacao FROM zanto_user");
    prepararAnimal();
    tecla(atalho::F12);
    EXPECT_EQ(mensagem(), "CONFIRMADO!");
    EXPECT_FALSE(registroDoBrinco7().isNull());
    EXPECT_GE(tela.registroEventos.descartados(), 1);
    EXPECT_EQ(tela.registroEventos.pendentes(), 0u);
    const auto& painel = view.indicadores.at(Indicador::Painel);
    EXPECT_EQ(painel.estado, EstadoIndicador::Alerta);
    EXPECT_NE(painel.texto.find("não gravado"), std::string::npos) << painel.texto;
    EXPECT_NE(painel.dica.find("permission denied"), std::string::npos) << painel.dica;
}

// Events noted during an operation wait for its end and go in one statement; the station's
// role may add events but not read, change or remove them.
TEST_F(EventosEstacaoTest, UmaIdaAoBancoPorOperacaoESoInsercao) {
    tela.FormShow();
    Connection& conexao = conexaoPrincipal();
    long long antes = 0;
    tela.filaLeituras.executar([&] {
        for (int i = 0; i < 3; ++i)
            tela.registroEventos.anotar({"RECUSADO", "BRINCO", {}, "Brinco já foi lido", {}, {}, {}, {}});
        EXPECT_EQ(tela.registroEventos.pendentes(), 3u);
        antes = conexao.statementsSent();
    });
    EXPECT_EQ(conexao.statementsSent() - antes, 1);
    EXPECT_EQ(eventos("RECUSADO").quantidade(), 3u);

    for (const char* sql : {"SELECT count(*) FROM zanto_painel.evento_estacao",
                            "UPDATE zanto_painel.evento_estacao SET texto = 'x'",
                            "DELETE FROM zanto_painel.evento_estacao"}) {
        EXPECT_ANY_THROW(conexao.executarDireto(sql)) << sql;
    }
}

// A COMMIT that fails or goes unanswered records no committed confirmation: the server refuses
// the commit (a deferred check), the session ends during COMMIT, or the station gives up waiting
// while the server is still at it (the registration may land later, unknown to the station).
struct CommitSemConfirmacao {
    const char* nome;
    const char* gatilho;  // body of the deferred trigger on registro_abate
    int limiteMs;         // the station's bound on the wait for COMMIT
    int encerrarAposMs;   // the session is ended after this long (0: never)
    bool falha;           // a FALHA event with the server's error is recorded
};

class EventosCommitSemConfirmacao : public EventosEstacaoTest,
                                    public ::testing::WithParamInterface<CommitSemConfirmacao> {};

TEST_P(EventosCommitSemConfirmacao, NenhumEventoDeConfirmacao) {
    const CommitSemConfirmacao& caso = GetParam();
    banco.admin(std::string("CREATE FUNCTION public.no_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN ") +
                caso.gatilho +
                "; RETURN NULL; END $$; CREATE CONSTRAINT TRIGGER no_commit AFTER INSERT ON "
                "zanto_pec.registro_abate DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                "FUNCTION public.no_commit()");
    int confirmados = 0;
    prepararAnimal();
    tela.eventos.aoConfirmar = [antes = tela.eventos.aoConfirmar, &confirmados](
                                   const Value& id, const Value& lote, const Value& seq) {
        ++confirmados;
        if (antes) antes(id, lote, seq);
    };
    conexaoPrincipal().limiteConfirmacao = std::chrono::milliseconds(caso.limiteMs);
    const auto& a = AmbienteTeste::atual();
    std::jthread corte([&] {
        if (!caso.encerrarAposMs) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(caso.encerrarAposMs));
        Connection admin;
        admin.open({a.host, a.porta, banco.nome(), "postgres", a.senhaAdmin});
        admin.executarDireto("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                             "application_name = 'zanto-checkpoint' AND datname = '" + banco.nome() +
                             "' AND pid <> pg_backend_pid()");
    });
    tecla(atalho::F12);
    corte.join();
    EXPECT_NE(mensagem(), "CONFIRMADO!");
    EXPECT_EQ(confirmados, 0);
    EXPECT_EQ(eventos("CONFIRMADO").quantidade(), 0u);
    ResultSet falhas = eventos("FALHA");
    if (caso.falha) {
        ASSERT_EQ(falhas.quantidade(), 1u);
        EXPECT_NE(falhas.campo("TEXTO").toString().find("recusado no commit"), std::string::npos)
            << falhas.campo("TEXTO").toString();
    }
    // Whatever the server still does with the commit ends before the database is dropped.
    banco.admin("SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE wait_event = 'PgSleep' "
                "AND datname = current_database()");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EventosCommitSemConfirmacao,
    ::testing::Values(
        CommitSemConfirmacao{"Recusado", "RAISE EXCEPTION 'recusado no commit'", 15000, 0, true},
        CommitSemConfirmacao{"SessaoEncerrada", "PERFORM pg_sleep(3)", 15000, 1000, false},
        CommitSemConfirmacao{"EsperaDesistida", "PERFORM pg_sleep(3)", 1000, 0, false}),
    [](const ::testing::TestParamInfo<CommitSemConfirmacao>& p) { return std::string(p.param.nome); });

}  // namespace
}  // namespace zanto::teste
