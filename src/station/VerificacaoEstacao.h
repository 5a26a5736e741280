#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zanto {

// What the station check connects with: the same values the host hands the library.
struct AcessoVerificacao {
    std::string servidor;  // "[host[:port]/]database"
    std::string usuario;
    std::string senha;
    std::string empresa;  // DEFAULT COMPANY, as text
    // A program that, run with --probe-display, loads the Qt platform plugin, creates a window,
    // prints "platform NAME" and exits 0 (the host program itself); empty: no display item.
    std::string programaTela;
};

// One line of the station check: what was checked, whether it passed, what was found and, when
// it failed, what to do about it.
struct ItemVerificacao {
    std::string nome;
    bool ok = false;
    std::string detalhe;
    std::string acao;
};

// Checks a station the way the screen would use it: the display, the database and its session, the
// clocks, the station's rows, today's schedule, the reader ports, the label ports and layouts, and
// the traceability platform. Nothing is printed, written to the database or sent to a printer; the
// platform is only asked for a token. Each item is reported to aoVerificar as soon as it is
// known, then returned with the others.
std::vector<ItemVerificacao> verificarEstacao(
    const AcessoVerificacao& acesso,
    const std::function<void(const ItemVerificacao&)>& aoVerificar = {});

// "OK      name: detail" or "FAILED  name: detail" with the action on the next line.
std::string linhaVerificacao(const ItemVerificacao& item);
// The whole result as one JSON object: {"ok":..., "checks":[{"name","ok","detail","action"}]}.
std::string relatorioJsonVerificacao(const std::vector<ItemVerificacao>& itens);
bool verificacaoAprovada(const std::vector<ItemVerificacao>& itens);

}  // namespace zanto
