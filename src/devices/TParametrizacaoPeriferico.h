#pragma once

#include <string>

#include "system/Value.h"

namespace zanto {

enum TParidadePeriferico { ppNenhum, ppPar, ppImpar, ppMarca, ppEspaco };
enum TControleFluxo { cfNenhum, cfHardware, cfSoftware };

// The station's peripheral settings (one row of zanto_pcp.parametro_balanca per station and
// company): the scale, the two serial readers (1: ear-tag barcodes, 2: RFID), the pH meter and a
// few station flags. The values here are what a station without a row gets.
struct TParametrizacaoPeriferico {
    bool Parametrizado = false;
    bool ArmazenaBuffer = false;
    std::string Balanca;
    std::string PortaComunicacao;
    int TempoEspera = 0;
    std::string CaracterEstab;
    std::string CaracterOsc;
    std::string MascaraStringPeso;
    int UtilizaEstabilizacaoBalanca = 1;
    int UtilizaEstabilizacaoBalancao = 1;
    int TamanhoString = 0;
    int NumeroDecimais = 0;
    int CaracterInicio = 0;
    int CaracterFim = 0;
    int PosicoesInicioPeso = 0;
    int PosicoesInicioEstab = 0;
    int QuantidadeVerificacaoPeso = 0;
    double VariacaoVerificacaoPeso = 0;
    int BitsSegundos = 0;
    int BitsDados = 0;
    double BitsParada = 0;
    TParidadePeriferico Paridade = ppNenhum;
    TControleFluxo ControleFluxo = cfNenhum;
    std::string PortaComunicacaoLeitor;
    std::string TipoLeitor;
    std::string StringInicioLeitor;
    std::string StringFimLeitor;
    int BitsSegundosLeitor = 0;
    int BitsDadosLeitor = 0;
    double BitsParadaLeitor = 0;
    TParidadePeriferico ParidadeLeitor = ppNenhum;
    TControleFluxo ControleFluxoLeitor = cfNenhum;
    int EnviarFeedBackLeitorSerial = 0;
    int AtivaLeitor2 = 0;
    std::string PortaComunicacaoLeitor2;
    std::string TipoLeitor2;
    std::string StringInicioLeitor2;
    std::string StringFimLeitor2;
    int BitsSegundosLeitor2 = 0;
    int BitsDadosLeitor2 = 0;
    double BitsParadaLeitor2 = 0;
    TParidadePeriferico ParidadeLeitor2 = ppNenhum;
    TControleFluxo ControleFluxoLeitor2 = cfNenhum;
    int EnviarFeedBackLeitorSerial2 = 0;
    std::string PortaComunicacaoLeitorPH;
    std::string TipoLeitorPH;
    int BitsSegundosLeitorPH = 0;
    int BitsDadosLeitorPH = 0;
    double BitsParadaLeitorPH = 0;
    TParidadePeriferico ParidadeLeitorPH = ppNenhum;
    TControleFluxo ControleFluxoLeitorPH = cfNenhum;
    int TerminalPossuiLeitorPH = 0;
    std::string StringInicioLeitorPH;
    std::string StringFimLeitorPH;
    int TamanhoMedicaoPH = 0;
    int PosicaoInicioMedicaoPH = 0;
    int NumeroDecimaisMedicaoPH = 0;
    bool UsaSpoolImpressaoEtiqueta = false;
    int TerminalSemPortaSerial = 0;
    int terminalDIF = 0;
};

// Loads the settings of a station for a company; a station without a row gets the defaults
// above. A failing query raises its error; a value of the wrong kind in a column (text where a
// number belongs) reads as 0 rather than failing the whole load.
TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int empresa, const std::string& estacao);

// Database texts of parity and flow control, compared after upper-casing; unknown texts (null
// included) give space parity and no flow control.
TParidadePeriferico paridadeDoTexto(const Value& texto);
TControleFluxo controleFluxoDoTexto(const Value& texto);

// Column readers of the settings row: null reads as empty text or 0.
std::string textoMaiusculo(const Value& v);
// Port names are upper-cased ("com3" opens COM3), except device paths ("/dev/ttyUSB0").
std::string nomePortaDoValor(const Value& v);
int inteiroDoValor(const Value& v);
double realDoValor(const Value& v);

}  // namespace zanto
