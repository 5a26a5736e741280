#include "registration/ConfirmacaoNoBanco.h"

#include <string>

#include "data/GlobalLibrary.h"
#include "system/DatabaseError.h"
#include "system/Diagnostico.h"
#include "system/Query.h"
#include "registration/RegistrationUtil.h"

namespace zanto {

bool ConfirmacaoNoBanco::confirmar(Connection& conexao) {
    segundosMostrados_ = -1;
    const ServidorConectado s = servidorConectado(conexao);
    servidor_ = s.host + ":" + s.porta;
    processo_ = conexao.processoServidor();
    try {
        conexao.confirmar([this](std::chrono::milliseconds esperado) { aguardando(esperado); });
        return true;
    } catch (const ConfirmacaoIncerta& erro) {
        verificarRegistro(erro.what());
        return false;
    }
}

void ConfirmacaoNoBanco::aguardando(std::chrono::milliseconds esperado) {
    // A commit waits on a server that has not answered (a synchronous standby lost, a network
    // cut): the line says so, with the seconds counting, so that it never stands still silently.
    const long long segundos = std::chrono::duration_cast<std::chrono::seconds>(esperado).count();
    if (esperado >= avisoEspera && segundos != segundosMostrados_) {
        segundosMostrados_ = segundos;
        view_.mensagem("Aguardando a CONFIRMAÇÃO do banco de dados... " + std::to_string(segundos) +
                           " s",
                       Cor::Branco);
    }
    view_.processarPinturas();
}

void ConfirmacaoNoBanco::verificarRegistro(const std::string& motivo) {
    view_.mensagemTecnica("Mensagem Técnica: " + motivo, Cor::Branco, 11);
    view_.processarPinturas();
    const TRegistroAbate& r = tela_.RegistroAbate;
    try {
        // Connects again (through the host list: the current primary) and looks the animal's
        // registration up by its ear tag and the id this confirmation gave it.
        Connection& conexao = conexaoPrincipal();
        const ServidorConectado s = servidorConectado(conexao);
        const bool mesmoServidor = s.host + ":" + s.porta == servidor_;
        bool gravado = false, pendente = false;
        conexao.comLimiteDeTempo(std::chrono::seconds(5), [&] {
            Query q(conexao,
                    "SELECT COUNT(*) AS N FROM zanto_pec.registro_abate "
                    "WHERE id_registro_abate = CAST(:ID AS numeric) "
                    "AND numero_brinco IS NOT DISTINCT FROM CAST(:BRINCO AS varchar)");
            q.bind("ID", r.idRegistroAbate).bind("BRINCO", registro::paraGravar(r.numeroBrinco));
            gravado = q.abrir().campo("N") != Value(0);
            // Not written (yet), on the very server that had the COMMIT, whose process for it is
            // still there: the commit may still land (a synchronous standby that comes back).
            if (!gravado && mesmoServidor) {
                Query p(conexao, "SELECT COUNT(*) AS N FROM pg_stat_activity WHERE pid = :PID");
                p.bind("PID", Value(processo_));
                pendente = p.abrir().campo("N") != Value(0);
            }
        });
        if (pendente)
            view_.mensagem("Confirmação sem resposta: o registro está PENDENTE no banco de dados. "
                           "CONFIRME novamente!",
                           Cor::Vermelho);
        else if (gravado)
            view_.mensagem("Confirmação sem resposta, mas o registro ESTÁ GRAVADO no banco de dados.",
                           Cor::Azul);
        else
            view_.mensagem("Confirmação sem resposta: o registro NÃO está gravado. "
                           "CONFIRME novamente!",
                           Cor::Vermelho);
    } catch (const std::exception& erro) {
        view_.mensagemTecnica("Mensagem Técnica: " + motivo + " / " + erro.what(), Cor::Branco, 11);
        view_.mensagem("Confirmação sem resposta e sem banco para verificar: CONFIRME novamente!",
                       Cor::Vermelho);
    }
}

}  // namespace zanto
