#include "checkpoint/LinhaEstado.h"

namespace zanto {

namespace {

const char* nomeLeitor(int leitor) {
    return leitor == 2 ? "Leitor 2" : "Leitor 1";
}
Indicador indicadorLeitor(int leitor) {
    return leitor == 2 ? Indicador::Leitor2 : Indicador::Leitor1;
}

}  // namespace

LinhaEstado::LinhaEstado(CheckpointView& view, std::function<DateTime()> relogio)
    : view_(view), relogio_(std::move(relogio)) {}

std::string LinhaEstado::hora() const {
    return formatarData(relogio_ ? relogio_() : agoraLocal(), "hh:nn:ss");
}

void LinhaEstado::mostrar(Indicador indicador, EstadoIndicador estado, const std::string& texto,
                          const std::string& dica) {
    view_.mostrarIndicador(indicador, estado, texto, dica);
    if (aoMostrar) aoMostrar(indicador, estado, texto, dica);
}

void LinhaEstado::iniciar(bool conectado, const std::string& servidor) {
    if (conectado)
        bancoConectado(servidor);
    else
        bancoSemConexao("");
    leitorNaoUsado(1);
    leitorNaoUsado(2);
    mostrar(Indicador::Etiquetas, EstadoIndicador::Desligado, "Etiquetas: nenhuma impressa");
    plataformaNaoConfigurada();
    mostrar(Indicador::Painel, EstadoIndicador::Desligado, "Painel: nenhum evento perdido");
}

void LinhaEstado::bancoConectado(const std::string& servidor) {
    semBanco_ = false;
    mostrar(Indicador::Banco, EstadoIndicador::Ok, "Banco: conectado (" + servidor + ")");
}

void LinhaEstado::bancoPerdido(const std::string& erro) {
    // After a failed reconnection the station stays without its database until one succeeds.
    if (semBanco_) return;
    mostrar(Indicador::Banco, EstadoIndicador::Alerta, "Banco: reconectando", erro);
}

void LinhaEstado::bancoSemConexao(const std::string& erro) {
    semBanco_ = true;
    mostrar(Indicador::Banco, EstadoIndicador::Falha, "Banco: sem banco de dados (" + hora() + ")",
            erro);
}

void LinhaEstado::leitorNaoUsado(int leitor) {
    mostrar(indicadorLeitor(leitor), EstadoIndicador::Desligado,
            std::string(nomeLeitor(leitor)) + ": não usado");
}

void LinhaEstado::leitorAberto(int leitor, const std::string& porta) {
    mostrar(indicadorLeitor(leitor), EstadoIndicador::Ok,
            std::string(nomeLeitor(leitor)) + ": aberto (" + porta + ")");
}

void LinhaEstado::leitorIndisponivel(int leitor, const std::string& porta) {
    mostrar(indicadorLeitor(leitor), EstadoIndicador::Falha,
            std::string(nomeLeitor(leitor)) + ": indisponível (" + porta + ")");
}

void LinhaEstado::leitorPerdido(int leitor, const std::string& porta) {
    mostrar(indicadorLeitor(leitor), EstadoIndicador::Falha,
            std::string(nomeLeitor(leitor)) + ": perdido (" + porta + ", " + hora() + ")");
}

void LinhaEstado::etiquetaImpressa(const std::string& etiqueta) {
    mostrar(Indicador::Etiquetas, EstadoIndicador::Ok,
            "Etiquetas: " + etiqueta + " impressa às " + hora());
}

void LinhaEstado::etiquetaFalhou(const std::string& etiqueta, const std::string& erro) {
    mostrar(Indicador::Etiquetas, EstadoIndicador::Falha,
            "Etiquetas: " + etiqueta + " falhou às " + hora(), erro);
}

void LinhaEstado::plataformaNaoConfigurada() {
    mostrar(Indicador::Plataforma, EstadoIndicador::Desligado, "Plataforma: não configurada");
}

void LinhaEstado::plataformaConfigurada() {
    mostrar(Indicador::Plataforma, EstadoIndicador::Desligado, "Plataforma: nenhum envio");
}

void LinhaEstado::plataformaEntregue(long long ms) {
    mostrar(Indicador::Plataforma, EstadoIndicador::Ok,
            "Plataforma: entregue em " + std::to_string(ms) + " ms às " + hora());
}

void LinhaEstado::plataformaFalhou(const std::string& erro) {
    mostrar(Indicador::Plataforma, EstadoIndicador::Falha, "Plataforma: falhou às " + hora(), erro);
}

void LinhaEstado::plataformaRecusou(const std::string& texto) {
    mostrar(Indicador::Plataforma, EstadoIndicador::Alerta,
            "Plataforma: recusado às " + hora() + (texto.empty() ? "" : ": " + texto), texto);
}

void LinhaEstado::plataformaNaoEnviada(const std::string& motivo) {
    mostrar(Indicador::Plataforma, EstadoIndicador::Alerta, "Plataforma: não enviado às " + hora(),
            motivo);
}

void LinhaEstado::plataformaDesfeita(const std::string& erro) {
    mostrar(Indicador::Plataforma, EstadoIndicador::Falha,
            "Plataforma: entregue, mas o registro foi desfeito (" + hora() + ")", erro);
}

void LinhaEstado::eventosNaoGravados(long long total, const std::string& erro) {
    mostrar(Indicador::Painel, EstadoIndicador::Alerta,
            "Painel: " + std::to_string(total) +
                (total == 1 ? " evento não gravado (" : " eventos não gravados (") + hora() + ")",
            erro);
}

}  // namespace zanto
