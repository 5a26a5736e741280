#include <gtest/gtest.h>

#include <fstream>

#include "PlatformSupport.h"
#include "data/GlobalLibrary.h"
#include "support/Connected.h"
#include "traceability/TFMXAutenticacao.h"
#include "traceability/TFMXRecursosAPI.h"

namespace zanto {
namespace {

TEST(TraceabilityCredentials, HostEPortaDaUrl) {
    struct Caso {
        const char* url;
        const char* host;
        const char* porta;
    };
    const Caso casos[] = {
        {"https://plataforma.example:8443", "plataforma.example", "8443"},
        {"http://plataforma.example", "plataforma.example", ""},
        {"https://h.example:8443/api/v1/x", "h.example", "8443/api/v"},  // cut to 10
        {"h:80", "", "80"},  // no "//": from the second character
        {"plataforma:1", "lataforma", "1"},
        {"", "", ""},
        {"   ", "  ", ""},
        {"http://[::1]:80", "[", ":1]:80"},  // the first colon wins
    };
    for (const auto& caso : casos) {
        std::string host, porta;
        separarHostPorta(caso.url, host, porta);
        EXPECT_EQ(host, caso.host) << caso.url;
        EXPECT_EQ(porta, caso.porta) << caso.url;
    }
    EXPECT_EQ(limparCNPJ("12.345.678/0001-90"), "12345678000190");
    EXPECT_EQ(limparCNPJ("12345678000190"), "12345678000190");
    EXPECT_EQ(limparCNPJ(" 12.3 4 "), " 123 4 ");
}

class Credenciais : public teste::Conectado {
  protected:
    void SetUp() override {
        Conectado::SetUp();
        // API 7 by the platform's name in mixed case, API 8 another one with the same resource
        // name, and a resource whose endpoint is blank.
        banco.admin(
            "INSERT INTO zanto_mat.integracao_api (id_integracao_api, nome, usuario, senha, url) "
            "VALUES (7, 'Ecotrace', 'login@frigo.example', 'segredo', "
            "        'https://plataforma.example:8443'),"
            "       (8, 'OUTRA', 'outro', 'x', 'http://outra.example');"
            "INSERT INTO zanto_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, "
            "       nome_recurso, stored_procedure) VALUES "
            "  (71, 7, 'EnviaCorrelacionamentoAbate', '  https://plataforma.example:8443/correl  "
            "'),"
            "  (72, 7, 'ConsultaSequencial', '/api/sequencial'),"
            "  (73, 7, 'EscalaAbate', '   '),"
            "  (81, 8, 'CancelaPeso', 'http://outra.example/cancela');");
    }
    Connection* conexao() { return &Global_Library->DBXConnection; }
};

TEST_F(Credenciais, LidasPorNomeOuPorId) {
    const TFMXAutenticacao porNome(conexao(), 1, "ECOTRACE", 0);
    EXPECT_EQ(porNome.CNPJ(), "12345678000190");
    EXPECT_EQ(porNome.EMAIL(), "login@frigo.example");
    EXPECT_EQ(porNome.SENHA(), "segredo");
    EXPECT_EQ(porNome.BASEURL(), "https://plataforma.example:8443");
    EXPECT_EQ(porNome.HOST(), "plataforma.example");
    EXPECT_EQ(porNome.PORTA(), "8443");
    EXPECT_TRUE(porNome.IsDBX());
    EXPECT_EQ(porNome.DBNAME(), "");

    // A non-zero id selects by id and ignores the name.
    const TFMXAutenticacao porId(conexao(), 2, "ECOTRACE", 8);
    EXPECT_EQ(porId.EMAIL(), "outro");
    EXPECT_EQ(porId.HOST(), "outra.example");
    EXPECT_EQ(porId.CNPJ(), "12345678000271");

    // The name is compared upper-cased on the stored side only; no company, no API: empty.
    const TFMXAutenticacao nada(conexao(), 99, "ecotrace", 0);
    EXPECT_EQ(nada.CNPJ(), "");
    EXPECT_EQ(nada.EMAIL(), "");
    EXPECT_EQ(nada.BASEURL(), "");
    EXPECT_EQ(nada.HOST(), "");
}

TEST_F(Credenciais, ModoDeAcessoTrocadoPelasPropriedades) {
    TFMXAutenticacao credenciais(conexao(), 1, "ECOTRACE", 0);
    credenciais.setDBNAME("OUTRO");
    EXPECT_FALSE(credenciais.IsDBX());
    EXPECT_EQ(credenciais.SQLCONNECTION(), nullptr);
    credenciais.setSQLCONNECTION(conexao());
    EXPECT_TRUE(credenciais.IsDBX());
    EXPECT_EQ(credenciais.DBNAME(), "");
    EXPECT_EQ(credenciais.EMAIL(), "login@frigo.example");  // nothing reloaded
}

TEST_F(Credenciais, UrlEmBrancoSoRecusadaPorNomeDeBanco) {
    banco.admin("UPDATE zanto_mat.integracao_api SET url = '   ' WHERE id_integracao_api = 7");
    EXPECT_EQ(TFMXAutenticacao(conexao(), 1, "ECOTRACE", 0).BASEURL(), "   ");

    // The named database: a profile in the installation settings for this test database.
    teste::PastaTemporaria pasta;
    const auto& ambiente = teste::AmbienteTeste::atual();
    const std::string arquivo = pasta.caminho() + "/settings.ini";
    std::ofstream(arquivo) << "[database.PLATAFORMA]\nserver = " << banco.nomeServidor()
                           << "\nuser = " << ambiente.login
                           << "\npassword = " << ambiente.senhaLogin << "\n";
    teste::VariavelAmbiente configuracao("ZANTO_SETTINGS", arquivo);
    try {
        TFMXAutenticacao("PLATAFORMA", 1, "ECOTRACE", 0);
        ADD_FAILURE() << "a blank URL was accepted";
    } catch (const std::runtime_error& erro) {
        EXPECT_STREQ(erro.what(), "Atenção! URL não informada na API ECOTRACE");
    }
    banco.admin(
        "UPDATE zanto_mat.integracao_api SET url = 'http://p.example:81' "
        "WHERE id_integracao_api = 7");
    const TFMXAutenticacao nomeado("PLATAFORMA", 1, "ECOTRACE", 0);
    EXPECT_FALSE(nomeado.IsDBX());
    EXPECT_EQ(nomeado.DBNAME(), "PLATAFORMA");
    EXPECT_EQ(nomeado.PORTA(), "81");
    EXPECT_EQ(nomeado.CNPJ(), "12345678000190");

    TFMXRecursosAPI recursos("PLATAFORMA", "ECOTRACE", 0);
    EXPECT_EQ(recursos.ConsultaSequencialIA(), "/api/sequencial");
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO(), 72);
    EXPECT_THROW(TFMXAutenticacao("SEM_PERFIL", 1, "ECOTRACE", 0), std::runtime_error);
}

TEST_F(Credenciais, RecursosProcuradosPelaApiDoConstrutor) {
    struct Caso {
        const char* api;
        int idApi;
        const char* recurso;
        const char* endpoint;  // null: not configured
        int ultimoId;
    };
    const Caso casos[] = {
        {"ECOTRACE", 0, "EnviaCorrelacionamentoAbate", "https://plataforma.example:8443/correl",
         71},
        {"ecotrace", 0, "ConsultaSequencial", "/api/sequencial", 72},
        {"ECOTRACE", 0, "EscalaAbate", nullptr, 73},  // blank endpoint: the id stays
        {"ECOTRACE", 0, "CancelaPeso", nullptr, 0},   // configured for another API only
        {"ECOTRACE", 0, "enviacorrelacionamentoabate", nullptr, 0},  // resource name exactly
        {"IGNORADO", 8, "CancelaPeso", "http://outra.example/cancela", 81},
        {"ECOTRACE", 8, "ConsultaSequencial", nullptr, 0},
    };
    for (const auto& caso : casos) {
        TFMXRecursosAPI recursos(conexao(), caso.api, caso.idApi);
        EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO(), 0);
        if (caso.endpoint) {
            EXPECT_EQ(recursos.BuscarRecurso(caso.recurso), caso.endpoint) << caso.recurso;
        } else {
            try {
                recursos.BuscarRecurso(caso.recurso);
                ADD_FAILURE() << caso.recurso << " was found";
            } catch (const std::runtime_error& erro) {
                EXPECT_EQ(erro.what(),
                          std::string(caso.recurso) + " , Recurso não encontrado/não cadastrado");
            }
        }
        EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO(), caso.ultimoId) << caso.recurso;
    }
}

