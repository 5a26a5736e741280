/*
 * Reads one station's row of peripheral settings and turns its database values into the plain
 * fields of a struct. Column values pass through small converters that map null or unusable
 * content to a fixed result, such as empty text, 0, false or space parity, so one bad column does
 * not stop the load. The integer, real and flag converters share numeroDoValor, which decides what
 * counts as a number. Errors from the query itself are not caught here and reach the caller.
 */
#include "devices/TParametrizacaoPeriferico.h"

#include <QString>
#include <cmath>
#include <limits>

#include "data/GlobalLibrary.h"
#include "system/Query.h"

namespace zanto {

namespace {

std::string texto(const Value& v) {
    return v.isNull() ? std::string() : v.toString();
}

// The first character of a text (one UTF-8 sequence).
std::string primeiroCaractere(const Value& v) {
    const std::string t = texto(v);
    if (t.empty()) return {};
    // Starts at 1 to take the lead byte, then the loop adds the continuation bytes, those of the
    // form 10xxxxxx. For "é5", stored as C3 A9 35, n stops at 2 and the result is "é".
    std::size_t n = 1;
    while (n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) ++n;
    return t.substr(0, n);
}

// Returns false for null, dates, text that lerNumero rejects, failed conversions and converted
// values that are infinite or NaN. The output may already have been written in some of these
// cases, so callers must test the result before using it.
bool numeroDoValor(const Value& v, double& saida) {
    if (v.isNull() || v.isDateTime()) return false;
    if (v.isText()) return lerNumero(v.toString(), saida);
    try {
        saida = v.toDouble();
    } catch (const std::exception&) {
        return false;
    }
    return std::isfinite(saida);
}

// Compares without rounding: 1 gives true, while null, 0, 2 and 1.4 give false.
bool igualAUm(const Value& v) {
    double n = 0;
    return numeroDoValor(v, n) && n == 1;
}

}  // namespace

std::string textoMaiusculo(const Value& v) {
    // Goes through QString because accented letters take several bytes in UTF-8: "ímpar" must
    // become "ÍMPAR" for paridadeDoTexto to recognise it.
    return QString::fromStdString(texto(v)).toUpper().toStdString();
}

std::string nomePortaDoValor(const Value& v) {
    const std::string t = texto(v);
    // A leading slash marks a device path. Its case is kept because Linux file names are
    // case-sensitive, and "/DEV/TTYUSB0" would be another file.
    return !t.empty() && t.front() == '/' ? t : textoMaiusculo(v);
}

int inteiroDoValor(const Value& v) {
    double n = 0;
    if (!numeroDoValor(v, n)) return 0;
    // Whole numbers round half to even, as the host's conversion does; out-of-range values clamp.
    n = std::nearbyint(n);
    // The range is checked while the value is still a double, since casting one outside the range
    // of int is undefined. So 3000000000 gives 2147483647, and the rounding above turns 2.5 into 2
    // and 3.5 into 4.
    if (n >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (n <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

// Keeps the fraction, which stop bits need: 1.5 stays 1.5, where inteiroDoValor would make it 2.
double realDoValor(const Value& v) {
    double n = 0;
    return numeroDoValor(v, n) ? n : 0.0;
}

TParidadePeriferico paridadeDoTexto(const Value& v) {
    const std::string t = textoMaiusculo(v);
    if (t == "NENHUM") return ppNenhum;
    if (t == "PAR") return ppPar;
    if (t == "ÍMPAR") return ppImpar;
    if (t == "MARCA") return ppMarca;
    // A row with a null parity therefore gets space parity, whereas a station without a row keeps
    // the struct's default of no parity.
    return ppEspaco;
}

TControleFluxo controleFluxoDoTexto(const Value& v) {
    const std::string t = textoMaiusculo(v);
    if (t == "HARDWARE") return cfHardware;
    if (t == "SOFTWARE") return cfSoftware;
    return cfNenhum;
}

TParametrizacaoPeriferico CarregarParametrizacaoPeriferico(int empresa,
                                                           const std::string& estacao) {
    TParametrizacaoPeriferico p;
    Query q(conexaoPrincipal(),
            "SELECT p.* FROM zanto_pcp.parametro_balanca p "
            "WHERE p.estacao = :nomeEstacao AND p.codigo_empresa = :codigoEmpresa");
    q.bind("nomeEstacao", Value(estacao));
    q.bind("codigoEmpresa", Value(empresa));
    const ResultSet r = q.abrir();
    // Leaves Parametrizado false, which is how a caller tells a station without a row from one
    // whose columns are all null or 0.
    if (r.vazio()) return p;

    // The written return type keeps the result a reference; without it the lambda would copy every
    // Value. The references point into r, which outlives their use here.
    auto c = [&r](const char* coluna) -> const Value& { return r.campo(coluna); };
    p.Parametrizado = true;
    p.ArmazenaBuffer = igualAUm(c("ARMAZENA_BUFFER"));
    p.Balanca = textoMaiusculo(c("BALANCA"));
    p.PortaComunicacao = nomePortaDoValor(c("PORTA"));
    p.TempoEspera = inteiroDoValor(c("SLEEP"));
    p.CaracterEstab = primeiroCaractere(c("CARACTER_ESTAB"));
    p.CaracterOsc = primeiroCaractere(c("CARACTER_ZERADA"));
    p.MascaraStringPeso = texto(c("MASCARA_STRING_PESO"));
    // With a row present, a null here gives 0 and replaces the struct's default of 1. That default
    // survives only when the station has no row. The next column behaves the same way.
    p.UtilizaEstabilizacaoBalanca = inteiroDoValor(c("UTILIZA_ESTABILIZACAO_BALANCA"));
    p.UtilizaEstabilizacaoBalancao = inteiroDoValor(c("UTILIZA_ESTABILIZACAO_BALANCAO"));
    p.TamanhoString = inteiroDoValor(c("TAMANHO_STRING"));
    p.NumeroDecimais = inteiroDoValor(c("NUMERO_DECIMAIS"));
    p.CaracterInicio = inteiroDoValor(c("INICIO_STRING"));
    p.CaracterFim = inteiroDoValor(c("FIM_STRING"));
    p.PosicoesInicioPeso = inteiroDoValor(c("POSICOES_PESO"));
    p.PosicoesInicioEstab = inteiroDoValor(c("POSICOES_ESTAB"));
    p.QuantidadeVerificacaoPeso = inteiroDoValor(c("QUANTIDADE_VERIFICACAO_PESO"));
    p.VariacaoVerificacaoPeso = inteiroDoValor(c("VARIACAO_VERIFICACAO_PESO"));
    p.BitsSegundos = inteiroDoValor(c("BITS_SEGUNDOS"));
    p.BitsDados = inteiroDoValor(c("BITS_DADOS"));
    p.BitsParada = realDoValor(c("BITS_PARADA"));
    p.Paridade = paridadeDoTexto(c("PARIDADE"));
    p.ControleFluxo = controleFluxoDoTexto(c("CONTROLE_FLUXO"));

    p.PortaComunicacaoLeitor = nomePortaDoValor(c("PORTA_LEITOR"));
    p.TipoLeitor = texto(c("TIPO_LEITOR"));
    // Start and stop strings keep their case, since upper-casing would change the characters the
    // splitter looks for.
    p.StringInicioLeitor = texto(c("STRING_INICIO_LEITOR"));
    p.StringFimLeitor = texto(c("STRING_FIM_LEITOR"));
    p.BitsSegundosLeitor = inteiroDoValor(c("BITS_SEGUNDOS_LEITOR"));
    p.BitsDadosLeitor = inteiroDoValor(c("BITS_DADOS_LEITOR"));
    p.BitsParadaLeitor = realDoValor(c("BITS_PARADA_LEITOR"));
    p.ParidadeLeitor = paridadeDoTexto(c("PARIDADE_LEITOR"));
    p.ControleFluxoLeitor = controleFluxoDoTexto(c("CONTROLE_FLUXO_LEITOR"));
    p.EnviarFeedBackLeitorSerial = inteiroDoValor(c("ENVIAR_FEEDBACK_LEITOR_SERIAL"));

    // TLeitoresSerie::abrir opens reader 2 only when this is exactly 1, so a null, read as 0,
    // leaves the reader off.
    p.AtivaLeitor2 = inteiroDoValor(c("ATIVA_LEITOR_2"));
    p.PortaComunicacaoLeitor2 = nomePortaDoValor(c("PORTA_LEITOR_2"));
    p.TipoLeitor2 = texto(c("TIPO_LEITOR_2"));
    p.StringInicioLeitor2 = texto(c("STRING_INICIO_LEITOR_2"));
    p.StringFimLeitor2 = texto(c("STRING_FIM_LEITOR_2"));
    p.BitsSegundosLeitor2 = inteiroDoValor(c("BITS_SEGUNDOS_LEITOR_2"));
    p.BitsDadosLeitor2 = inteiroDoValor(c("BITS_DADOS_LEITOR_2"));
    p.BitsParadaLeitor2 = realDoValor(c("BITS_PARADA_LEITOR_2"));
    p.ParidadeLeitor2 = paridadeDoTexto(c("PARIDADE_LEITOR_2"));
    p.ControleFluxoLeitor2 = controleFluxoDoTexto(c("CONTROLE_FLUXO_LEITOR_2"));
    p.EnviarFeedBackLeitorSerial2 = inteiroDoValor(c("ENV_FEEDBACK_LEITOR_SERIAL_2"));

    p.PortaComunicacaoLeitorPH = nomePortaDoValor(c("PORTA_LEITOR_PH"));
    p.TipoLeitorPH = texto(c("TIPO_LEITOR_PH"));
    p.BitsSegundosLeitorPH = inteiroDoValor(c("BITS_SEGUNDOS_LEITOR_PH"));
    p.BitsDadosLeitorPH = inteiroDoValor(c("BITS_DADOS_LEITOR_PH"));
    p.BitsParadaLeitorPH = realDoValor(c("BITS_PARADA_LEITOR_PH"));
    p.ParidadeLeitorPH = paridadeDoTexto(c("PARIDADE_LEITOR_PH"));
    p.ControleFluxoLeitorPH = controleFluxoDoTexto(c("CONTROLE_FLUXO_LEITOR_PH"));
    p.TerminalPossuiLeitorPH = inteiroDoValor(c("UTILIZA_LEITOR_PH"));
    p.StringInicioLeitorPH = texto(c("STRING_INICIO_LEITOR_PH"));
    p.StringFimLeitorPH = texto(c("STRING_FIM_LEITOR_PH"));
    p.TamanhoMedicaoPH = inteiroDoValor(c("TAMANHO_MEDICAO_PH"));
    p.PosicaoInicioMedicaoPH = inteiroDoValor(c("POSICAO_INICIO_MEDICAO_PH"));
    p.NumeroDecimaisMedicaoPH = inteiroDoValor(c("NUMERO_DECIMAIS_MEDICAO_PH"));

    // Unlike the integer flags below, this goes through igualAUm, so a stored 2 counts as false
    // instead of being kept as 2.
    p.UsaSpoolImpressaoEtiqueta = igualAUm(c("USA_SPOOL_IMPRESSAO_ETIQUETA"));
    // Any value other than 0 makes TLeitoresSerie::abrir return before opening either reader. A
    // null reads as 0, so the station counts as having serial ports.
    p.TerminalSemPortaSerial = inteiroDoValor(c("TERMINAL_SEM_PORTA_SERIAL"));
    p.terminalDIF = inteiroDoValor(c("TERMINAL_DIF"));
    return p;
}

}  // namespace zanto
