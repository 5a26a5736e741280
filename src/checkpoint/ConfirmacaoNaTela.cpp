// What the screen does with a confirmation's outcome: the refusal's field, the failure's lines,
// and after the commit the labels, the platform's status, the next animal and "CONFIRMADO!".
#include "checkpoint/ConfirmacaoNaTela.h"

#include <optional>
#include <string>
#include <variant>

#include "checkpoint/FalhaEtiqueta.h"
#include "system/PontoFalha.h"
#include "registration/RegistrationUtil.h"

namespace zanto {

namespace {

// The status line hears what became of the report once the registration is stored.
void avisarPlataforma(const EventosEstacao& eventos, const ResultadoCorrelacionamento& resultado,
                      long long ms) {
    using Situacao = ResultadoCorrelacionamento::Situacao;
    switch (resultado.situacao) {
        case Situacao::Entregue:
            return EventosEstacao::chamar(eventos.aoEntregarPlataforma, ms);
        case Situacao::Recusado:
            return EventosEstacao::chamar(eventos.aoRecusarPlataforma, resultado.mensagem);
        case Situacao::NaoEnviado:
            return EventosEstacao::chamar(eventos.aoNaoEnviarPlataforma, resultado.mensagem);
    }
}

}  // namespace

void ConfirmacaoNaTela::confirmar() {
    EventosEstacao::chamar(tela_.eventos.aoIniciarConfirmacao);
    try {
        if (const auto recusa = regras_.verificarConfirmacao()) {
            mostrarRecusa(*recusa);
        } else {
            // The panel of generated sequences is read again whatever the outcome.
            try {
                concluir(regras_.gravarConfirmacao());
            } catch (...) {
                passos_.AtualizarSequenciasGeradas();
                throw;
            }
            passos_.AtualizarSequenciasGeradas();
        }
    } catch (...) {
        voltarAoBrinco();
        throw;
    }
    voltarAoBrinco();
}

// With a wand reader the focus goes back to the ear-tag field, whatever the outcome.
void ConfirmacaoNaTela::voltarAoBrinco() {
    if (!(tela_.Parametros.tipo_leitor == Value("L"))) return;
    tela_.operacaoTela.atalhoAcionado = atalho::F2;
    passos_.AcionarAtalho();
}

void ConfirmacaoNaTela::concluir(const ResultadoConfirmacao& resultado) {
    if (const auto* recusa = std::get_if<ConfirmacaoRecusada>(&resultado))
        return mostrarRecusa(*recusa);
    if (const auto* falha = std::get_if<ConfirmacaoFalhou>(&resultado)) return mostrarFalha(*falha);
    if (const auto* gravada = std::get_if<ConfirmacaoGravada>(&resultado))
        return concluirGravada(*gravada);
    // No answer to the commit: the commit's wait has said what the look-up found.
}

void ConfirmacaoNaTela::mostrarRecusa(const ConfirmacaoRecusada& recusa) {
    if (!recusa.mensagem.empty()) view_.mensagem(recusa.mensagem, recusa.cor);
    if (recusa.campo) {
        EventosEstacao::chamar(tela_.eventos.aoRecusarConfirmacao, recusa.mensagem, *recusa.campo);
        tela_.operacaoTela.atalhoAcionado = *recusa.campo;
    }
    passos_.DestacarAtalhos();
    if (recusa.noBanco) passos_.AtualizarConfirmacao();
    if (!recusa.mensagemTecnica.empty())
        view_.mensagemTecnica(recusa.mensagemTecnica, Cor::Branco, 11);
}

void ConfirmacaoNaTela::mostrarFalha(const ConfirmacaoFalhou& falha) {
    if (falha.falhaPlataforma) {
        EventosEstacao::chamar(tela_.eventos.aoFalharPlataforma, falha.erro);
        view_.mensagem("Falha na Integração Ecotrace - Correlacionamento", Cor::Vermelho);
        tela_.operacaoTela.atalhoAcionado = atalho::F12;
        passos_.DestacarAtalhos();
    }
    EventosEstacao::chamar(tela_.eventos.aoFalharConfirmacao, falha.erro);
    if (falha.entregueEDesfeita)
        EventosEstacao::chamar(tela_.eventos.aoDesfazerAposEntrega, falha.erro);
    view_.mensagemTecnica("Mensagem Técnica: " + falha.erro, Cor::Branco, 11);
}

void ConfirmacaoNaTela::concluirGravada(const ConfirmacaoGravada& g) {
    bool gravado = true;  // committed and not removed since
    try {
        pontoFalha("after-commit");
        if (tela_.Parametros.metodoIdentificaAnimalAbate == Value("E")) {
            // A failed identification label removes the registration it was printed for.
            gravado = false;
            passos_.EmitirEtiquetaIdentificacao();
            gravado = true;
        }
        if (g.plataforma) avisarPlataforma(tela_.eventos, *g.plataforma, g.msPlataforma);
        // The registration is final now, so a failed hide label keeps it. The screen still moves
        // on to the next animal, where confirming again cannot register this one twice, and the
        // failure, with this registration's sequence, replaces "CONFIRMADO!": the operator
        // reprints the label with "Ultima Etiqueta".
        std::optional<std::string> falhaCouro;
        try {
            passos_.EmitirEtiquetaCouro();
        } catch (const std::exception& erro) {
            falhaCouro = erro.what();
        }
        tela_.operacaoTela.atalhoAcionado = atalho::ProximoAnimal;
        passos_.AcionarAtalho();
        passos_.LimparIdentificadorRFID();
        if (falhaCouro)
            mostrarFalhaEtiqueta(view_, g.sequenciaAbate, *falhaCouro);
        else
            view_.mensagem("CONFIRMADO!", Cor::Branco);
        if (g.plataforma && !g.plataforma->aviso.empty())
            view_.mensagemTecnica("Mensagem Técnica: " + g.plataforma->aviso, Cor::Branco, 11);
        EventosEstacao::chamar(tela_.eventos.aoConfirmar, g.idRegistroAbate, g.idLoteAbate,
                               g.sequenciaAbate);
    } catch (const std::exception& erro) {
        if (g.conexao) registro::desfazerSeAberta(*g.conexao);
        EventosEstacao::chamar(tela_.eventos.aoFalharConfirmacao, std::string(erro.what()));
        if (g.plataforma && g.plataforma->chegou()) {
            if (gravado)
                avisarPlataforma(tela_.eventos, *g.plataforma, g.msPlataforma);
            else
                EventosEstacao::chamar(tela_.eventos.aoDesfazerAposEntrega,
                                       std::string(erro.what()));
        }
        view_.mensagemTecnica(std::string("Mensagem Técnica: ") + erro.what(), Cor::Branco, 11);
    }
}

}  // namespace zanto
