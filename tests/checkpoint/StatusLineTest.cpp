// The status line under the screen: what each event shows, and the screen's controller telling
// it what happens to the database connection.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "checkpoint/CheckpointFixture.h"
#include "checkpoint/LinhaEstado.h"
#include "data/GlobalLibrary.h"
#include "data/Helpers.h"
#include "system/DatabaseError.h"
#include "system/Query.h"
#include "support/MemoryView.h"

namespace zanto::teste {
namespace {

// A fixed clock given to LinhaEstado, so a text that carries a time can be compared literally:
// midnight plus 14 h, 2 min and 7 s is shown as 14:02:07. Changing it means changing the expected
// texts in kCasos.
DateTime as1402() {
    using namespace std::chrono;
    return DateTime(local_days(year{2026} / 12 / 15) + hours(14) + minutes(2) + seconds(7));
}

// One row of the table: the events to send after the start, the one indicator to look at, and the
// state, text and tip it must then show. What the events do to the other indicators is not
// compared.
struct CasoLinha {
    const char* descricao;
    // Runs after iniciar; an empty lambda leaves the line as the start made it, which is how the
    // starting texts are checked.
    std::function<void(LinhaEstado&)> eventos;
    Indicador indicador;
    EstadoIndicador estado;
    const char* texto;
    const char* dica;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoLinha. A failing row is then reported by its description instead of a dump of its bytes.
void PrintTo(const CasoLinha& caso, std::ostream* saida) {
    *saida << caso.descricao;
}

// Holds no state: the test body builds its own view and line, so no row sees the events of
// another.
class LinhaDeEstado : public ::testing::TestWithParam<CasoLinha> {};

TEST_P(LinhaDeEstado, MostraOUltimoEvento) {
    const CasoLinha& caso = GetParam();
    MemoryView view;
    LinhaEstado linha(view, as1402);
    // Must come before the events: it gives each row the same starting point, and the address
    // passed here is the one the first row expects inside "Banco: conectado (...)".
    linha.iniciar(true, "/run/pg:5432");
    caso.eventos(linha);
    const auto& mostrado = view.indicadores.at(caso.indicador);
    EXPECT_EQ(mostrado.estado, caso.estado);
    EXPECT_EQ(mostrado.texto, caso.texto);
    EXPECT_EQ(mostrado.dica, caso.dica);
}

// The strings are literals, so the pointers stay valid when ValuesIn copies the rows. Texts with a
// time rely on as1402.
const CasoLinha kCasos[] = {
    {"database at start", [](LinhaEstado&) {}, Indicador::Banco, EstadoIndicador::Ok,
     "Banco: conectado (/run/pg:5432)", ""},
    {"database lost", [](LinhaEstado& l) { l.bancoPerdido("server closed the connection"); },
     Indicador::Banco, EstadoIndicador::Alerta, "Banco: reconectando",
     "server closed the connection"},
    {"reconnection failed", [](LinhaEstado& l) { l.bancoSemConexao("refused"); }, Indicador::Banco,
     EstadoIndicador::Falha, "Banco: sem banco de dados (14:02:07)", "refused"},
    // The failed reconnection's error reaches the screen as a loss: the line keeps saying that
    // the station has no database until a connection succeeds.
    {"loss reported after the failed reconnection",
     [](LinhaEstado& l) {
         l.bancoSemConexao("refused");
         // If this loss replaced the failure, the row would end in Alerta with "Banco:
         // reconectando", as "database lost" does.
         l.bancoPerdido("refused");
     },
     Indicador::Banco, EstadoIndicador::Falha, "Banco: sem banco de dados (14:02:07)", "refused"},
    {"reconnected",
     [](LinhaEstado& l) {
         l.bancoSemConexao("refused");
         // A success clears both parts of the failure: the text names the new address and the tip
         // "refused" is gone.
         l.bancoConectado("db2:5432");
     },
     Indicador::Banco, EstadoIndicador::Ok, "Banco: conectado (db2:5432)", ""},
    {"reader 1 unused at start", [](LinhaEstado&) {}, Indicador::Leitor1,
     EstadoIndicador::Desligado, "Leitor 1: não usado", ""},
    {"reader 1 open", [](LinhaEstado& l) { l.leitorAberto(1, "COM1"); }, Indicador::Leitor1,
     EstadoIndicador::Ok, "Leitor 1: aberto (COM1)", ""},
    {"reader 2 did not open", [](LinhaEstado& l) { l.leitorIndisponivel(2, "COM2"); },
     Indicador::Leitor2, EstadoIndicador::Falha, "Leitor 2: indisponível (COM2)", ""},
    {"reader 2 lost",
     [](LinhaEstado& l) {
         l.leitorAberto(2, "/dev/ttyUSB1");
         // The loss has to replace the Ok left by the opening, and it adds the time after the port
         // name.
         l.leitorPerdido(2, "/dev/ttyUSB1");
     },
     Indicador::Leitor2, EstadoIndicador::Falha, "Leitor 2: perdido (/dev/ttyUSB1, 14:02:07)", ""},
    {"reader 1 open again after a loss",
     [](LinhaEstado& l) {
         l.leitorPerdido(1, "COM1");
         // The reverse order of the row above: opening removes the loss and its time from the
         // text.
         l.leitorAberto(1, "COM1");
     },
     Indicador::Leitor1, EstadoIndicador::Ok, "Leitor 1: aberto (COM1)", ""},
    {"no label yet", [](LinhaEstado&) {}, Indicador::Etiquetas, EstadoIndicador::Desligado,
     "Etiquetas: nenhuma impressa", ""},
    {"label printed", [](LinhaEstado& l) { l.etiquetaImpressa("Etiqueta Couro"); },
     Indicador::Etiquetas, EstadoIndicador::Ok, "Etiquetas: Etiqueta Couro impressa às 14:02:07",
     ""},
    {"label failed after one printed",
     [](LinhaEstado& l) {
         l.etiquetaImpressa("Etiqueta Couro");
         // The last label wins: its name and time replace those of the printed one, while the
         // reason goes to the tip and not to the text.
         l.etiquetaFalhou("Etiqueta Identificação", "no default printer is set up");
     },
     Indicador::Etiquetas, EstadoIndicador::Falha,
     "Etiquetas: Etiqueta Identificação falhou às 14:02:07", "no default printer is set up"},
    {"platform not configured", [](LinhaEstado&) {}, Indicador::Plataforma,
     EstadoIndicador::Desligado, "Plataforma: não configurada", ""},
    {"platform configured, nothing sent", [](LinhaEstado& l) { l.plataformaConfigurada(); },
     Indicador::Plataforma, EstadoIndicador::Desligado, "Plataforma: nenhum envio", ""},
    {"platform delivered", [](LinhaEstado& l) { l.plataformaEntregue(143); }, Indicador::Plataforma,
     EstadoIndicador::Ok, "Plataforma: entregue em 143 ms às 14:02:07", ""},
    {"platform failed",
     [](LinhaEstado& l) {
         l.plataformaEntregue(143);
         // Nothing of the 143 ms delivery may remain in the text once a later sending fails.
         l.plataformaFalhou("Socket Error - Servidor não Localizado");
     },
     Indicador::Plataforma, EstadoIndicador::Falha, "Plataforma: falhou às 14:02:07",
     "Socket Error - Servidor não Localizado"},
    {"platform refused the report", [](LinhaEstado& l) { l.plataformaRecusou("Lote encerrado"); },
     Indicador::Plataforma, EstadoIndicador::Alerta, "Plataforma: recusado às 14:02:07: Lote encerrado",
     "Lote encerrado"},
    {"platform not sent",
     [](LinhaEstado& l) { l.plataformaNaoEnviada("Recurso não cadastrado"); },
     Indicador::Plataforma, EstadoIndicador::Alerta, "Plataforma: não enviado às 14:02:07",
     "Recurso não cadastrado"},
    {"platform delivered, registration undone",
     [](LinhaEstado& l) { l.plataformaDesfeita("could not serialize access"); },
     Indicador::Plataforma, EstadoIndicador::Falha,
     "Plataforma: entregue, mas o registro foi desfeito (14:02:07)", "could not serialize access"},
};

// No name generator is given, so the tests are numbered by row from 0; a row inserted in the
// middle shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Eventos, LinhaDeEstado, ::testing::ValuesIn(kCasos));

// The controller on the demo station: the line starts from what the screen finds at its show,
// and follows the database connection through a failed and a successful reconnection.
TEST_F(Checkpoint, LinhaDeEstadoAcompanhaAConexao) {
    tela.FormShow();
    // The underscore keeps this apart from the fixture's banco, the test database used below.
    const auto& banco_ = view.indicadores.at(Indicador::Banco);
    EXPECT_EQ(banco_.estado, EstadoIndicador::Ok);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // address after the parenthesis depends on the environment and is left out of the comparison.
    EXPECT_EQ(banco_.texto.rfind("Banco: conectado (", 0), 0u) << banco_.texto;
    EXPECT_EQ(view.indicadores.at(Indicador::Plataforma).texto, "Plataforma: não configurada");
    EXPECT_EQ(view.indicadores.at(Indicador::Etiquetas).estado, EstadoIndicador::Desligado);

    const auto& a = AmbienteTeste::atual();
    Connection admin;
    // A separate session on the database "postgres": it stays usable while the test database
    // refuses connections, is not among the sessions ended below, and is needed to let connections
    // in again.
    admin.open({a.host, a.porta, "postgres", "postgres", a.senhaAdmin});
    // Has to precede the termination. The setting stops new connections but leaves open ones
    // alone; in the other order a client could reconnect in between.
    admin.executarDireto("ALTER DATABASE " + banco.nome() + " ALLOW_CONNECTIONS false");
    const std::string sessoes = " FROM pg_stat_activity WHERE datname = '" + banco.nome() + "'";
    admin.executarDireto("SELECT pg_terminate_backend(pid)" + sessoes);
    // pg_terminate_backend only signals the sessions, which leave pg_stat_activity a little later.
    // The loop polls for at most 200 × 10 ms, about 2 seconds of pauses, and goes on as soon as
    // the count is 0.
    for (int i = 0; i < 200; ++i) {
        if (Query(admin, "SELECT COUNT(*) AS N" + sessoes).abrir().campo("N") == Value(0)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The first action finds the connection gone (the screen shows "reconectando"); the next
    // one tries to connect again and fails.
    for (int acao = 0; acao < 2; ++acao)
        EXPECT_THROW(tela.filaLeituras.executar([&] { tela.FormKeyDown(Tecla{atalho::F3}); }),
                     ConexaoPerdida);
    // Looked up after both actions: the first alone would leave the indicator in Alerta, and the
    // failed attempt of the second turns it to Falha.
    EXPECT_EQ(view.indicadores.at(Indicador::Banco).estado, EstadoIndicador::Falha);
    EXPECT_EQ(view.indicadores.at(Indicador::Banco).texto.rfind("Banco: sem banco de dados", 0),
              0u);

    admin.executarDireto("ALTER DATABASE " + banco.nome() + " ALLOW_CONNECTIONS true");
    // Past the pause after a failed reconnection, the next statement connects again.
    const auto depoisDaPausa = std::chrono::steady_clock::now() + Global_Library->pausaReconexao;
    // Moves the library's clock forward instead of sleeping: it now stands still at the end of the
    // pause. The instant is captured by value, so it outlives this scope.
    Global_Library->relogio = [depoisDaPausa] { return depoisDaPausa; };
    // This call supplies the statement that triggers the reconnection, and its result shows that
    // the new session answers queries.
    EXPECT_EQ(EmpresaSessao(), 1);
    EXPECT_EQ(view.indicadores.at(Indicador::Banco).estado, EstadoIndicador::Ok);
    EXPECT_EQ(view.indicadores.at(Indicador::Banco).texto.rfind("Banco: conectado (", 0), 0u);
}

}  // namespace
}  // namespace zanto::teste
