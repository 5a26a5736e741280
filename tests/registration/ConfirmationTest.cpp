// The confirmation: its checks, the registration row, the history rows, and what a failure
// leaves behind.
#include <functional>

#include "registration/RegistrationFixture.h"
#include "traceability/PlataformaFixture.h"

namespace zanto::teste {
namespace {

class RegistrationConfirmacao : public RegistrationBase {
  protected:
    long long registrosHoje() { return contar("SELECT count(*) FROM zanto_pec.registro_abate"); }
    double ultimoId() {
        return std::stod(texto("SELECT last_value FROM zanto_pec.sq_registro_abate"));
    }
};

// Each missing or inconsistent input stops the confirmation with its message, colour and key,
// and writes nothing.
TEST_F(RegistrationConfirmacao, CadaPreCondicaoParaComSuaMensagemESemGravar) {
    struct Caso {
        const char* nome;
        std::function<void(RegrasTeste&, MemoryView&)> preparar;
        std::string mensagem;
        Cor cor;
        int atalho;
    };
    const auto crachaAqui = [](RegrasTeste& r, MemoryView&) {
        r.Parametros.pontoLeituraCracha = Value(1);
        r.operacaoTela.leuCracha = true;
        r.RegistroAbate.numeroCracha = Value("001999");
    };
    const std::vector<Caso> casos = {
        {"sem lote (verificado antes do brinco)",
         [](RegrasTeste& r, MemoryView&) {
             r.operacaoTela.selecionouLoteAbate = false;
             r.RegistroAbate.numeroBrinco = Value("AB");
         },
         "Selecione o LOTE para poder CONFIRMAR!", Cor::Branco, 114},
        {"brinco de um caractere",
         [](RegrasTeste& r, MemoryView&) { r.RegistroAbate.numeroBrinco = Value(" 7 "); },
         "Informe o BRINCO para poder CONFIRMAR!", Cor::Branco, 113},
        {"brinco não lido", [](RegrasTeste& r, MemoryView&) { r.operacaoTela.leuBrinco = false; },
         "Informe o BRINCO para poder CONFIRMAR!", Cor::Branco, 113},
        {"crachá ?",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.RegistroAbate.numeroCracha = Value("?");
         },
         "Informe o CRACHÁ para poder CONFIRMAR!", Cor::Branco, 115},
        {"crachá não lido",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.operacaoTela.leuCracha = false;
         },
         "Informe o CRACHÁ para poder CONFIRMAR!", Cor::Branco, 115},
        {"sexo nulo",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.RegistroAbate.sexo.value = Value();
         },
         "Informe o SEXO para poder CONFIRMAR!", Cor::Branco, 116},
        {"sexo vazio",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.RegistroAbate.sexo.value = Value("");
         },
         "Informe o SEXO para poder CONFIRMAR!", Cor::Branco, 116},
        {"idade vazia",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.RegistroAbate.idade.idFaixa = Value();
             v.definirTexto(Campo::Idade, "  ");
         },
         "Informe a IDADE para poder CONFIRMAR!", Cor::Branco, 117},
        {"idade não cadastrada",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.RegistroAbate.idade.idFaixa = Value();
             v.definirTexto(Campo::Idade, "9");
         },
         "IDADE informada não cadastrada!!", Cor::Branco, 117},
        {"idade cadastrada sem faixa: mensagem anterior fica",
         [&](RegrasTeste& r, MemoryView& v) {
             crachaAqui(r, v);
             r.RegistroAbate.idade.idFaixa = Value();
             v.definirTexto(Campo::Idade, "2");
             v.mensagem("anterior", Cor::Vermelho);
         },
         "anterior", Cor::Vermelho, 117},
        {"raça obrigatória",
         [](RegrasTeste& r, MemoryView&) {
             r.Parametros.obriga_raca_primeiro_ponto = Value(1);
             r.RegistroAbate.raca.idRaca = Value();
         },
         "Informe a RAÇA para poder CONFIRMAR!", Cor::Branco, 118},
        {"gênero nulo",
         [](RegrasTeste& r, MemoryView&) { r.Parametros.informa_genero_primeiro_ponto = Value(1); },
         "Informe o GÊNERO para poder CONFIRMAR!", Cor::Branco, 120},
        {"gênero sem classificação de pesagem",
         [](RegrasTeste& r, MemoryView&) {
             r.Parametros.informa_genero_primeiro_ponto = Value(1);
             r.RegistroAbate.especie.idEspecieGado = Value(6);  // BOI CASTRADO
         },
         "Não existe Classificação Pesagem para o Gênero Selecionado!", Cor::Vermelho, 120},
        {"gênero de outro sexo",
         [](RegrasTeste& r, MemoryView&) {
             r.Parametros.informa_genero_primeiro_ponto = Value(1);
             r.RegistroAbate.especie.idEspecieGado = Value(3);  // NOVILHA, female
         },
         "Sexo informado difere do Sexo do Gênero Selecionado!", Cor::Vermelho, 116},
        {"carimbo",
         [](RegrasTeste& r, MemoryView&) { r.Parametros.informar_veiculo_ponto1 = Value(1); },
         "Informe o CARIMBO para poder CONFIRMAR!", Cor::Vermelho, 121},
    };
    const long long antes = registrosHoje();
    const double idAntes = ultimoId();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        lerDia(10007);
        RegrasTeste& r = regras;
        MemoryView& v = view;
        caso.preparar(r, v);
        r.Confirmar();
        EXPECT_EQ(v.linhaMensagem.texto, caso.mensagem);
        EXPECT_EQ(v.linhaMensagem.cor, caso.cor);
        EXPECT_EQ(r.operacaoTela.atalhoAcionado, caso.atalho);
        EXPECT_EQ(r.destaques, 1);
        EXPECT_EQ(r.sequenciasGeradas, 0);
        EXPECT_TRUE(r.atalhos.empty());
        EXPECT_TRUE(r.RegistroAbate.idRegistroAbate.isNull());
    }
    EXPECT_EQ(registrosHoje(), antes);
    EXPECT_EQ(ultimoId(), idAntes);  // no id consumed before the transaction
}

