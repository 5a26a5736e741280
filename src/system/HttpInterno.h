#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <optional>
#include <string>

#include "system/Http.h"

// What the request path (Http.cpp) and the connections opened ahead (ConexaoAquecida.cpp) share,
// so that both reach and trust a server the same way. Not for use outside the HTTP module.
namespace zanto::http::interno {

void iniciarCurl();

// The host and port a URL names (the port as libcurl would use it); an empty host when it names
// an address already.
struct Destino {
    std::string host;
    std::string porta;
};
Destino destinoDaUrl(const std::string& url);

// The options that decide which server a handle reaches and how it is trusted: URL, protocols,
// certificate and host-name checks, trust file, connect limit, no signals, the lookup left behind
// when given up on, and `resolucao` ("+host:port:address" entries) when given. The error text
// goes to `erro` (CURL_ERROR_SIZE bytes).
void opcoesDeConexao(CURL* c, const Requisicao& requisicao, curl_slist* resolucao, char* erro);

// Kept addresses (see Http.h): the host's address while its name server is failing, the last
// good address whatever happened, a failed lookup, a good one.
std::optional<std::string> enderecoSemServidorDeNomes(const std::string& host,
                                                      const std::string& arquivo);
std::optional<std::string> enderecoGuardado(const std::string& host, const std::string& arquivo);
void nomeFalhou(const std::string& host);
void guardarEndereco(const std::string& host, const std::string& endereco,
                     const std::string& arquivo);
std::string avisoEnderecoGuardado(const std::string& host, const std::string& endereco);

// The failures both paths report in the same words.
ErroTransporte respostaGrande(std::size_t limite);
ErroTransporte prazoEsgotado(bool conectado, bool iniciada);
ErroTransporte leituraEsgotada(long limiteLeituraMs);

}  // namespace zanto::http::interno
