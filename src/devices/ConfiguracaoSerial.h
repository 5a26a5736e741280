#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/TParametrizacaoPeriferico.h"
#include "system/SerialPort.h"

namespace zanto {

class TComPort;

// Mapping of a station's stored reader settings to port settings. An empty result leaves the
// port's current setting as it is.
std::optional<int> taxaDosBitsSegundos(int bitsSegundos);      // 2400..38400 only
std::optional<int> bitsDadosDaConfiguracao(int bitsDados);     // 5 to 8
BitsParadaSerial bitsParadaDaConfiguracao(double bitsParada);  // 1, 1.5, anything else 2
ParidadeSerial paridadeDaConfiguracao(TParidadePeriferico paridade);
FluxoSerial fluxoDaConfiguracao(TControleFluxo fluxo);

// Applies stored settings over the port's current ones.
void aplicarConfiguracaoLeitor(ParametrosSerial& parametros, int bitsSegundos, int bitsDados,
                               double bitsParada, TParidadePeriferico paridade,
                               TControleFluxo fluxo);

// Baud rates PORT.INI names; any other rate is written as "Custom" with CustomBaudRate.
const std::vector<int>& taxasPadrao();

// The keys of a port's PORT.INI section, in the order they are written.
std::vector<std::pair<std::string, std::string>> chavesConfiguracaoPorta(
    const std::string& porta, const ParametrosSerial& parametros);

// Writes the port's settings to folder + file as INI section <port's name>, keeping the file's
// other sections. An empty (blank) folder means PastaTrabalho(). Errors are ignored.
void GravarConfiguracaoPorta(const TComPort& porta, const std::string& pasta,
                             const std::string& arquivo);

// The local work folder, ending in "/", created with its parents when missing.
std::string PastaTrabalho();

}  // namespace zanto
