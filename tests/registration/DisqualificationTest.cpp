// The disqualification state: reasons valid at the destination, the two regimes, tolerance and
// chronology boundaries, pre-slaughter reasons, the manual list and the field colours.
#include "registration/RegistrationFixture.h"

namespace zanto::teste {
namespace {

class RegistrationDesclassificacao : public RegistrationBase {};

TEST_F(RegistrationDesclassificacao, MotivosValidosPorDestino) {
    struct Caso {
        int lote;
        const char* forma;
        bool dia, sexo, receb, idade, raca, cronologia;
    } casos[] = {
        {1, "DIA", true, true, true, true, true, true},        // UE: every automatic reason
        {3, "GTA", false, true, true, true, false, true},      // CN: no B#D.I.A., no R#D.I.A.
        {4, "GTA", false, false, false, false, false, false},  // MI: sanitary reasons only
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        selecionarLote(c.lote);
        const auto& a = regras.RegistroAbate.anomalias;
        EXPECT_EQ(a.formaClassificacao, c.forma);
        EXPECT_EQ(a.DIA.validar, c.dia);
        EXPECT_EQ(a.sexo.validar, c.sexo);
        EXPECT_EQ(a.sexoRecebimento.validar, c.receb);
        EXPECT_EQ(a.idade.validar, c.idade);
        EXPECT_EQ(a.raca.validar, c.raca);
        EXPECT_EQ(a.cronologia.validar, c.cronologia);
        EXPECT_TRUE(a.validarPreAbate);
    }
    regras.operacaoTela.selecionouLoteAbate = false;
    regras.desclassificacao.ValidarMotivosDestino();
    EXPECT_FALSE(regras.RegistroAbate.anomalias.sexo.validar);
    // Without a lot the classification form stays the last lot's ("DIA" for lot 1).
    selecionarLote(1);
    regras.operacaoTela.selecionouLoteAbate = false;
    regras.desclassificacao.ValidarMotivosDestino();
    EXPECT_EQ(regras.RegistroAbate.anomalias.formaClassificacao, "DIA");
    EXPECT_FALSE(regras.RegistroAbate.anomalias.DIA.validar);

    selecionarLote(1);
    EXPECT_EQ(regras.desclassificacao.DesclassificaNoDestino("HEMATOMA"), Value(0));
    EXPECT_EQ(regras.desclassificacao.DesclassificaNoDestino("CISTICERC"), Value(1));  // ATIVO null is active
    EXPECT_EQ(regras.desclassificacao.DesclassificaNoDestino("ABSCESSO"), Value(1));
    banco.admin("UPDATE zanto_pec.motivo_desclassificacao SET ativo = 0 WHERE sigla = 'ABSCESSO'");
    EXPECT_TRUE(regras.desclassificacao.DesclassificaNoDestino("ABSCESSO").isNull());
    EXPECT_TRUE(regras.desclassificacao.DesclassificaNoDestino("NAO-EXISTE").isNull());
}

// Regime 2 compares with the DIA; any other regime flips the mark on each evaluation.
TEST_F(RegistrationDesclassificacao, RegimeAutomaticoComparaOutroRegimeAlterna) {
    lerDia(10021);  // female, 18 months (band 2), NELORE
    auto& a = regras.RegistroAbate.anomalias;
    view.definirTexto(Campo::Sexo, "M");
    regras.desclassificacao.ClassificarSexo();
    EXPECT_TRUE(a.sexo.desclassificado);
    EXPECT_EQ(view.cores[Area::Sexo], Cor::Vermelho);
    regras.desclassificacao.ClassificarSexo();  // same input, same answer
    EXPECT_TRUE(a.sexo.desclassificado);
    view.definirTexto(Campo::Sexo, "F");
    regras.desclassificacao.ClassificarSexo();
    EXPECT_FALSE(a.sexo.desclassificado);
    EXPECT_EQ(view.cores[Area::Sexo], Cor::Azul);
    // A DIA without sex never disqualifies the sex.
    regras.RegistroAbate.DIA.sexo.value = Value();
    view.definirTexto(Campo::Sexo, "M");
    regras.desclassificacao.ClassificarSexo();
    EXPECT_FALSE(a.sexo.desclassificado);

    view.definirItens(Lista::Raca, {{Value(1), Value(2)}, {"NELORE", "ANGUS"}});
    view.selecionarItem(Lista::Raca, 1);
    regras.desclassificacao.ClassificarRaca();
    EXPECT_TRUE(a.raca.desclassificado);
    EXPECT_EQ(regras.RegistroAbate.idLinhaAbate, Value(2));  // ANGUS's line

    regras.Parametros.modoDesclassificacaoRastreab = Value(1);
    const bool antes = a.idade.desclassificado;
    regras.desclassificacao.ClassificarIdade();
    EXPECT_NE(a.idade.desclassificado, antes);
    regras.desclassificacao.ClassificarIdade();
    EXPECT_EQ(a.idade.desclassificado, antes);
    view.selecionarItem(Lista::Raca, 0);
    regras.desclassificacao.ClassificarRaca();
    EXPECT_FALSE(a.raca.desclassificado);  // flipped, although NELORE is the DIA's breed
    regras.desclassificacao.ClassificarSexo();
    regras.desclassificacao.ClassificarSexo();
    regras.desclassificacao.ClassificarSexo();
    EXPECT_TRUE(a.sexo.desclassificado);  // three flips from false
}

TEST_F(RegistrationDesclassificacao, ToleranciaDeIdadeNosLimites) {
    struct Caso {
        int utiliza, tolerancia, meses;
        const char* codigo;  // typed band
        bool diaComFaixa, desclassificado;
    } casos[] = {
        {1, 0, 24, "2", true, false},  // band 13..24: the last month is inside
        {1, 0, 25, "2", true, true},   {1, 0, 13, "2", true, false},  {1, 0, 12, "2", true, true},
        {1, 2, 11, "2", true, false},  // tolerance 2 accepts 11..26
        {1, 2, 10, "2", true, true},   {1, 2, 26, "2", true, false},  {1, 2, 27, "2", true, true},
        {1, 2, 40, "2", false, false},  // no DIA band: never disqualified
        {0, 2, 20, "3", true, true},    // exact band comparison
        {0, 2, 20, "2", true, false},  {0, 2, 20, "3", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.meses) + " meses, faixa " + c.codigo);
        reiniciar();
        lerDia(10007);  // band 2
        regras.Parametros.utiliza_tolerancia_descl_idade = Value(c.utiliza);
        regras.Parametros.tolerancia_mes = Value(c.tolerancia);
        regras.RegistroAbate.idade.meses = Value(c.meses);
        if (!c.diaComFaixa) regras.RegistroAbate.DIA.idade.idFaixa = Value();
        view.definirTexto(Campo::Idade, c.codigo);
        regras.desclassificacao.ClassificarIdade();
        EXPECT_EQ(regras.RegistroAbate.anomalias.idade.desclassificado, c.desclassificado);
    }
}

TEST_F(RegistrationDesclassificacao, CronologiaNoLimite) {
    struct Caso {
        const char* codigo;
        int maximo;
        const char* ponto;
        bool desclassificado;
    } casos[] = {
        {"3", 30, "CAL", false},  // band from 25 months
        {"4", 30, "CAL", true},   // band from 37 months
        {"3", 25, "CAL", true},   // equal counts
        {"4", 30, "CUR", false},  // applied at another checkpoint
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + "/" + std::to_string(c.maximo) + "/" + c.ponto);
        reiniciar();
        lerDia(10007);
        regras.Parametros.ponto_desclass_cronologia = Value(c.ponto);
        regras.RegistroAbate.destino.mesMaximoCronologia = Value(c.maximo);
        view.definirTexto(Campo::Idade, c.codigo);
        regras.desclassificacao.ClassificarIdade();
        const auto& cronologia = regras.RegistroAbate.anomalias.cronologia;
        EXPECT_EQ(cronologia.desclassificado, c.desclassificado);
        EXPECT_EQ(cronologia.siglaMotivo, c.desclassificado ? "CRONOL" : "");
        if (c.desclassificado) {
            EXPECT_EQ(view.cores[Area::Idade], Cor::Vermelho);
        }
    }
}

