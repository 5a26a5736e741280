// The classification lists: incremental search, keys, scanned values, the store steps by
// parameter, age band and genders, and the small lookups.
#include "registration/RegistrationFixture.h"

namespace zanto::teste {
namespace {

class RegistrationListas : public RegistrationBase {
  protected:
    std::string selecionado(Lista lista) {
        const int i = view.itemSelecionado(lista);
        return i < 0 ? std::string("<none>") : view.itens(lista).textos[std::size_t(i)];
    }
    void carregarRacas() {
        ItensLista itens;
        for (ResultSet r = Query(conexaoPrincipal(),
                                 "SELECT id_raca, descricao FROM zanto_pec.raca ORDER BY descricao")
                               .abrir();
             !r.eof(); r.proximo()) {
            itens.chaves.push_back(r.campo("ID_RACA"));
            itens.textos.push_back(r.campo("DESCRICAO").toString());
        }
        view.definirItens(Lista::Raca, itens);
    }
};

TEST_F(RegistrationListas, PesquisaIncrementalSemDiferencaDeCaixa) {
    view.definirItens(Lista::Raca, {{Value(1), Value(2), Value(3), Value(4)},
                                    {"Nelore", "angus", "Brangus", "Guzerá"}});
    regras.eventosListas.ListaEnter(Lista::Raca);
    EXPECT_FALSE(view.teclasTela);
    regras.eventosListas.ListaKeyDown(Lista::Raca, 'A');
    regras.eventosListas.ListaKeyDown(Lista::Raca, 'N');
    EXPECT_EQ(selecionado(Lista::Raca), "angus");
    regras.eventosListas.ListaKeyDown(Lista::Raca, 'X');  // no match: nothing changes
    EXPECT_EQ(selecionado(Lista::Raca), "angus");
    EXPECT_EQ(regras.eventosListas.pesquisaRaca, "ANX");
    regras.eventosListas.ListaKeyDown(Lista::Raca, 38);  // an arrow starts a new search
    EXPECT_EQ(regras.eventosListas.pesquisaRaca, "");
    regras.eventosListas.ListaKeyDown(Lista::Raca, 'G');
    EXPECT_EQ(selecionado(Lista::Raca), "Guzerá");
    // A shift key adds a control character: the following letters find nothing.
    regras.eventosListas.ListaCloseUp(Lista::Raca);
    regras.eventosListas.ListaKeyDown(Lista::Raca, 16);
    regras.eventosListas.ListaKeyDown(Lista::Raca, 'B');
    EXPECT_EQ(selecionado(Lista::Raca), "Guzerá");
    regras.eventosListas.ListaExit(Lista::Raca);
    EXPECT_TRUE(view.teclasTela);
    EXPECT_EQ(regras.RegistroAbate.raca.idRaca, Value(4));  // stored on leaving
    EXPECT_EQ(regras.RegistroAbate.raca.descricao, Value("Guzerá"));
}

// Enter or a function key stores the choice, switches screen keys on and dispatches.
TEST_F(RegistrationListas, TeclasQueAvancamGuardamEDespacham) {
    regras.listas.CarregarListaTipificacao();
    regras.listas.CarregarListaQualidade();
    EXPECT_EQ(view.itens(Lista::Tipificacao).textos,
              (std::vector<std::string>{"B - BOI", "N - NOVILHA", "T - TOURO", "V - VACA"}));
    // The shortcuts the keys lead the dialogue to.
    std::vector<int> atalhos;
    const auto tecla = [&](Lista lista, int codigo) {
        if (const auto atalho = regras.eventosListas.ListaKeyDown(lista, codigo)) atalhos.push_back(*atalho);
    };
    regras.eventosListas.ListaEnter(Lista::Tipificacao);
    tecla(Lista::Tipificacao, 'V');
    tecla(Lista::Tipificacao, 13);
    EXPECT_EQ(regras.RegistroAbate.Tipificacao.idTipificacao, Value(2));
    EXPECT_TRUE(view.teclasTela);
    tecla(Lista::Qualidade, 'S');
    tecla(Lista::Qualidade, 120);  // F9
    EXPECT_EQ(regras.RegistroAbate.Qualidade.descricao, Value("STANDARD"));
    EXPECT_EQ(atalhos, (std::vector<int>{-1, 120}));
    // A reload keeps the row chosen.
    regras.listas.CarregarListaTipificacao();
    EXPECT_EQ(selecionado(Lista::Tipificacao), "V - VACA");

    // Breed: the key step evaluates the breed only in the automatic regime.
    carregarRacas();
    lerDia(10007);
    regras.listas.LocalizarRaca(2);
    regras.eventosListas.ListaKeyDown(Lista::Raca, 13);
    EXPECT_TRUE(regras.RegistroAbate.anomalias.raca.desclassificado);
    regras.Parametros.modoDesclassificacaoRastreab = Value(1);
    regras.eventosListas.ListaKeyDown(Lista::Raca, 13);
    EXPECT_TRUE(regras.RegistroAbate.anomalias.raca.desclassificado);
}

TEST_F(RegistrationListas, ValoresEscaneados) {
    carregarRacas();
    regras.listas.CarregarListaTipificacao();
    regras.listas.CarregarListaQualidade();
    regras.listas.LocalizarRaca(3);  // CODIGO_RACA 3
    EXPECT_EQ(selecionado(Lista::Raca), "BRANGUS");
    regras.listas.LocalizarRaca(99);
    EXPECT_EQ(selecionado(Lista::Raca), "BRANGUS");
    regras.listas.LocalizarTipificacao(4);
    EXPECT_EQ(selecionado(Lista::Tipificacao), "T - TOURO");
    regras.listas.LocalizarTipificacao(5);  // inactive: not in the list
    EXPECT_EQ(selecionado(Lista::Tipificacao), "T - TOURO");
    regras.listas.LocalizarQualidade(1);
    EXPECT_EQ(selecionado(Lista::Qualidade), "PRIME");
}

TEST_F(RegistrationListas, AplicarSegueOsParametros) {
    regras.listas.CarregarListaTipificacao();
    regras.listas.CarregarListaQualidade();
    view.selecionarItem(Lista::Tipificacao, 0);
    view.selecionarItem(Lista::Qualidade, 0);
    view.definirItens(Lista::Genero, {{Value(1)}, {"BOI"}});
    view.selecionarItem(Lista::Genero, 0);
    view.definirItens(Lista::Carimbo, {{Value(2001)}, {"REC-0101"}});
    view.selecionarItem(Lista::Carimbo, 0);
    auto& p = regras.Parametros;
    auto& r = regras.RegistroAbate;

    p.NaoAlteraClassifPontoAnt = Value(1);
    p.informa_genero_primeiro_ponto = Value(1);
    p.informar_veiculo_ponto1 = Value(1);
    regras.listas.AplicarTipificacao();
    regras.listas.AplicarQualidade();
    regras.listas.AplicarGenero();
    regras.listas.AplicarCarimbo();
    EXPECT_EQ(r.Tipificacao.idTipificacao, Value(1));
    EXPECT_EQ(r.Tipificacao.descricao, Value("B - BOI"));
    EXPECT_EQ(r.Qualidade.idQualidade, Value(2));  // CHOICE comes first
    EXPECT_EQ(r.especie.descricao, Value("BOI"));
    EXPECT_EQ(r.id_recebimento_gado, Value(2001));

    p.NaoAlteraClassifPontoAnt = Value(0);
    p.informa_genero_primeiro_ponto = Value(0);
    p.informar_veiculo_ponto1 = Value();
    regras.listas.AplicarTipificacao();
    regras.listas.AplicarQualidade();
    regras.listas.AplicarGenero();
    regras.listas.AplicarCarimbo();
    EXPECT_TRUE(r.Tipificacao.idTipificacao.isNull());
    EXPECT_TRUE(r.Qualidade.descricao.isNull());
    EXPECT_TRUE(r.especie.idEspecieGado.isNull());
    EXPECT_TRUE(r.id_recebimento_gado.isNull());
}

TEST_F(RegistrationListas, FaixaDeIdadeRestringeGeneros) {
    regras.Parametros.informa_genero_primeiro_ponto = Value(1);
    lerDia(10021);  // female of lot 1 (order: BOI and NOVILHA)
    auto& r = regras.RegistroAbate;
    r.especie.idEspecieGado = Value(2);  // VACA: not bought for this lot
    view.definirTexto(Campo::Idade, " 1 ");
    regras.listas.BuscarFaixaIdade();
    EXPECT_EQ(r.idade.codigoFaixa, Value("1"));
    EXPECT_EQ(r.idade.idFaixa, Value(1));
    EXPECT_EQ(r.idade.faixaInicial, Value(0));
    EXPECT_EQ(r.idade.faixaFinal, Value(12));
    EXPECT_EQ(view.itens(Lista::Genero).textos, std::vector<std::string>{"NOVILHA"});
    EXPECT_TRUE(r.especie.idEspecieGado.isNull());

    // A band that does not exist: no genders at all.
    view.definirTexto(Campo::Idade, "9");
    regras.listas.BuscarFaixaIdade();
    EXPECT_TRUE(r.idade.idFaixa.isNull());
    EXPECT_TRUE(r.idade.faixaFinal.isNull());
    EXPECT_TRUE(view.itens(Lista::Genero).chaves.empty());

    // Every species the order bought, of any sex, when the sex field is empty.
    view.definirTexto(Campo::Sexo, "");
    view.definirTexto(Campo::Idade, "3");
    regras.listas.BuscarFaixaIdade();
    EXPECT_EQ(view.itens(Lista::Genero).textos, std::vector<std::string>{"BOI"});
    // Every species when the company slaughters genders it did not buy.
    banco.admin("UPDATE zanto_pec.parametros SET abate_genero_nao_negociado = 1");
    regras.listas.BuscarFaixaIdade();
    EXPECT_EQ(view.itens(Lista::Genero).textos,
              (std::vector<std::string>{"BOI", "BOI CASTRADO", "TOURO", "VACA"}));

    // Nothing happens before the ear tag is read.
    regras.operacaoTela.leuBrinco = false;
    view.definirTexto(Campo::Idade, "1");
    regras.listas.BuscarFaixaIdade();
    EXPECT_EQ(r.idade.idFaixa, Value(3));
}

// Leaving the gender list with a gender the age band does not allow asks for the age again.
TEST_F(RegistrationListas, SaidaDoGeneroNaoPermitidoLimpaAIdade) {
    struct Caso {
        int especie;  // selected species
        bool mantem;
    } casos[] = {{3, true}, {2, false}, {4, true}};  // NOVILHA, VACA (25+ months), TOURO (any)
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.especie);
        reiniciar();
        lerDia(10021);
        regras.RegistroAbate.idade.idFaixa = Value(1);
        regras.RegistroAbate.idade.codigoFaixa = Value("1");
        view.definirTexto(Campo::Idade, "1");
        view.definirTexto(Campo::IdadeMeses, "10 meses");
        view.definirItens(Lista::Genero, {{Value(c.especie)}, {"X"}});
        view.selecionarItem(Lista::Genero, 0);
        view.definirTeclasTela(false);
        regras.eventosListas.ListaExit(Lista::Genero);
        EXPECT_TRUE(view.teclasTela);
        EXPECT_EQ(view.texto(Campo::Idade), c.mantem ? "1" : "");
        EXPECT_EQ(view.texto(Campo::IdadeMeses), c.mantem ? "10 meses" : "");
        EXPECT_EQ(regras.RegistroAbate.idade.idFaixa.isNull(), !c.mantem);
        EXPECT_EQ(regras.RegistroAbate.idade.codigoFaixa.isNull(), !c.mantem);
    }
    // No gender chosen: no allowed gender either, so the age is asked again.
    regras.RegistroAbate.idade.idFaixa = Value(1);
    regras.RegistroAbate.idade.codigoFaixa = Value("1");
    view.definirTexto(Campo::Idade, "1");
    view.definirItens(Lista::Genero, {});
    regras.listas.DBLkGeneroExit();
    EXPECT_EQ(view.texto(Campo::Idade), "");
    EXPECT_TRUE(regras.RegistroAbate.idade.idFaixa.isNull());
}

