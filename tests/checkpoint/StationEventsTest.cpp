// The station's event record for the line panel: what a confirmation leaves in
// zanto_painel.evento_estacao when it commits, is refused or fails at the platform, and that a
// write that cannot be made is dropped and counted without touching the confirmation.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zanto::teste
