#include "system/ServerName.h"

#include <stdexcept>
#include <vector>

#include "system/InstallationSettings.h"
#include "system/Text.h"

namespace zanto {

namespace {

struct Endereco {
    std::string host;
    std::string porta;  // empty: the default port
};

// "host[:port]": the port is taken only when everything after the last ":" is digits.
Endereco lerEndereco(std::string texto) {
    Endereco e;
    const auto doisPontos = texto.rfind(':');
    if (doisPontos != std::string::npos && doisPontos + 1 < texto.size() &&
        texto.find_first_not_of("0123456789", doisPontos + 1) == std::string::npos) {
        e.porta = texto.substr(doisPontos + 1);
        texto.erase(doisPontos);
    }
    e.host = std::move(texto);
    return e;
}

}  // namespace

ConnectionParams lerNomeServidor(const std::string& nomeServidor) {
    ConnectionParams params;
    params.certificadoAutoridade = configuracaoInstalacao().certificadosBanco;
    const auto barra = nomeServidor.rfind('/');
    std::string enderecos;
    if (barra == std::string::npos) {
        params.database = nomeServidor;
    } else {
        enderecos = nomeServidor.substr(0, barra);
        params.database = nomeServidor.substr(barra + 1);
    }
    if (params.database.empty())
        throw std::invalid_argument("SERVER NAME sem o nome do banco de dados: \"" + nomeServidor +
                                    "\"");
    if (enderecos.find(',') == std::string::npos) {
        const Endereco e = lerEndereco(enderecos);
        params.host = e.host.empty() ? "/var/run/postgresql" : e.host;
        params.port = e.porta;
        return params;
    }

    // A host list: libpq takes the hosts and their ports as two lists of the same length.
    std::vector<Endereco> lista;
    std::size_t inicio = 0;
    for (;;) {
        const auto virgula = enderecos.find(',', inicio);
        // "db1, db2": the spaces around an item are not part of its name.
        const Endereco e = lerEndereco(aparar(enderecos.substr(inicio, virgula - inicio)));
        if (e.host.empty())
            throw std::invalid_argument("SERVER NAME com um servidor vazio na lista: \"" +
                                        nomeServidor + "\"");
        lista.push_back(e);
        if (virgula == std::string::npos) break;
        inicio = virgula + 1;
    }
    bool algumaPorta = false;
    for (const auto& e : lista) algumaPorta = algumaPorta || !e.porta.empty();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const std::string separador = i == 0 ? "" : ",";
        params.host += separador + lista[i].host;
        if (algumaPorta)
            params.port += separador + (lista[i].porta.empty() ? "5432" : lista[i].porta);
    }
    params.somenteLeituraEscrita = true;
    return params;
}

}  // namespace zanto
