// A hide label that fails after the registration was committed, on the checkpoint controller:
// the registration stays, the operator sees the failure, and the animal cannot be confirmed twice.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "checkpoint/DialogueFixture.h"
#include "data/GlobalLibrary.h"
#include "labels/FlowsSupport.h"
#include "system/InstallationSettings.h"
#include "system/Query.h"

namespace zanto::teste {
namespace {

class EtiquetaCouroFalha : public Dialogo {
  protected:
    void TearDown() override {
        if (leitor_ >= 0) close(leitor_);
        Dialogo::TearDown();
        recarregarConfiguracaoInstalacao();
    }

    // LPT1, the hide label's port of company 1, is a printer that stopped taking data: a FIFO
    // whose reader reads nothing and whose pipe is full.
    std::string impressoraParada() {
        const std::string fifo = impressoras.caminho("lpt1");
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        leitor_ = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        const int cheio = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        const std::string bloco(4096, 'x');
        while (write(cheio, bloco.data(), bloco.size()) > 0) {
        }
        close(cheio);
        portas.definir("LPT1=" + fifo);
        recarregarConfiguracaoInstalacao();
        return fifo;
    }

    long long registros() const {
        Query q(conexaoPrincipal(),
                "SELECT count(*) FROM zanto_pec.registro_abate WHERE numero_brinco = :brinco");
        q.bind("brinco", Value(kBrinco7));
        return q.abrir().valor(0).toInt64();
    }

    PastaImpressoras impressoras;
    VariavelAmbiente portas{"ZANTO_PRINTER_PORTS", std::nullopt};
    int leitor_ = -1;
};

TEST_F(EtiquetaCouroFalha, RegistroFicaFalhaApareceTelaSegue) {
    const std::string fifo = impressoraParada();
    // Lot 2401 prints hide labels; badge, gender and stamp as company 1 asks.
    ASSERT_NO_FATAL_FAILURE(prepararAnimal());

    ler("900000");
    EXPECT_EQ(registros(), 1);
    EXPECT_EQ(mensagem(), "Atenção! Falha na Impressão da Etiqueta! Sequência: 7");
    EXPECT_EQ(corMensagem(), Cor::Vermelho);
    EXPECT_EQ(view.linhaTecnica.texto,
              "Mensagem Técnica: write " + fifo + ": the printer took no data for 5 s");
    EXPECT_EQ(view.linhaTecnica.cor, Cor::Vermelho);
    EXPECT_EQ(view.linhaTecnica.tamanho, 9);
    // Ready for the next animal: the confirmed one is no longer on screen.
    EXPECT_EQ(view.texto(Campo::Brinco), "?");
    EXPECT_EQ(atalhoAtual(), atalho::F2);

    // Confirming again registers nothing.
    ler("900000");
    EXPECT_EQ(mensagem(), "Informe o BRINCO para poder CONFIRMAR!");
    EXPECT_EQ(registros(), 1);
}

}  // namespace
}  // namespace zanto::teste
