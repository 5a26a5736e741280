#include "platform/ServerName.h"

#include <stdexcept>

namespace zanto {

ConnectionParams lerNomeServidor(const std::string& nomeServidor) {
    ConnectionParams params;
    const auto barra = nomeServidor.rfind('/');
    std::string endereco;
    if (barra == std::string::npos) {
        params.database = nomeServidor;
    } else {
        endereco = nomeServidor.substr(0, barra);
        params.database = nomeServidor.substr(barra + 1);
    }
    if (params.database.empty())
        throw std::invalid_argument("SERVER NAME sem o nome do banco de dados: \"" +
                                    nomeServidor + "\"");
    const auto doisPontos = endereco.rfind(':');
    if (doisPontos != std::string::npos && doisPontos + 1 < endereco.size() &&
        endereco.find_first_not_of("0123456789", doisPontos + 1) == std::string::npos) {
        params.port = endereco.substr(doisPontos + 1);
        endereco.erase(doisPontos);
    }
    params.host = endereco.empty() ? "/var/run/postgresql" : endereco;
    return params;
}

}  // namespace zanto