TEST_F(Credenciais, OsNoveGettersENomeDiferenteDaConsultaSequencial) {
    TFMXRecursosAPI recursos(conexao(), "ECOTRACE", 0);
    EXPECT_EQ(recursos.EnviaCorrelacionamentoAbate(), "https://plataforma.example:8443/correl");
    EXPECT_EQ(recursos.ConsultaSequencialIA(), "/api/sequencial");
    EXPECT_EQ(recursos.ULTIMOIDINTEGRACAO(), 72);
    using Getter = std::string (TFMXRecursosAPI::*)();
    const std::pair<Getter, const char*> ausentes[] = {
        {&TFMXRecursosAPI::EnviaClassificacaoAbate, "EnviaClassificacaoAbate"},
        {&TFMXRecursosAPI::SolicitaCodigoBarras, "SolicitaCodigoBarras"},
        {&TFMXRecursosAPI::EscalaAbate, "EscalaAbate"},
        {&TFMXRecursosAPI::CancelaPeso, "CancelaPeso"},
        {&TFMXRecursosAPI::CancelaPesoMorto, "CancelaPesoMorto"},
        {&TFMXRecursosAPI::AtualizaPesoResgate, "AtualizaPesoResgate"},
        {&TFMXRecursosAPI::AtualizaPeso, "AtualizaPeso"},
    };
    for (const auto& [getter, nome] : ausentes) {
        try {
            (recursos.*getter)();
            ADD_FAILURE() << nome;
        } catch (const std::runtime_error& erro) {
            EXPECT_EQ(erro.what(), std::string(nome) + " , Recurso não encontrado/não cadastrado");
        }
    }
}

}  // namespace
}  // namespace zanto
