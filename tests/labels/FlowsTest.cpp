// The labels printed after a confirmed registration, over the station's and the lot's
// parameters, with printer files as the label printers.
#include <functional>
#include <string>

#include "labels/FlowsSupport.h"
#include "registration/RegistrationFixture.h"

namespace zanto::teste {
namespace {

// The notices are compared whole with what the screen receives, so quotation marks and the final
// character count.
constexpr const char* kAvisoLayoutIdentificacao =
    "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - "
    "Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta "
    "Identificação!";
// The blank at the end is part of the expected text; the SQL notice for the same field ends in an
// exclamation mark instead.
constexpr const char* kAvisoLayoutCouro =
    "É necessário informar o layout a ser impresso no programa \"Parâmetros Compra de Gado\" - "
    "Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout\" em \"Imprimir "
    "Etiqueta Rastreabilidade Couro ";
// The layout number is written into the text, so this constant fits only the case that configures
// layout 94. The identification case with layout 93 spells out its own text.
constexpr const char* kAvisoSqlIdentificacao =
    "É necessário informar o SQL para o Layout 94, informado em: \"Parâmetros Compra de Gado\" - "
    "Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout Etiqueta "
    "Identificação!";
// Fits only a case that sets the hide label to layout 93.
constexpr const char* kAvisoSqlCouro =
    "É necessário informar o SQL para o Layout 93, informado em: \"Parâmetros Compra de Gado\" - "
    "Aba \"Abate\" - \"Rastreabilidade\" - \"Ponto de Controle\" - Campo \"Layout\" em \"Imprimir "
    "Etiqueta Rastreabilidade Couro!";

// The number is the layout configured at the time: 1 for the identification label and 4 for the
// hide label, as the shared configuration sets them.
std::string avisoInativo(int layout) {
    return "O Layout (" + std::to_string(layout) +
           ") parametrizado nos Parâmetros de Compra Gado, encontrasse \"Inativo\", alterar o "
           "Layout no cadastro de Parâmetros de Compra Gado!";
}

// Base for tests that confirm a registration and then look at two printer files. Each case is
// expected to call reiniciar, then configurarEtiquetas, then make its own changes, then read the
// animal and confirm; changes made before configurarEtiquetas could be overwritten by it.
class FluxosEtiqueta : public RegistrationBase {
  protected:
    // Also makes its temporary folder the current one, so a port name without a path that was
    // opened as a file would land there and could be detected.
    PastaImpressoras impressoras;

    void SetUp() override {
        // The base goes first because the inserts below need its database, including layout 1,
        // whose SQL layout 93 copies. That copy means 93 can only be turned down for being
        // inactive, and 94 only for its blank SQL; both lead to the missing-SQL notice.
        RegistrationBase::SetUp();
        // Layout 93 has SQL but is inactive in its table; layout 94 is active without SQL.
        banco.admin(R"(
            INSERT INTO zanto_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql)
            SELECT 93, 'INATIVO', 0, 0, sql FROM zanto_ven.layout_exp WHERE id_layout_exp = 1;
            INSERT INTO zanto_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql)
            VALUES (94, 'SEM SQL', 1, 0, '  '))");
    }

    // Both labels switched on, on printer files that start empty.
    void configurarEtiquetas() {
        // The qualified name is required: this method hides the free function of the same name.
        zanto::teste::configurarEtiquetas(regras.Parametros, impressoras);
        // The hide label needs the lot's switch as well as the station's. Either one being off
        // suppresses it without a notice or a failure.
        regras.RegistroAbate.ImprimirEtiquetaCouro = 1;
        // The printer files outlive a case, so without removing them an earlier label could pass
        // for a new one.
        impressoras.apagar("identificacao.prn");
        impressoras.apagar("couro.prn");
    }
};

// The status line hears of each label that reached its printer and of each that failed.
TEST_F(FluxosEtiqueta, LinhaDeEstadoOuveCadaEtiqueta) {
    std::vector<std::string> ouvidos;
    // Both handlers are set once, before the loop, so the test relies on reiniciar leaving them in
    // place.
    regras.eventos.aoImprimirEtiqueta = [&](const std::string& e) {
        ouvidos.push_back(e + " impressa");
    };
    regras.eventos.aoFalharEtiqueta = [&](const std::string& e, const std::string& erro) {
        ouvidos.push_back(e + " falhou");
        EXPECT_FALSE(erro.empty());
    };
    const std::function<void(TParametros&)> casos[] = {
        [](TParametros&) {},
        [this](TParametros& p) { p.portaImpressoraCouro = impressoras.caminho("sem-pasta/c.prn"); },
    };
    // Paired with casos by index. In the second entry only the hide label's port is broken, so the
    // identification label must still be announced as printed, and first.
    const std::vector<std::string> esperados[] = {
        {"Etiqueta Identificação impressa", "Etiqueta Couro impressa"},
        {"Etiqueta Identificação impressa", "Etiqueta Couro falhou"},
    };
    for (int i = 0; i < 2; ++i) {
        reiniciar();
        configurarEtiquetas();
        casos[i](regras.Parametros);
        lerDia(10007);
        // Only what is heard during the confirmation counts.
        ouvidos.clear();
        regras.Confirmar();
        EXPECT_EQ(ouvidos, esperados[i]);
        // The next case registers the same animal again.
        banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                    regras.RegistroAbate.idRegistroAbate.toString());
    }
}