TEST_F(RegistrationListas, CarimbosDoLote) {
    regras.Parametros.informar_veiculo_ponto1 = Value(1);
    regras.listas.CarregarListaCarimbo(Value(3));
    EXPECT_EQ(view.itens(Lista::Carimbo).textos,
              (std::vector<std::string>{"REC-0103", "REC-0104"}));
    EXPECT_EQ(view.itens(Lista::Carimbo).chaves, (std::vector<Value>{Value(2003), Value(2004)}));
    // A lot with a single stamp: selecting its only row stores the reception.
    regras.listas.CarregarListaCarimbo(Value(1));
    ASSERT_EQ(view.quantidadeItens(Lista::Carimbo), 1);
    view.selecionarItem(Lista::Carimbo, 0);
    regras.eventosListas.ListaKeyDown(Lista::Carimbo, 13);
    EXPECT_EQ(regras.RegistroAbate.id_recebimento_gado, Value(2001));
    // Without the stamp parameter the list is not touched.
    regras.Parametros.informar_veiculo_ponto1 = Value(0);
    regras.listas.CarregarListaCarimbo(Value(3));
    EXPECT_EQ(view.quantidadeItens(Lista::Carimbo), 1);
}

TEST_F(RegistrationListas, SiglasLinhaEConsultasSimNao) {
    selecionarLote(3);  // CN: NR and SB only
    regras.SiglaRastreabilidade.SB_EX = "ANTERIOR";
    regras.consultas.CarregarSiglasRastreabilidade(Value(3));
    EXPECT_EQ(regras.SiglaRastreabilidade.SB_EX, "ANTERIOR");
    banco.admin(
        "UPDATE zanto_pec.sigla_ident_rastreabilidade SET identificacao_sigla = 'SEMBR' "
        "WHERE id_destino_abate = 2 AND sigla = 'SB'");
    regras.consultas.CarregarSiglasRastreabilidade(Value(3));
    EXPECT_EQ(regras.SiglaRastreabilidade.SB, "SEMBR");
    regras.consultas.CarregarSiglasRastreabilidade(Value(4));  // MI: defaults
    EXPECT_EQ(regras.SiglaRastreabilidade.SB_EX, "SB-EX");
    EXPECT_EQ(regras.SiglaRastreabilidade.SB, "SB");

    struct Linha {
        Value raca;
        int linha;
    } linhas[] = {{Value(2), 2}, {Value(5), 1}, {Value(), 1}};  // own, none (default), no breed
    for (const Linha& l : linhas) {
        regras.RegistroAbate.raca.idRaca = l.raca;
        regras.RegistroAbate.idLinhaAbate = Value();
        regras.consultas.BuscarLinhaAbate();
        EXPECT_EQ(regras.RegistroAbate.idLinhaAbate, Value(l.linha)) << l.raca.toString();
    }

    EXPECT_TRUE(regras.consultas.ExisteCodigoIdade("3"));
    EXPECT_FALSE(regras.consultas.ExisteCodigoIdade("9"));
    EXPECT_TRUE(regras.consultas.ExisteClassificacaoPesagem(Value(1), Value(7)));
    EXPECT_FALSE(regras.consultas.ExisteClassificacaoPesagem(Value(2), Value(3)));
    EXPECT_TRUE(regras.consultas.SexoConfereGenero(Value(1), Value("M")));
    EXPECT_FALSE(regras.consultas.SexoConfereGenero(Value(1), Value("F")));
    EXPECT_FALSE(regras.consultas.SexoConfereGenero(Value(7), Value("M")));  // species without sex
    EXPECT_FALSE(regras.consultas.SexoConfereGenero(Value(7), Value("F")));
    EXPECT_TRUE(regras.consultas.SexoConfereGenero(Value(999), Value("F")));  // unknown species
}

}  // namespace
}  // namespace zanto::teste