// Where the destination has no DIA reason the sex is checked against the GTA counts, and an
// animal without DIA also against the reception counts.
TEST_F(RegistrationDesclassificacao, SexoPelaGtaEPeloRecebimento) {
    selecionarLote(5);  // GTA of 35 males, no females
    auto& r = regras.RegistroAbate;
    r.destino.siglaDestinoAbate = Value("CN");
    regras.desclassificacao.ValidarMotivosDestino();
    ASSERT_EQ(r.anomalias.formaClassificacao, "GTA");
    r.qtdeMachoRecebimento = Value(35);
    r.qtdeFemeaRecebimento = Value(0);
    lerSemDia("NR");
    view.definirTexto(Campo::Sexo, "F");
    regras.desclassificacao.ClassificarSexo();
    EXPECT_TRUE(r.anomalias.sexo.desclassificado);
    EXPECT_TRUE(r.anomalias.sexoRecebimento.desclassificado);
    view.definirTexto(Campo::Sexo, "M");
    regras.desclassificacao.ClassificarSexo();
    EXPECT_FALSE(r.anomalias.sexo.desclassificado);
    EXPECT_FALSE(r.anomalias.sexoRecebimento.desclassificado);
    // With a DIA the reception flag is left alone.
    r.anomalias.sexoRecebimento.desclassificado = true;
    r.DIA.idDIA = Value(50001);
    regras.desclassificacao.ClassificarSexo();
    EXPECT_TRUE(r.anomalias.sexoRecebimento.desclassificado);
    EXPECT_EQ(view.cores[Area::Sexo], Cor::Vermelho);
}

