// Events of the single-choice lists: entering and leaving them, incremental search by typing,
// the keys that store a choice and move on, and the lookup of scanned values.
#include <QString>

#include "data/GlobalLibrary.h"
#include "registration/RegistrationRules.h"

namespace zanto {

namespace {

constexpr int kEnter = 13;
constexpr int kSetaEsquerda = 37, kSetaBaixo = 40;
constexpr int kF1 = 112, kF12 = 123;

bool teclaQueAvanca(int codigo) {
    return codigo == kEnter || (codigo >= kF1 && codigo <= kF12);
}
bool seta(int codigo) {
    return codigo >= kSetaEsquerda && codigo <= kSetaBaixo;
}

// The key code taken as a character, as the list's search appends it.
std::string caractereDaTecla(int codigo) {
    if (codigo < 0 || codigo > 0xFFFF) return {};
    return QString(QChar(char16_t(codigo))).toStdString();
}

}  // namespace

std::string& RegistrationRules::pesquisaDaLista(Lista lista) {
    switch (lista) {
        case Lista::Raca:
            return pesquisaRaca;
        case Lista::Tipificacao:
            return pesquisaTipificacao;
        case Lista::Qualidade:
            return pesquisaQualidade;
        case Lista::Genero:
            return pesquisaGenero;
        case Lista::Carimbo:
            break;
    }
    return pesquisaCarimbo;
}

void RegistrationRules::ListaEnter(Lista lista) {
    view_.definirTeclasTela(false);
    pesquisaDaLista(lista).clear();
}

void RegistrationRules::ListaExit(Lista lista) {
    view_.definirTeclasTela(true);
    switch (lista) {
        case Lista::Raca:
            GuardarRaca();
            break;
        case Lista::Tipificacao:
            GuardarTipificacao();
            break;
        case Lista::Qualidade:
            GuardarQualidade();
            break;
        case Lista::Genero:
            DBLkGeneroExit();
            break;
        case Lista::Carimbo:
            break;
    }
}

void RegistrationRules::ListaCloseUp(Lista lista) {
    pesquisaDaLista(lista).clear();
}

std::optional<int> RegistrationRules::ListaKeyDown(Lista lista, int codigoTecla) {
    if (teclaQueAvanca(codigoTecla)) {
        switch (lista) {
            case Lista::Raca:
                if (regimeAutomatico()) ClassificarRaca();
                break;
            case Lista::Tipificacao:
                AplicarTipificacao();
                break;
            case Lista::Qualidade:
                AplicarQualidade();
                break;
            case Lista::Genero:
                AplicarGenero();
                break;
            case Lista::Carimbo:
                AplicarCarimbo();
                break;
        }
        view_.definirTeclasTela(true);
        return codigoTecla == kEnter ? atalho::Nenhum : codigoTecla;
    }
    std::string& pesquisa = pesquisaDaLista(lista);
    if (seta(codigoTecla)) {
        pesquisa.clear();
        return std::nullopt;
    }
    pesquisa += caractereDaTecla(codigoTecla);
    // First row whose shown text starts with the search, ignoring case; none: no change.
    try {
        const QString procurado = QString::fromStdString(pesquisa);
        const ItensLista itens = view_.itens(lista);
        for (std::size_t i = 0; i < itens.textos.size(); ++i)
            if (QString::fromStdString(itens.textos[i])
                    .startsWith(procurado, Qt::CaseInsensitive)) {
                view_.selecionarItem(lista, int(i));
                return std::nullopt;
            }
    } catch (const std::exception&) {
        // A failed search changes nothing and shows nothing.
    }
    return std::nullopt;
}

// ---- Scanned values -------------------------------------------------------------------------

void RegistrationRules::LocalizarRaca(double codigoRaca) {
    try {
        Query q(conexaoPrincipal(),
                "SELECT r.id_raca FROM zanto_pec.raca r WHERE r.codigo_raca = :CODIGO_RACA");
        q.bind("CODIGO_RACA", Value(codigoRaca));
        ResultSet raca = q.abrir();
        if (raca.vazio()) return;
        const Value id = raca.campo("ID_RACA");
        const ItensLista itens = view_.itens(Lista::Raca);
        for (std::size_t i = 0; i < itens.chaves.size(); ++i)
            if (itens.chaves[i] == id) {
                view_.selecionarItem(Lista::Raca, int(i));
                return;
            }
    } catch (const std::exception&) {
        // A scanned value that cannot be found leaves the selection as it is.
    }
}

namespace {

void localizarChave(CheckpointView& view, Lista lista, double chave) {
    const ItensLista itens = view.itens(lista);
    const Value procurada(chave);
    for (std::size_t i = 0; i < itens.chaves.size(); ++i)
        if (itens.chaves[i] == procurada) {
            view.selecionarItem(lista, int(i));
            return;
        }
}

}  // namespace

void RegistrationRules::LocalizarTipificacao(double id) {
    localizarChave(view_, Lista::Tipificacao, id);
}

void RegistrationRules::LocalizarQualidade(double id) {
    localizarChave(view_, Lista::Qualidade, id);
}

void RegistrationRules::LocalizarGenero(double id) {
    localizarChave(view_, Lista::Genero, id);
}

}  // namespace zanto
