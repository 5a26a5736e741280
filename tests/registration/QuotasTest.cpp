// GTA and reception quotas of the lot.
#include "registration/RegistrationFixture.h"

namespace zanto::teste {
namespace {

class RegistrationCotas : public RegistrationBase {
  protected:
    // Registers one more male of lot 1 outside the rules, as another station would.
    void registrarMacho(int n) {
        banco.admin(
            "INSERT INTO zanto_pec.registro_abate (id_registro_abate, data_abate, "
            "codigo_empresa, numero_brinco, id_lote_abate, sequencia_abate, sexo, "
            "resultado_classificacao) VALUES (" +
            std::to_string(9000 + n) + ", CURRENT_DATE, 1, 'X" + std::to_string(n) + "', 1, " +
            std::to_string(900 + n) + ", 'M', 'EX')");
    }
};

TEST_F(RegistrationCotas, QuantidadesDasGtasDoLote) {
    struct Caso {
        int lote, machos, femeas;
        double dias;
    } casos[] = {
        {1, 20, 10, 60},  // one GTA; its reception has two items in the lot's pens
        {2, 15, 10, 50},  // GTA 4003 has null male bands: no males from it
        {5, 35, 0, 35},   // one item in two pens counts once
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        selecionarLote(c.lote);
        const TGta& gta = regras.RegistroAbate.Gta;
        EXPECT_EQ(gta.qtdMacho, c.machos);
        EXPECT_EQ(gta.qtdFemea, c.femeas);
        EXPECT_EQ(gta.qtdDIAGTA, c.dias);
    }
    EXPECT_EQ(regras.RegistroAbate.Gta.faixa3_m, Value(20));
    // A lot without GTAs has nothing to cover any animal.
    banco.admin("UPDATE zanto_pec.gta SET id_recebimento_gado = NULL WHERE id_gta = 4007");
    selecionarLote(5);
    EXPECT_EQ(regras.RegistroAbate.Gta.qtdMacho, 0);
    EXPECT_EQ(regras.RegistroAbate.Gta.qtdDIAGTA, 0);
    EXPECT_TRUE(regras.RegistroAbate.Gta.faixa1_m.isNull());
    EXPECT_TRUE(regras.quantidades.ExcedeQuantidadeGta(Value("M")));
}

// GTAs declaring 10 males: the 10th male is covered, the 11th is not.
TEST_F(RegistrationCotas, DecimoMachoCabeDecimoPrimeiroExcede) {
    banco.admin(
        "UPDATE zanto_pec.gta SET faixa2_m = 10, faixa3_m = 0, faixa4_m = 0 "
        "WHERE id_gta = 4001");
    selecionarLote(1);
    ASSERT_EQ(regras.RegistroAbate.Gta.qtdMacho, 10);
    for (int n = 1; n <= 3; ++n) registrarMacho(n);  // 6 in the demo + 3
    EXPECT_EQ(regras.quantidades.ContarAnimaisAbatidos().machos, 9);
    EXPECT_FALSE(regras.quantidades.ExcedeQuantidadeGta(Value("M")));
    registrarMacho(4);
    EXPECT_TRUE(regras.quantidades.ExcedeQuantidadeGta(Value("M")));
    EXPECT_FALSE(regras.quantidades.ExcedeQuantidadeGta(Value("F")));  // 10 females declared, none registered
    EXPECT_FALSE(regras.quantidades.ExcedeQuantidadeGta(Value("X")));
    EXPECT_FALSE(regras.quantidades.ExcedeQuantidadeGta(Value("")));

    auto& r = regras.RegistroAbate;
    r.qtdeMachoRecebimento = Value(11);
    EXPECT_EQ(regras.quantidades.ExcedeQuantidadeRecebimento(Value("M")), false);  // 11th of 11
    r.qtdeMachoRecebimento = Value(10);
    EXPECT_EQ(regras.quantidades.ExcedeQuantidadeRecebimento(Value("M")), true);
    r.qtdeFemeaRecebimento = Value();
    EXPECT_EQ(regras.quantidades.ExcedeQuantidadeRecebimento(Value("F")), true);
    EXPECT_FALSE(regras.quantidades.ExcedeQuantidadeRecebimento(Value("X")).has_value());
}

}  // namespace
}  // namespace zanto::teste
