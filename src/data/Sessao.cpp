#include "data/Sessao.h"

#include <stdexcept>

#include "data/GlobalLibrary.h"
#include "system/InstallationSettings.h"
#include "system/Query.h"
#include "system/ServerName.h"
#include "system/SqlDialect.h"
#include "system/Text.h"

namespace zanto {

namespace {
constexpr const char* kPapel = "ZANTO_USER";
}

void prepararSessaoBanco(Connection& conexao, double empresa) {
    // 1. The role, enabled with the installation's password. PostgreSQL roles have no password
    //    of their own: the database checks it, then the session takes the role.
    Query papel(conexao, "SELECT zanto.habilitar_papel(:PAPEL, :SENHA)");
    papel.bind("PAPEL", kPapel).bind("SENHA", configuracaoInstalacao().senhaPapel);
    papel.abrir();
    //    With it, the server's own backstop for a transaction left open by a stuck client: the
    //    session is ended after this long idle inside a transaction. Far above any sound
    //    confirmation (seconds), so it never fires in normal work.
    conexao.executarDireto("SET ROLE zanto_user; SET idle_in_transaction_session_timeout = '60s'");
    // 2. The session's language and format settings.
    Query(conexao, dialeto::bloco("ZANTO.SET_NLS_PARAMETERS")).abrir();
    // 3. The session company.
    Query bloco(conexao, dialeto::bloco("ZANTO.PKG_ZANTO.SET_EMPRESA", {"empresa"}));
    bloco.bind("empresa", empresa);
    bloco.abrir();
}

std::unique_ptr<Connection> abrirBancoNomeado(const std::string& nome) {
    const auto& perfis = configuracaoInstalacao().bancosNomeados;
    const auto achado = perfis.find(maiusculas(aparar(nome)));
    if (achado == perfis.end() || achado->second.servidor.empty() || achado->second.usuario.empty())
        throw std::runtime_error("O banco de dados \"" + nome +
                                 "\" não está configurado na instalação ([database." + nome +
                                 "] com server e user).");
    ConnectionParams params = lerNomeServidor(achado->second.servidor);
    params.user = achado->second.usuario;
    params.password = achado->second.senha;
    const double empresa = Global_Library ? Global_Library->empresaSessao() : 0.0;
    auto conexao = std::make_unique<Connection>();
    conexao->aoConectar = [empresa](Connection& c) { prepararSessaoBanco(c, empresa); };
    conexao->open(params);
    return conexao;
}

}  // namespace zanto
