// Events of the single-choice lists: entering and leaving them, incremental search by typing,
// and the keys that store a choice and move on.
#include <QString>

#include "registration/EventosListas.h"

namespace zanto {

namespace {

constexpr int kEnter = 13;
constexpr int kSetaEsquerda = 37, kSetaBaixo = 40;
constexpr int kF1 = 112, kF12 = 123;

bool teclaQueAvanca(int codigo) {
    return codigo == kEnter || (codigo >= kF1 && codigo <= kF12);
}
// The four arrow codes are consecutive, 37 to 40, so the two ends are enough.
bool seta(int codigo) {
    return codigo >= kSetaEsquerda && codigo <= kSetaBaixo;
}

// The key code taken as a character, as the list's search appends it.
std::string caractereDaTecla(int codigo) {
    // Codes that do not fit one UTF-16 unit add nothing to the search. Code 65, for instance,
    // gives "A".
    if (codigo < 0 || codigo > 0xFFFF) return {};
    return QString(QChar(char16_t(codigo))).toStdString();
}

}  // namespace

// Returns a reference, so callers clear or extend the list's own text. Carimbo leaves the switch
// and is served by the final return.
std::string& EventosListas::pesquisaDaLista(Lista lista) {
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

// Switches the screen keys off while the list has the focus; ListaExit, or a key that advances,
// switches them on again.
void EventosListas::ListaEnter(Lista lista) {
    view_.definirTeclasTela(false);
    pesquisaDaLista(lista).clear();
}

// Stores the choice even when the user leaves without Enter or an F-key. Carimbo stores nothing
// here; its choice is applied only in ListaKeyDown.
void EventosListas::ListaExit(Lista lista) {
    view_.definirTeclasTela(true);
    switch (lista) {
        case Lista::Raca:
            listas_.GuardarRaca();
            break;
        case Lista::Tipificacao:
            listas_.GuardarTipificacao();
            break;
        case Lista::Qualidade:
            listas_.GuardarQualidade();
            break;
        case Lista::Genero:
            listas_.DBLkGeneroExit();
            break;
        case Lista::Carimbo:
            break;
    }
}

void EventosListas::ListaCloseUp(Lista lista) {
    pesquisaDaLista(lista).clear();
}

// A key takes one of three paths: Enter and F1 to F12 apply the choice and hand back a shortcut,
// arrows reset the search, and other keys extend it. Typing codes 65 and 66 searches for "AB" and
// selects the first row starting with "ab" in any case.
std::optional<int> EventosListas::ListaKeyDown(Lista lista, int codigoTecla) {
    if (teclaQueAvanca(codigoTecla)) {
        switch (lista) {
            case Lista::Raca:
                // Guarded because ClassificarRaca flips the flag outside the automatic regime, and
                // merely confirming the list would then change the disqualification. In that case
                // the breed is stored by ListaExit.
                if (desclassificacao_.regimeAutomatico()) desclassificacao_.ClassificarRaca();
                break;
            case Lista::Tipificacao:
                listas_.AplicarTipificacao();
                break;
            case Lista::Qualidade:
                listas_.AplicarQualidade();
                break;
            case Lista::Genero:
                listas_.AplicarGenero();
                break;
            case Lista::Carimbo:
                listas_.AplicarCarimbo();
                break;
        }
        view_.definirTeclasTela(true);
        return codigoTecla == kEnter ? atalho::Nenhum : codigoTecla;
    }
    std::string& pesquisa = pesquisaDaLista(lista);
    if (seta(codigoTecla)) {
        // An arrow moves away from the row the search found, so the next typed character starts a
        // new search.
        pesquisa.clear();
        return std::nullopt;
    }
    // The character is added before the rows are tested and stays even if none matches; an arrow,
    // closing the list or entering it again clears the text.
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

}  // namespace zanto
