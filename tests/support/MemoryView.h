#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "state/CheckpointView.h"

namespace zanto::teste {

// The checkpoint screen kept in memory: records what the controller shows, and lets a test
// answer the screen's dialogs.
class MemoryView : public CheckpointView {
public:
    struct Linha {
        std::string texto;
        Cor cor = Cor::Branco;
        int tamanho = 0;
    };

    std::map<Campo, std::string> textos;
    Linha linhaMensagem, linhaTecnica;
    std::string tituloCracha, atalhoCracha;
    std::set<Aviso> avisos;
    std::vector<std::string> legendaIdade;
    std::set<Area> habilitadas, destacadas;
    std::map<Area, Cor> cores;
    Area focada = Area::Lote;
    bool textoSelecionado = false;
    LayoutGeneroCarimbo layoutGeneroCarimbo = LayoutGeneroCarimbo::Ambos;
    bool linhaClassificacao = true;
    int alturaTela = 0;
    bool rfidVisivel = true;
    std::set<Botao> botoesOcultos, botoesDesabilitados;
    std::set<Lampada> lampadasOcultas;
    struct EstadoLinha {
        EstadoIndicador estado = EstadoIndicador::Desligado;
        std::string texto, dica;
    };
    std::map<Indicador, EstadoLinha> indicadores;  // the status line
    int ordenacoesBarra = 0;
    bool quadroSequencias = false;
    ResultSet sequenciasGeradas;
    int atualizacoesSequencias = 0;
    std::map<Lista, ItensLista> listas;
    std::map<Lista, int> selecao;
    std::vector<std::string> siglasMotivos;
    std::vector<bool> marcados;
    std::string textoMotivos;
    bool motivosAbertos = false;
    bool teclasTela = true;
    struct Notificacao {
        std::string texto;
        int tamanho;
        bool som;
    };
    std::vector<Notificacao> notificacoes;
    std::vector<std::string> perguntas;  // titles of the text prompts shown
    std::vector<std::optional<std::string>> respostas;  // answers given, in order
    std::vector<std::optional<std::size_t>> escolhasLote;  // lot picker answers, in order
    ResultSet ultimoLotes;
    int timerMensagem = 0;  // interval while running, 0 when stopped
    // Label printing.
    bool sequenciaVisivel = false, sequenciaFocada = false;
    std::string sequenciaReimpressao;          // the text of the reprint-sequence entry
    std::vector<std::string> mensagensSimples;  // OK-only message boxes shown
    // Selection dialog answers, in order; without one the dialog's initial ticks count.
    std::vector<SelecaoEtiquetas> selecoesEtiquetas;
    int selecoesMostradas = 0;
    // Printer choice answers (the chosen entries), in order; without one the dialog is closed
    // without OK.
    std::vector<std::vector<std::string>> escolhasPorta;
    std::vector<int> dialogosPorta;  // how many ports each printer choice showed
    int cargasGRF = 0;

