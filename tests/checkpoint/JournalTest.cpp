// The station's operational events in the system journal: which moments write an entry, with
// which structured fields, and that no secret or personal document number gets through.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "checkpoint/CheckpointFixture.h"
#include "data/GlobalLibrary.h"
#include "system/DatabaseError.h"
#include "system/Journal.h"

namespace zanto::teste {
namespace {

// Every journal entry of the test, instead of the journal.
class Diario : public Checkpoint {
  protected:
    void SetUp() override {
        Checkpoint::SetUp();
        desviarJournal([this](const EntradaJournal& e) { entradas.push_back(e); });
    }
    void TearDown() override {
        desviarJournal({});
        Checkpoint::TearDown();
    }
    static std::map<std::string, std::string> campos(const EntradaJournal& e) {
        return {e.campos.begin(), e.campos.end()};
    }
    const EntradaJournal* evento(const std::string& nome) const {
        for (const auto& e : entradas)
            if (campos(e)["ZANTO_EVENT"] == nome) return &e;
        return nullptr;
    }
    std::vector<EntradaJournal> entradas;
};

TEST_F(Diario, EventosComEstacaoEmpresaLoteESequencia) {
    mostrarEEscolherLote();
    entradas.clear();

    // No ear tag yet: the confirmation is refused, on the screen and in the journal.
    tecla(atalho::F12);
    const EntradaJournal* recusa = evento("confirmation-refused");
    ASSERT_NE(recusa, nullptr);
    EXPECT_EQ(recusa->prioridade, PrioridadeJournal::Aviso);
    EXPECT_EQ(recusa->mensagem, "confirmation refused: Informe o BRINCO para poder CONFIRMAR!");
    auto c = campos(*recusa);
    EXPECT_EQ(c["ZANTO_STATION"], "DEMO-STATION");
    EXPECT_EQ(c["ZANTO_COMPANY"], "1");
    EXPECT_EQ(c["ZANTO_LOT"], tela.RegistroAbate.numeroLoteAbate.toString());
    EXPECT_FALSE(c["ZANTO_LOT"].empty());
    EXPECT_EQ(c["ZANTO_SEQUENCE"], tela.RegistroAbate.sequenciaAbate.toString());

    // The rules' failures reach the status line and the journal alike; the error texts carry
    // a password, a token and a CPF, which the journal never gets.
    EventosEstacao::chamar(tela.eventos.aoFalharPlataforma,
                           std::string("401 {\"email\":\"a@b\",\"password\":\"s3cr3t-pw\"} "
                                       "x-access-token: tk.abc.def produtor 123.456.789-09"));
    EventosEstacao::chamar(tela.eventos.aoFalharEtiqueta, std::string("Etiqueta Couro"),
                           std::string("LPT1: no such device (CPF 12345678909)"));
    tela.relatarFalhaConexao(ConexaoPerdida("server closed the connection unexpectedly"));
    tela.diario.leitorPerdido(1, "/dev/ttyUSB0");
    Global_Library->conectar();

    struct Esperado {
        const char* evento;
        PrioridadeJournal prioridade;
        const char* inicio;
    };
    const Esperado esperados[] = {
        {"platform-failed", PrioridadeJournal::Erro, "traceability platform report failed: 401"},
        {"label-failed", PrioridadeJournal::Erro, "label \"Etiqueta Couro\" failed: LPT1:"},
        {"reconnecting", PrioridadeJournal::Aviso, "database connection lost, reconnecting: "},
        {"reader-lost", PrioridadeJournal::Erro, "reader 1 lost (/dev/ttyUSB0)"},
        {"connected", PrioridadeJournal::Info, "database connected ("},
    };
    for (const Esperado& x : esperados) {
        const EntradaJournal* e = evento(x.evento);
        ASSERT_NE(e, nullptr) << x.evento;
        EXPECT_EQ(e->prioridade, x.prioridade) << x.evento;
        EXPECT_EQ(e->mensagem.rfind(x.inicio, 0), 0u) << e->mensagem;
        EXPECT_EQ(campos(*e)["ZANTO_STATION"], "DEMO-STATION") << x.evento;
    }
    EXPECT_EQ(view.indicadores.at(Indicador::Plataforma).estado, EstadoIndicador::Falha);
    EXPECT_EQ(view.indicadores.at(Indicador::Etiquetas).estado, EstadoIndicador::Falha);

    for (const auto& e : entradas)
        for (const char* segredo : {"s3cr3t-pw", "tk.abc.def", "123.456.789-09", "12345678909"}) {
            EXPECT_EQ(e.mensagem.find(segredo), std::string::npos) << e.mensagem;
            EXPECT_EQ(linhaJournal(e).find(segredo), std::string::npos);
        }
}

}  // namespace
}  // namespace zanto::teste