// Each case starts from a station that prints both labels and changes one thing about it. The two
// labels fail differently: an identification failure undoes the registration and keeps the hide
// label from printing, while a hide-label failure leaves both the registration and the
// identification label in place.
TEST_F(FluxosEtiqueta, EtiquetasAposORegistroConformeOsParametros) {
    struct Caso {
        const char* nome;
        // Runs after the standard configuration and before the animal is read, so it can override
        // the station's parameters and the lot's switch.
        std::function<void(TParametros&, TRegistroAbate&)> preparar;
        const char* identificacao;  // text expected on the identification printer, "" none
        const char* couro;          // text expected on the hide-label printer, "" none
        std::string aviso;          // the notice shown, "" none
        bool mantido;               // the registration stays
        std::string falha;          // the failure's reason on the technical line, "" none
    };
    // The animal's number, looked up in the database, so that the label can be matched to this
    // animal and not just to its layout.
    const std::string brinco = texto("SELECT numero_dia FROM zanto_pec.dia WHERE id_dia = 10007");
    const auto nada = [](TParametros&, TRegistroAbate&) {};
    const Caso casos[] = {
        {"campos e ZPL", nada, "BRINCO:", "^XA", "", true},
        {"sem etiqueta no ponto",
         [](TParametros& p, TRegistroAbate&) { p.metodoIdentificaAnimalAbate = Value("C"); }, "",
         "^XA", "", true},
        {"couro desligado na estação",
         [](TParametros& p, TRegistroAbate&) { p.imprimir_etiqueta_couro_p1 = Value(0); },
         "BRINCO:", "", "", true},
        {"couro sem parâmetro",
         [](TParametros& p, TRegistroAbate&) { p.imprimir_etiqueta_couro_p1 = Value(); },
         "BRINCO:", "", "", true},
        {"couro desligado no lote",
         [](TParametros&, TRegistroAbate& r) { r.ImprimirEtiquetaCouro = 0; }, "BRINCO:", "", "",
         true},
        {"identificação sem layout",
         [](TParametros& p, TRegistroAbate&) { p.idLayoutEtqIdentificaAbate = Value(); }, "", "",
         kAvisoLayoutIdentificacao, false, "Operation aborted"},
        {"identificação inativa",
         [](TParametros& p, TRegistroAbate&) { p.layout_etiqueta_ativo = Value(0); }, "", "",
         avisoInativo(1), false, "Operation aborted"},
        {"identificação sem SQL",
         [](TParametros& p, TRegistroAbate&) { p.idLayoutEtqIdentificaAbate = Value(94); }, "", "",
         kAvisoSqlIdentificacao, false, "Operation aborted"},
        {"identificação com layout inativo na tabela",
         [](TParametros& p, TRegistroAbate&) { p.idLayoutEtqIdentificaAbate = Value(93); }, "", "",
         "É necessário informar o SQL para o Layout 93, informado em: "
         "\"Parâmetros Compra de Gado\" - Aba \"Abate\" - \"Rastreabilidade\" - "
         "\"Ponto de Controle\" - Campo \"Layout Etiqueta Identificação!",
         false, "Operation aborted"},
        {"identificação em ZPL, couro em campos",
         [](TParametros& p, TRegistroAbate&) {
             p.idLayoutEtqIdentificaAbate = Value(2);
             // The flag chooses the print path and has to change together with the layout id: here
             // the identification label goes through the template path with layout 2 and the hide
             // label through the field-list path with layout 3.
             p.novo_layout = Value(1);
             p.layout_etiqueta_couro = Value(3);
             p.novo_layout_etiqueta_couro = Value(0);
         },
         "^XA", "COURO - ", "", true},
        {"couro sem layout",
         [](TParametros& p, TRegistroAbate&) { p.layout_etiqueta_couro = Value(); }, "BRINCO:", "",
         kAvisoLayoutCouro, true, "Operation aborted"},
        {"couro inativo",
         [](TParametros& p, TRegistroAbate&) { p.layout_etiqueta_couro_ativo = Value(0); },
         "BRINCO:", "", avisoInativo(4), true, "Operation aborted"},
        {"couro sem SQL",
         [](TParametros& p, TRegistroAbate&) { p.layout_etiqueta_couro = Value(93); },
         "BRINCO:", "", kAvisoSqlCouro, true, "Operation aborted"},
        {"impressora de identificação inacessível",
         [this](TParametros& p, TRegistroAbate&) {
             // The missing folder makes the open fail. The field-list path reports this with the
             // system's own reason, whereas the template path has its own Portuguese text for the
             // same situation.
             p.portaImpressora = impressoras.caminho("sem-pasta/identificacao.prn");
         },
         "", "", "", false,
         "open " + impressoras.caminho("sem-pasta/identificacao.prn") +
             ": No such file or directory"},
        {"impressora do couro inacessível",
         [this](TParametros& p, TRegistroAbate&) {
             p.portaImpressoraCouro = impressoras.caminho("sem-pasta/couro.prn");
         },
         "BRINCO:", "", "", true,
         "Problemas ao abrir a porta " + impressoras.caminho("sem-pasta/couro.prn") +
             " da impressora !"},
        {"couro em porta que não é impressora",
         [](TParametros& p, TRegistroAbate&) { p.portaImpressoraCouro = "ZEBRA"; }, "BRINCO:", "",
         "", true, "Problemas ao abrir conexão com a porta ZEBRA da impressora !"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        configurarEtiquetas();
        caso.preparar(regras.Parametros, regras.RegistroAbate);
        lerDia(10007);
        // A disqualified sex writes a history row with the registration.
        regras.RegistroAbate.anomalias.sexo.validar = true;
        // Gives the registration a dependent row, so the case can tell whether an undone
        // registration takes its history along: one row when it is kept, none when it is not.
        regras.RegistroAbate.anomalias.sexo.desclassificado = true;
        // Counted just before confirming, so the difference afterwards is due to this confirmation
        // alone.
        const long long antes = contar("SELECT count(*) FROM zanto_pec.registro_abate");
        regras.Confirmar();
        // Kept for the history count and for removing the registration at the end of the case.
        const Value id = regras.RegistroAbate.idRegistroAbate;

        const std::string identificacao = impressoras.conteudo("identificacao.prn");
        const std::string couro = impressoras.conteudo("couro.prn");
        // The first check shows which print path was taken, "BRINCO:" for the field list or "^XA"
        // for the template; the second shows that the label belongs to this animal.
        if (*caso.identificacao) {
            EXPECT_NE(identificacao.find(caso.identificacao), std::string::npos) << identificacao;
            EXPECT_NE(identificacao.find(brinco), std::string::npos) << identificacao;
        } else {
            // A file that was never created also reads as empty, so this holds whether or not the
            // port was opened.
            EXPECT_EQ(identificacao, "");
        }
        if (*caso.couro)
            EXPECT_NE(couro.find(caso.couro), std::string::npos) << couro;
        else
            EXPECT_EQ(couro, "");

        if (caso.aviso.empty()) {
            EXPECT_TRUE(view.notificacoes.empty());
        } else {
            // Stops the test here if the count is wrong, because the next lines index the first
            // notice. The cases with a notice all give "Operation aborted" as their reason, since
            // the notice has already explained the problem; printer errors show no notice and put
            // their own text on the technical line.
            ASSERT_EQ(view.notificacoes.size(), 1u);
            EXPECT_EQ(view.notificacoes[0].texto, caso.aviso);
            EXPECT_EQ(view.notificacoes[0].tamanho, 15);
            EXPECT_FALSE(view.notificacoes[0].som);
        }
        const long long depois = contar("SELECT count(*) FROM zanto_pec.registro_abate");
        const long long historico =
            contar("SELECT count(*) FROM zanto_pec.historico_anomalia WHERE id_registro_abate = " +
                   id.toString());
        if (caso.mantido) {
            // Registered, and the screen moves on to the next animal also when the hide label
            // failed.
            EXPECT_EQ(depois, antes + 1);
            EXPECT_EQ(historico, 1);
            // A single shortcut request marks the move to the next animal; after an undone
            // registration there must be none.
            EXPECT_EQ(regras.atalhos, std::vector<int>{1});
        } else {
            // The identification label failed: registration and history are gone, the animal
            // stays on screen with the failure.
            EXPECT_EQ(depois, antes);
            EXPECT_EQ(historico, 0);
            EXPECT_TRUE(regras.atalhos.empty());
        }
        if (caso.falha.empty()) {
            EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
        } else {
            // The main line is the same for both labels and says nothing about whether the
            // registration was kept; that shows only in the row counts and the shortcuts.
            EXPECT_EQ(view.linhaMensagem.texto,
                      "Atenção! Falha na Impressão da Etiqueta! Sequência: 7");
            EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
            if (caso.mantido) {
                // The failure's own lines: the confirmation adds nothing of its own.
                EXPECT_EQ(view.linhaTecnica.texto, "Mensagem Técnica: " + caso.falha);
                EXPECT_EQ(view.linhaTecnica.cor, Cor::Vermelho);
                EXPECT_EQ(view.linhaTecnica.tamanho, 9);
            } else {
                // The confirmation repeats the reason on its own technical line.
                EXPECT_EQ(view.linhaTecnica.texto, "Mensagem Técnica: " + caso.falha);
            }
        }
        // The next case registers the same animal again.
        if (!id.isNull())
            banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                        id.toString());
    }
    // A port name that leads nowhere never became a file in the current folder.
    EXPECT_FALSE(impressoras.existe("ZEBRA"));
}

}  // namespace
}  // namespace zanto::teste