TEST_F(RegistrationDesclassificacao, AnomaliasPreAbate) {
    lerDia(10025);
    EXPECT_TRUE(regras.desclassificacao.CarregarAnomaliasPreAbate());
    const auto& a = regras.RegistroAbate.anomalias;
    EXPECT_TRUE(a.desclassificadoPreAbate);
    EXPECT_EQ(view.linhaMensagem.texto,
              "D.I.A. COM PRAZO VENCIDO, PROPRIEDADE BLOQUEADA NO SISBOV");
    EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
    ASSERT_EQ(a.preAbate.size(), 2u);
    EXPECT_EQ(a.preAbate[0].siglaMotivo, "DIA-VENC");
    EXPECT_EQ(a.preAbate[1].resultadoClassificacao, "NE");

    // Lot 5's irregular GTA: its reception item sits in two pens, so the reason comes twice
    // before duplicates go; the extra entry stays empty.
    reiniciar();
    selecionarLote(5);
    regras.RegistroAbate.destino.siglaDestinoAbate = Value("UE");
    lerDia(50001);
    EXPECT_TRUE(regras.desclassificacao.CarregarAnomaliasPreAbate());
    ASSERT_EQ(regras.RegistroAbate.anomalias.preAbate.size(), 2u);
    EXPECT_EQ(regras.RegistroAbate.anomalias.preAbate[0].siglaMotivo, "GTA-IRREG");
    EXPECT_EQ(regras.RegistroAbate.anomalias.preAbate[1].siglaMotivo, "");

    // At CN the GTA reason does not disqualify.
    reiniciar();
    selecionarLote(5);
    regras.RegistroAbate.destino.siglaDestinoAbate = Value("CN");
    lerDia(50001);
    view.mensagem("antes", Cor::Branco);
    EXPECT_FALSE(regras.desclassificacao.CarregarAnomaliasPreAbate());
    EXPECT_FALSE(regras.RegistroAbate.anomalias.desclassificadoPreAbate);
    EXPECT_EQ(view.linhaMensagem.texto, "antes");
}