    void definirTexto(Campo campo, const std::string& texto) override { textos[campo] = texto; }
    std::string texto(Campo campo) const override {
        const auto achado = textos.find(campo);
        return achado == textos.end() ? std::string() : achado->second;
    }
    void mensagem(const std::string& texto, Cor cor) override {
        linhaMensagem = {texto, cor, 0};
        mensagensMostradas.push_back(texto);
    }
    std::vector<std::string> mensagensMostradas;  // every text of the message line, in order
    int pinturas = 0;                             // processarPinturas calls
    void corMensagem(Cor cor) override { linhaMensagem.cor = cor; }
    void mensagemTecnica(const std::string& texto, Cor cor, int tamanhoFonte) override {
        linhaTecnica = {texto, cor, tamanhoFonte};
    }
    void definirTituloCracha(const std::string& titulo, const std::string& atalho) override {
        tituloCracha = titulo;
        atalhoCracha = atalho;
    }
    void mostrarAviso(Aviso aviso, bool visivel) override {
        if (visivel) avisos.insert(aviso);
        else avisos.erase(aviso);
    }
    void definirLegendaIdade(const std::vector<std::string>& linhas) override { legendaIdade = linhas; }
    void habilitarArea(Area area, bool sim) override {
        if (sim) habilitadas.insert(area);
        else habilitadas.erase(area);
    }
    bool areaHabilitada(Area area) const override { return habilitadas.count(area) > 0; }
    void destacarAtalho(Area area, bool sim) override {
        if (sim) destacadas.insert(area);
        else destacadas.erase(area);
    }
    void focar(Area area, bool selecionar) override {
        focada = area;
        textoSelecionado = selecionar;
    }
    void colorirCampo(Area area, Cor cor) override { cores[area] = cor; }
    void definirLayoutGeneroCarimbo(LayoutGeneroCarimbo layout) override {
        layoutGeneroCarimbo = layout;
    }
    void mostrarLinhaClassificacao(bool visivel, int altura) override {
        linhaClassificacao = visivel;
        alturaTela = altura;
    }
    void mostrarRFID(bool visivel) override { rfidVisivel = visivel; }
    void mostrarBotao(Botao botao, bool visivel) override {
        if (visivel) botoesOcultos.erase(botao);
        else botoesOcultos.insert(botao);
    }
    void habilitarBotao(Botao botao, bool sim) override {
        if (sim) botoesDesabilitados.erase(botao);
        else botoesDesabilitados.insert(botao);
    }
    void mostrarIndicador(Indicador indicador, EstadoIndicador estado, const std::string& texto,
                          const std::string& dica) override {
        indicadores[indicador] = {estado, texto, dica};
    }
    void mostrarLampada(Lampada lampada, bool visivel) override {
        if (visivel) lampadasOcultas.erase(lampada);
        else lampadasOcultas.insert(lampada);
    }
    void ordenarBotoesBarra() override { ++ordenacoesBarra; }
    void mostrarQuadroSequencias(bool visivel) override { quadroSequencias = visivel; }
    void definirSequenciasGeradas(const ResultSet& linhas) override {
        sequenciasGeradas = linhas;
        ++atualizacoesSequencias;
    }
    void definirItens(Lista lista, const ItensLista& novos) override {
        listas[lista] = novos;
        selecao[lista] = -1;
    }
    void selecionarItem(Lista lista, int indice) override { selecao[lista] = indice; }
    int itemSelecionado(Lista lista) const override {
        const auto achado = selecao.find(lista);
        return achado == selecao.end() ? -1 : achado->second;
    }
    int quantidadeItens(Lista lista) const override {
        const auto achado = listas.find(lista);
        return achado == listas.end() ? 0 : int(achado->second.chaves.size());
    }
    ItensLista itens(Lista lista) const override {
        const auto achado = listas.find(lista);
        return achado == listas.end() ? ItensLista{} : achado->second;
    }
    void fecharLista(Lista) override {}
    void definirMotivos(const std::vector<std::string>& siglas) override {
        siglasMotivos = siglas;
        marcados.assign(siglas.size(), false);
    }
    std::vector<std::string> motivos() const override { return siglasMotivos; }
    void marcarMotivos(const std::vector<bool>& novos) override { marcados = novos; }
    std::vector<bool> motivosMarcados() const override { return marcados; }
    void definirTextoMotivos(const std::string& texto) override { textoMotivos = texto; }
    void abrirListaMotivos(bool aberta) override { motivosAbertos = aberta; }
    bool listaMotivosAberta() const override { return motivosAbertos; }
    void definirTeclasTela(bool ativas) override { teclasTela = ativas; }
    void notificar(const std::string& texto, int tamanho, bool som) override {
        notificacoes.push_back({texto, tamanho, som});
    }
    std::optional<std::string> perguntarTexto(const std::string& titulo,
                                              const std::string&) override {
        perguntas.push_back(titulo);
        if (respostas.empty()) return std::nullopt;
        auto resposta = respostas.front();
        respostas.erase(respostas.begin());
        return resposta;
    }
    std::optional<std::size_t> escolherLote(const ResultSet& lotes) override {
        ultimoLotes = lotes;
        if (escolhasLote.empty()) return std::nullopt;
        auto escolha = escolhasLote.front();
        escolhasLote.erase(escolhasLote.begin());
        return escolha;
    }
    void iniciarTimerMensagem(int intervaloMs) override { timerMensagem = intervaloMs; }
    void pararTimerMensagem() override { timerMensagem = 0; }
    void processarPinturas() override { ++pinturas; }

    void mostrarSequenciaReimpressao(bool visivel) override { sequenciaVisivel = visivel; }
    void focarSequenciaReimpressao() override { sequenciaFocada = true; }
    void limparSequenciaReimpressao() override { sequenciaReimpressao.clear(); }
    std::string textoSequenciaReimpressao() const override { return sequenciaReimpressao; }
    double valorSequenciaReimpressao() const override {
        // The numeric edit's reading: the digits of the text, 0 when there are none.
        std::string digitos = "0";
        for (char c : sequenciaReimpressao)
            if (c >= '0' && c <= '9') digitos += c;
        return std::stod(digitos);
    }
    void mensagemSimples(const std::string& texto) override { mensagensSimples.push_back(texto); }
    SelecaoEtiquetas selecionarEtiquetasReimpressao() override {
        ++selecoesMostradas;
        if (selecoesEtiquetas.empty()) return {};
        SelecaoEtiquetas resposta = selecoesEtiquetas.front();
        selecoesEtiquetas.erase(selecoesEtiquetas.begin());
        return resposta;
    }
    void escolherPortaImpressora(std::string& porta) override {
        dialogosPorta.push_back(1);
        if (auto escolha = proximaEscolhaPorta()) porta = escolha->at(0);
    }
    void escolherPortasImpressora(std::string& identificacao, std::string& couro) override {
        dialogosPorta.push_back(2);
        if (auto escolha = proximaEscolhaPorta()) {
            identificacao = escolha->at(0);
            couro = escolha->at(1);
        }
    }
    void carregarArquivosGRF() override { ++cargasGRF; }

private:
    std::optional<std::vector<std::string>> proximaEscolhaPorta() {
        if (escolhasPorta.empty()) return std::nullopt;
        auto escolha = escolhasPorta.front();
        escolhasPorta.erase(escolhasPorta.begin());
        return escolha;
    }
};

}  // namespace zanto::teste
