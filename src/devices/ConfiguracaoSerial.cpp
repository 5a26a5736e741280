/*
 * Translates a station's stored reader settings into port settings, and port settings into the
 * keys of an INI section. On the way in, a rate or data-bit count that is not accepted leaves the
 * port's value alone, while stop bits, parity and flow control are overwritten whatever was
 * stored. On the way out, chavesConfiguracaoPorta builds the key list and GravarConfiguracaoPorta
 * replaces the port's section with it, swallowing errors.
 */
#include "devices/ConfiguracaoSerial.h"

#include <QSettings>
#include <QString>
#include <algorithm>
#include <filesystem>

#include "devices/ComPort.h"
#include "system/InstallationSettings.h"

namespace zanto {

// The accepted rates are fewer than those of taxasPadrao: 9600 comes back as 9600, but 57600 gives
// an empty result although the INI file has a name for it.
std::optional<int> taxaDosBitsSegundos(int bitsSegundos) {
    switch (bitsSegundos) {
        case 2400:
        case 4800:
        case 9600:
        case 14400:
        case 19200:
        case 38400:
            return bitsSegundos;
        default:
            return std::nullopt;
    }
}

std::optional<int> bitsDadosDaConfiguracao(int bitsDados) {
    if (bitsDados >= 5 && bitsDados <= 8) return bitsDados;
    return std::nullopt;
}

BitsParadaSerial bitsParadaDaConfiguracao(double bitsParada) {
    // Comparing with == works here because 1.0 and 1.5 have exact binary forms. A stored 0, which
    // is also what a null column reads as, falls through to two stop bits.
    if (bitsParada == 1.0) return BitsParadaSerial::Um;
    if (bitsParada == 1.5) return BitsParadaSerial::UmEMeio;
    return BitsParadaSerial::Dois;
}

ParidadeSerial paridadeDaConfiguracao(TParidadePeriferico paridade) {
    switch (paridade) {
        case ppNenhum:
            return ParidadeSerial::Nenhuma;
        case ppPar:
            return ParidadeSerial::Par;
        case ppImpar:
            return ParidadeSerial::Impar;
        case ppMarca:
            return ParidadeSerial::Marca;
        case ppEspaco:
            return ParidadeSerial::Espaco;
    }
    // Reached only by a value outside the enumerators, which is then treated like ppEspaco.
    return ParidadeSerial::Espaco;
}

FluxoSerial fluxoDaConfiguracao(TControleFluxo fluxo) {
    switch (fluxo) {
        case cfNenhum:
            return FluxoSerial::Nenhum;
        case cfHardware:
            return FluxoSerial::Hardware;
        case cfSoftware:
            return FluxoSerial::Software;
    }
    return FluxoSerial::Nenhum;
}

void aplicarConfiguracaoLeitor(ParametrosSerial& parametros, int bitsSegundos, int bitsDados,
                               double bitsParada, TParidadePeriferico paridade,
                               TControleFluxo fluxo) {
    // A null rate column arrives as 0, is not in the list and so keeps the rate the port had
    // before, for example 9600.
    if (const auto taxa = taxaDosBitsSegundos(bitsSegundos)) parametros.taxa = *taxa;
    if (const auto bits = bitsDadosDaConfiguracao(bitsDados)) parametros.bitsDados = *bits;
    parametros.bitsParada = bitsParadaDaConfiguracao(bitsParada);
    parametros.paridade = paridadeDaConfiguracao(paridade);
    parametros.fluxo = fluxoDaConfiguracao(fluxo);
}

const std::vector<int>& taxasPadrao() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<int> taxas{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                        19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return taxas;
}

std::vector<std::pair<std::string, std::string>> chavesConfiguracaoPorta(
    const std::string& porta, const ParametrosSerial& p) {
    std::vector<std::pair<std::string, std::string>> chaves;
    chaves.emplace_back("Port", porta);
    const auto& taxas = taxasPadrao();
    // A rate of 9600 gives BaudRate=9600. A rate of 250000 is not in the list and gives two keys,
    // BaudRate=Custom and CustomBaudRate=250000.
    if (std::find(taxas.begin(), taxas.end(), p.taxa) != taxas.end()) {
        chaves.emplace_back("BaudRate", std::to_string(p.taxa));
    } else {
        chaves.emplace_back("BaudRate", "Custom");
        chaves.emplace_back("CustomBaudRate", std::to_string(p.taxa));
    }
    const char* parada = p.bitsParada == BitsParadaSerial::Um        ? "1"
                         : p.bitsParada == BitsParadaSerial::UmEMeio ? "1.5"
                                                                     : "2";
    chaves.emplace_back("StopBits", parada);
    chaves.emplace_back("DataBits", std::to_string(p.bitsDados));
    const char* paridade = "None";
    switch (p.paridade) {
        case ParidadeSerial::Nenhuma:
            paridade = "None";
            break;
        case ParidadeSerial::Impar:
            paridade = "Odd";
            break;
        case ParidadeSerial::Par:
            paridade = "Even";
            break;
        case ParidadeSerial::Marca:
            paridade = "Mark";
            break;
        case ParidadeSerial::Espaco:
            paridade = "Space";
            break;
    }
    chaves.emplace_back("Parity", paridade);
    const char* fluxo = "None";
    switch (p.fluxo) {
        case FluxoSerial::Nenhum:
            fluxo = "None";
            break;
        case FluxoSerial::Hardware:
            fluxo = "Hardware";
            break;
        case FluxoSerial::Software:
            fluxo = "Software";
            break;
    }
    chaves.emplace_back("FlowControl", fluxo);
    return chaves;
}

void GravarConfiguracaoPorta(const TComPort& porta, const std::string& pasta,
                             const std::string& arquivo) {
    try {
        std::string destino = QString::fromStdString(pasta).trimmed().toStdString();
        if (destino.empty()) destino = PastaTrabalho();
        // back() needs a non-empty string. The line above ensures that, because PastaTrabalho
        // returns at least a slash-terminated path.
        if (destino.back() != '/') destino += '/';
        QSettings ini(QString::fromStdString(destino + arquivo), QSettings::IniFormat);
        ini.beginGroup(QString::fromStdString(porta.Name()));
        // A previous CustomBaudRate must not outlive a standard rate.
        ini.remove("");
        for (const auto& [chave, valor] : chavesConfiguracaoPorta(porta.Port, porta.Parametros))
            ini.setValue(QString::fromStdString(chave), QString::fromStdString(valor));
        ini.endGroup();
        // Writes the pending changes to the file now instead of leaving that to the destructor of
        // ini.
        ini.sync();
    } catch (...) {
        // Saving the port's settings is a convenience; a failure changes nothing else.
    }
}

// Callers append a file name directly, so the result must end in a slash: "/srv/zanto" becomes
// "/srv/zanto/".
std::string PastaTrabalho() {
    std::string pasta = configuracaoInstalacao().pastaTrabalho;
    if (pasta.empty()) pasta = "/tmp/ZANTO/";
    if (pasta.back() != '/') pasta += '/';
    std::error_code erro;
    // The error_code form reports a failed creation without throwing. The path is returned either
    // way, and a caller finds out when it uses the folder.
    std::filesystem::create_directories(pasta, erro);
    return pasta;
}

}  // namespace zanto