TEST_F(RegistrationConfirmacao, LeitorLVoltaAoBrincoTambemQuandoPara) {
    regras.Parametros.tipo_leitor = Value("L");
    regras.operacaoTela.selecionouLoteAbate = false;
    regras.Confirmar();
    EXPECT_EQ(regras.atalhos, std::vector<int>{113});
    EXPECT_EQ(regras.operacaoTela.atalhoAcionado, 113);
}

// Every field of the record reaches its column, in one row, and the screen moves on.
TEST_F(RegistrationConfirmacao, GravaORegistroComTodosOsCamposEPreparaOProximoAnimal) {
    auto& p = regras.Parametros;
    p.pontoLeituraCracha = Value(1);
    p.obriga_raca_primeiro_ponto = Value(1);
    p.informa_genero_primeiro_ponto = Value(1);
    p.informar_veiculo_ponto1 = Value(1);
    lerDia(10007);
    auto& r = regras.RegistroAbate;
    regras.operacaoTela.leuCracha = true;
    regras.operacaoTela.brincoManual = 1;
    r.numeroCracha = Value("001999");
    r.especie.idEspecieGado = Value(1);
    r.id_recebimento_gado = Value(2001);
    r.tagRFID = Value("982000000000077");
    r.Tipificacao.idTipificacao = Value(1);
    r.Qualidade.idQualidade = Value(3);
    r.idLinhaAbate = Value(1);
    regras.sequencia = 7;
    view.definirTexto(Campo::Idade, "2");
    regras.Confirmar();

    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
    EXPECT_EQ(view.linhaTecnica.texto, "");
    ASSERT_FALSE(r.idRegistroAbate.isNull());
    const std::string id = r.idRegistroAbate.toString();
    EXPECT_EQ(
        texto("SELECT concat_ws('|', data_abate = '" + formatarData(regras.dataAbate, "yyyy-mm-dd") +
              "'::timestamp, manual, codigo_empresa, "
              "numero_brinco, cracha, id_lote_abate, sequencia_abate, id_dia, sexo, id_idade, "
              "idade_meses, id_raca, resultado_classificacao, id_linha_abate, id_especie, "
              "id_recebimento_gado, tag_rfid, id_tipificacao, id_qualidade) "
              "FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
              id),
        "t|1|1|" + r.numeroBrinco.toString() +
            "|001999|1|7|10007|M|2|20|1|EX|1|1|2001|982000000000077|1|3");
    EXPECT_TRUE(historico(r.idRegistroAbate).empty());
    EXPECT_EQ(regras.vDIAOld, r.numeroBrinco.toString());
    EXPECT_EQ(regras.atalhos, std::vector<int>{1});  // next animal
    EXPECT_EQ(regras.limpezasRFID, 1);
    EXPECT_EQ(regras.sequenciasGeradas, 1);
    EXPECT_FALSE(conexaoPrincipal().emTransacao());
    // How many statements a confirmation sends is reported by bench/confirmation_bench.
}

