#pragma once

#include <string>
#include <vector>

#include "Consultas.h"

namespace painel {

// The panel's pages, rendered on the server in Portuguese, in the screen's words.
namespace paginas {

std::string escapar(const std::string& texto);
// The home page's script: takes each pushed version of the live part.
const char* script();

// The live part of the home page (replaced in place by every pushed version).
std::string linhaAgora(const LinhaAgora& a);
std::string inicio(const std::string& fragmento, long long versao);
// Search answer: one registration's story, a list to choose from, or "nada encontrado".
std::string busca(const std::string& chave, const Resposta& resposta);
std::string historia(const Historia& h);
std::string lote(const Lote& l);
std::string erro(const std::string& titulo, const std::string& texto);
// The lot's animals as a spreadsheet: UTF-8 with a byte-order mark, ';' between fields, CRLF.
std::string csvLote(const Lote& l);

}  // namespace paginas
}  // namespace painel