TEST_F(RegistrationDesclassificacao, ListaDeMotivosManuais) {
    auto& a = regras.RegistroAbate.anomalias;
    a.desclassificadoCanaleta = true;
    regras.motivosManuais.RecarregarMotivosManuais();  // F8
    EXPECT_FALSE(a.desclassificadoCanaleta);
    const std::vector<std::string> todos = {"ABSCESSO",  "CAQUEXIA", "CISTICERC",
                                            "CONTUSAO",  "FRATURA",  "HEMATOMA",
                                            "LESAO-VAC", "OUTROS",   "TUBERC"};
    EXPECT_EQ(view.motivos(), todos);
    EXPECT_EQ(view.motivosMarcados(), std::vector<bool>(9, false));

    // More than eight entries: the scanned reason replaces them.
    regras.motivosManuais.AdicionarMotivoLido("FRATURA");
    EXPECT_EQ(view.motivos(), std::vector<std::string>{"FRATURA"});
    EXPECT_EQ(view.motivosMarcados(), std::vector<bool>{true});
    EXPECT_TRUE(a.desclassificadoCanaleta);
    EXPECT_EQ(view.cores[Area::Desclassificacao], Cor::Vermelho);
    // Eight or fewer: appended, and every entry ends up checked.
    view.definirMotivos({"CONTUSAO", "FRATURA"});
    regras.motivosManuais.AdicionarMotivoLido("TUBERC");
    EXPECT_EQ(view.motivos(), (std::vector<std::string>{"CONTUSAO", "FRATURA", "TUBERC"}));
    EXPECT_EQ(view.motivosMarcados(), std::vector<bool>(3, true));
    // Not an offered reason: nothing added or checked, the mark is still set.
    view.marcarMotivos({false, false, false});
    a.desclassificadoCanaleta = false;
    regras.motivosManuais.AdicionarMotivoLido("ANTIGO");
    EXPECT_EQ(view.motivos().size(), 3u);
    EXPECT_EQ(view.motivosMarcados(), std::vector<bool>(3, false));
    EXPECT_TRUE(a.desclassificadoCanaleta);

    // Leaving the list keeps the mark only with some entry checked.
    regras.motivosManuais.DblkDesclassificacaoEnter();
    EXPECT_FALSE(view.teclasTela);
    regras.motivosManuais.DblkDesclassificacaoExit();
    EXPECT_TRUE(view.teclasTela);
    EXPECT_FALSE(a.desclassificadoCanaleta);
    view.marcarMotivos({false, true, false});
    regras.motivosManuais.DblkDesclassificacaoExit();
    EXPECT_TRUE(a.desclassificadoCanaleta);

    // Keys: arrows empty the search; Enter marks and moves to no field; F12 to confirm.
    // The shortcuts the keys lead the dialogue to.
    std::vector<int> atalhos;
    const auto tecla = [&](int codigo) {
        if (const auto atalho = regras.motivosManuais.DblkDesclassificacaoKeyDown(codigo))
            atalhos.push_back(*atalho);
    };
    regras.motivosManuais.pesquisaMotivo = "AB";
    tecla(40);
    EXPECT_EQ(regras.motivosManuais.pesquisaMotivo, "");
    a.desclassificadoCanaleta = false;
    tecla(13);
    tecla(123);
    EXPECT_TRUE(a.desclassificadoCanaleta);
    EXPECT_EQ(atalhos, (std::vector<int>{-1, 123}));
    regras.motivosManuais.DesmarcarMotivos();
    EXPECT_EQ(view.motivosMarcados(), std::vector<bool>(3, false));
}

}  // namespace
}  // namespace zanto::teste