// A station printing the identification label writes the sequence as the badge.
TEST_F(RegistrationConfirmacao, EtiquetaNoPontoGravaASequenciaComoCracha) {
    struct Caso {
        int sequencia;
        const char* cracha;
    } casos[] = {{7, "0007"}, {12345, "12345"}};
    for (const Caso& caso : casos) {
        reiniciar();
        regras.etiquetasSimuladas = true;
        regras.Parametros.pontoLeituraCracha = Value(1);
        regras.Parametros.metodoIdentificaAnimalAbate = Value("E");
        lerDia(10008);
        regras.RegistroAbate.numeroCracha = Value("IGNORADO");
        regras.sequencia = caso.sequencia;
        regras.Confirmar();
        EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
        EXPECT_EQ(texto("SELECT cracha FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                        regras.RegistroAbate.idRegistroAbate.toString()),
                  caso.cracha);
        EXPECT_EQ(regras.etiquetasIdentificacao, 1);
        regras.etiquetasIdentificacao = 0;
        banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_dia = 10008");
    }
}

// The classification result and the history rows of each step, pseudo tags included.
TEST_F(RegistrationConfirmacao, ResultadoEHistoricoDeCadaPasso) {
    using S = std::set<std::string>;
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
        const char* resultado;
        S historico;
    };
    auto& a = regras.RegistroAbate.anomalias;
    const auto manual = [&](std::vector<std::string> siglas, std::vector<bool> marcados) {
        view.definirMotivos(siglas);
        view.marcarMotivos(marcados);
        a.desclassificadoCanaleta = true;
    };
    // Operator-decided regime: the confirmation does not evaluate the age again.
    const auto tudoDesclassificado = [&] {
        regras.Parametros.modoDesclassificacaoRastreab = Value(1);
        a.sexo.desclassificado = a.idade.desclassificado = a.raca.desclassificado = true;
        a.sexoRecebimento.desclassificado = true;
        a.cronologia.desclassificado = true;
        a.cronologia.siglaMotivo = "CRONOL";
        a.desclassificadoPreAbate = true;
        a.preAbate = {{"DIA-VENC", false, false, "NE"}};
        manual({"CONTUSAO"}, {true});
    };
    const std::vector<Caso> casos = {
        {"limpo", [&] { lerDia(10007); }, "EX", {}},
        // The automatic regime evaluates the age again at confirmation: without a DIA band the
        // age is not disqualified.
        {"DIA não localizado em brinco real",
         [&] { lerSemDia("0105359999999999"); },
         "NE",
         {"B#D.I.A./CAL/NE", "S#D.I.A./CAL/NE", "R#D.I.A./CAL/NE"}},
        {"cada item automático",
         [&] {
             lerDia(10007);
             tudoDesclassificado();
         },
         "NE",
         {"S#D.I.A./CAL/NE", "S#RECEB/CAL/NE", "I#D.I.A./CAL/NE", "CRONOL/CAL/NE",
          "R#D.I.A./CAL/NE", "CONTUSAO/CAL/NE", "DIA-VENC/CUR/NE"}},
        {"pré-abate não validado no destino",
         [&] {
             lerDia(10007);
             a.desclassificadoPreAbate = true;
             a.validarPreAbate = false;
             a.preAbate = {{"DIA-VENC", false, false, "NE"}};
         },
         "EX",
         {}},
        {"SB: resultado NR, só os passos sem condição de brinco",
         [&] {
             lerSemDia("SB");
             tudoDesclassificado();
         },
         "NR",
         {"SB/CAL/NE", "S#RECEB/CAL/NR", "CRONOL/CAL/NR", "CONTUSAO/CAL/NE"}},
        {"SB-EX: resultado EX", [&] { lerSemDia("SB-EX"); }, "EX", {"SB/CAL/NE"}},
        {"NR: resultado NR e sem a linha SB", [&] { lerSemDia("NR"); }, "NR", {}},
        {"motivos manuais pelo destino, só os marcados",
         [&] {
             lerDia(10007);
             manual({"CONTUSAO", "HEMATOMA", "FRATURA", "TUBERC"}, {true, true, false, true});
         },
         "EX",
         {"CONTUSAO/CAL/NE", "HEMATOMA/CAL/EX", "TUBERC/CAL/NE"}},
        {"motivo repetido gera uma linha",
         [&] {
             lerDia(10007);
             a.raca.desclassificado = true;
             manual({"R#D.I.A.", "CONTUSAO"}, {true, true});
         },
         "NE",
         {"R#D.I.A./CAL/NE", "CONTUSAO/CAL/NE"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        reiniciar();
        caso.preparar();
        regras.Confirmar();
        ASSERT_EQ(view.linhaMensagem.texto, "CONFIRMADO!") << view.linhaTecnica.texto;
        const Value id = regras.RegistroAbate.idRegistroAbate;
        EXPECT_EQ(texto("SELECT resultado_classificacao FROM zanto_pec.registro_abate "
                        "WHERE id_registro_abate = " +
                        id.toString()),
                  caso.resultado);
        EXPECT_EQ(historico(id), caso.historico);
        // The next case registers the same animal again.
        banco.admin("DELETE FROM zanto_pec.registro_abate WHERE id_registro_abate = " +
                    id.toString());
    }
}

// Pre-slaughter reasons found for a real DIA are carried over with checkpoint "CUR".
TEST_F(RegistrationConfirmacao, AnomaliasPreAbateCarregadasViramHistoricoCUR) {
    lerDia(10025);
    ASSERT_TRUE(regras.desclassificacao.CarregarAnomaliasPreAbate());
    regras.Confirmar();
    ASSERT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
    EXPECT_EQ(historico(regras.RegistroAbate.idRegistroAbate),
              (std::set<std::string>{"DIA-VENC/CUR/NE", "PROP-BLOQ/CUR/NE"}));
}

TEST_F(RegistrationConfirmacao, GravarAnomaliaNaoDuplicaEUsaCALQuandoSemPonto) {
    const Value id(101);
    regras.GravarAnomalia(id, Value("NE"), "FRATURA", "");
    regras.GravarAnomalia(id, Value("EX"), "FRATURA", "CAL");
    regras.GravarAnomalia(id, Value("NE"), "FRATURA", "CUR");
    regras.GravarAnomalia(id, Value(""), "TUBERC", "CAL");
    EXPECT_EQ(historico(id),
              (std::set<std::string>{"FRATURA/CAL/NE", "FRATURA/CUR/NE", "TUBERC/CAL/-"}));
}

// A database error inside the transaction undoes everything; the id stays consumed and the
// screen keeps the animal.
TEST_F(RegistrationConfirmacao, ErroNoBancoDesfazTudoEConsomeOId) {
    banco.admin(R"(
        CREATE FUNCTION zanto_pec.falhar() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'falha simulada no histórico'; END $$;
        CREATE TRIGGER falhar BEFORE INSERT ON zanto_pec.historico_anomalia
            FOR EACH ROW EXECUTE FUNCTION zanto_pec.falhar();)");
    lerSemDia("0105359999999999");
    const long long antes = registrosHoje();
    view.mensagem("antes", Cor::Branco);
    regras.Confirmar();

    EXPECT_EQ(registrosHoje(), antes);
    const Value primeiro = regras.RegistroAbate.idRegistroAbate;
    EXPECT_EQ(ultimoId(), primeiro.toDouble());
    EXPECT_EQ(view.linhaTecnica.texto.rfind("Mensagem Técnica: ", 0), 0u);
    EXPECT_NE(view.linhaTecnica.texto.find("falha simulada no histórico"), std::string::npos);
    EXPECT_EQ(view.linhaTecnica.cor, Cor::Branco);
    EXPECT_EQ(view.linhaTecnica.tamanho, 11);
    EXPECT_EQ(view.linhaMensagem.texto, "antes");
    EXPECT_TRUE(regras.atalhos.empty());
    EXPECT_EQ(regras.sequenciasGeradas, 1);
    EXPECT_FALSE(conexaoPrincipal().emTransacao());

    // Corrected, the next attempt takes a new id.
    banco.admin("DROP TRIGGER falhar ON zanto_pec.historico_anomalia");
    regras.Confirmar();
    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
    EXPECT_EQ(regras.RegistroAbate.idRegistroAbate.toDouble(), primeiro.toDouble() + 1);
    EXPECT_EQ(registrosHoje(), antes + 1);
    EXPECT_EQ(historico(regras.RegistroAbate.idRegistroAbate).size(), 3u);
}

// A configured platform that cannot take the submission rolls the registration back.
TEST_F(RegistrationConfirmacao, FalhaDaPlataformaDesfazORegistro) {
    PlataformaSimulada foraDoAr({"--fault", "refuse"});
    configurarPlataforma(banco, foraDoAr.url());
    regras.plataforma = true;
    lerSemDia("0105359999999999");
    const long long antes = registrosHoje();
    regras.Confirmar();
    EXPECT_EQ(registrosHoje(), antes);
    EXPECT_EQ(
        contar("SELECT count(*) FROM zanto_pec.historico_anomalia WHERE id_registro_abate = " +
               regras.RegistroAbate.idRegistroAbate.toString()),
        0);
    EXPECT_EQ(view.linhaMensagem.texto, "Falha na Integração Ecotrace - Correlacionamento");
    EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
    EXPECT_EQ(regras.operacaoTela.atalhoAcionado, 123);
    EXPECT_NE(view.linhaTecnica.texto.find("Socket Error"), std::string::npos);
    EXPECT_TRUE(regras.atalhos.empty());
}

// An identification label that cannot print (here: no layout configured) removes the committed
// registration again and the operator stays on the animal.
TEST_F(RegistrationConfirmacao, EtiquetaDeIdentificacaoQueFalhaDesfazORegistro) {
    regras.Parametros.metodoIdentificaAnimalAbate = Value("E");
    lerDia(10007);
    const long long antes = registrosHoje();
    regras.Confirmar();
    EXPECT_EQ(registrosHoje(), antes);
    EXPECT_EQ(view.linhaTecnica.texto, "Mensagem Técnica: Operation aborted");
    EXPECT_EQ(view.linhaMensagem.texto, "Atenção! Falha na Impressão da Etiqueta! Sequência: 7");
    EXPECT_TRUE(regras.atalhos.empty());
}

// A hide label that cannot print leaves the registration, which is final, and the screen
// still moves on so that the animal is not registered twice; the failure, not "CONFIRMADO!",
// stays on the message lines.
TEST_F(RegistrationConfirmacao, EtiquetaDoCouroQueFalhaNaoImpedeOProximoAnimal) {
    regras.Parametros.imprimir_etiqueta_couro_p1 = Value(1);
    regras.RegistroAbate.ImprimirEtiquetaCouro = 1;
    lerDia(10007);
    const long long antes = registrosHoje();
    regras.Confirmar();
    EXPECT_EQ(registrosHoje(), antes + 1);
    EXPECT_EQ(view.linhaMensagem.texto, "Atenção! Falha na Impressão da Etiqueta! Sequência: 7");
    EXPECT_EQ(view.linhaMensagem.cor, Cor::Vermelho);
    EXPECT_EQ(view.linhaTecnica.texto, "Mensagem Técnica: Operation aborted");
    EXPECT_EQ(view.linhaTecnica.cor, Cor::Vermelho);
    EXPECT_EQ(regras.atalhos, std::vector<int>{1});

    // Lots without hide labels print nothing and report nothing.
    reiniciar();
    regras.Parametros.imprimir_etiqueta_couro_p1 = Value(1);
    lerDia(10008);
    regras.Confirmar();
    EXPECT_EQ(view.linhaMensagem.texto, "CONFIRMADO!");
    EXPECT_EQ(view.linhaTecnica.texto, "");
}

// The rules return what the confirmation came to and leave the screen's steps (field, labels,
// next animal, message lines) to the controller: refused with the field and its message,
// committed with the row's id and sequence, failed with the technical text.
TEST_F(RegistrationConfirmacao, AsRegrasDevolvemOResultadoSemConduzirATela) {
    regras.operacaoTela.selecionouLoteAbate = false;
    lerDia(10007);
    const auto recusa = regras.verificarConfirmacao();
    ASSERT_TRUE(recusa.has_value());
    EXPECT_EQ(recusa->campo, std::optional<int>(atalho::F3));
    EXPECT_EQ(recusa->mensagem, "Selecione o LOTE para poder CONFIRMAR!");
    EXPECT_EQ(view.linhaMensagem.texto, "");

    regras.operacaoTela.selecionouLoteAbate = true;
    regras.sequencia = 9;
    ASSERT_FALSE(regras.verificarConfirmacao().has_value());
    const ResultadoConfirmacao gravada = regras.gravarConfirmacao();
    const auto* g = std::get_if<ConfirmacaoGravada>(&gravada);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(texto("SELECT sequencia_abate FROM zanto_pec.registro_abate "
                    "WHERE id_registro_abate = " +
                    g->idRegistroAbate.toString()),
              "9");
    EXPECT_EQ(g->sequenciaAbate, Value(9));
    EXPECT_EQ(g->idLoteAbate, Value(1));
    EXPECT_FALSE(g->plataforma.has_value());
    EXPECT_EQ(view.linhaMensagem.texto, "");
    EXPECT_TRUE(regras.atalhos.empty());
    EXPECT_EQ(regras.destaques, 0);
    EXPECT_EQ(regras.limpezasRFID, 0);

    // The same animal again: refused inside the transaction, on what is committed.
    const ResultadoConfirmacao repetida = regras.gravarConfirmacao();
    const auto* r = std::get_if<ConfirmacaoRecusada>(&repetida);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mensagem, "Brinco já foi lido");
    EXPECT_EQ(r->campo, std::optional<int>(atalho::F2));
    EXPECT_TRUE(r->noBanco);
    EXPECT_FALSE(conexaoPrincipal().emTransacao());

    banco.admin(R"(
        CREATE FUNCTION zanto_pec.recusar_historico() RETURNS trigger LANGUAGE plpgsql AS $$
        BEGIN RAISE EXCEPTION 'nenhum histórico'; END $$;
        CREATE TRIGGER recusar BEFORE INSERT ON zanto_pec.historico_anomalia
            FOR EACH ROW EXECUTE FUNCTION zanto_pec.recusar_historico();)");
    regras.RegistroAbate.DIA.idDIA = Value();
    lerSemDia("0105359999999999");
    const ResultadoConfirmacao falhou = regras.gravarConfirmacao();
    const auto* f = std::get_if<ConfirmacaoFalhou>(&falhou);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->erro.find("nenhum histórico"), std::string::npos);
    EXPECT_FALSE(f->falhaPlataforma);
    EXPECT_EQ(view.linhaTecnica.texto, "");
    EXPECT_FALSE(conexaoPrincipal().emTransacao());
    EXPECT_TRUE(regras.atalhos.empty());
}

}  // namespace
}  // namespace zanto::teste
