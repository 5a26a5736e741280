/*
 * Turns wall-clock values into text and back, with the current local time as one source of such
 * values. Both formatters first split the value into calendar and clock fields through decompor.
 * Both parsers check the layout by fixed columns, read each number with lerInteiro and leave the
 * calendar check to compor, so a well-laid-out but impossible date also comes back as nullopt. No
 * state is kept between calls.
 */
#include "system/DateTime.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace zanto {

using namespace std::chrono;

DateTime agoraLocal() {
    const auto agora = system_clock::now();
    const std::time_t segundos = system_clock::to_time_t(agora);
    std::tm partes{};
    localtime_r(&segundos, &partes);
    // The offset in force at this very instant, daylight saving included, is added to the UTC
    // count, so the result reads as local time: 12:00 UTC with an offset of -10800 s becomes
    // 09:00.
    const auto deslocamento = seconds(partes.tm_gmtoff);
    return DateTime(duration_cast<microseconds>(agora.time_since_epoch()) + deslocamento);
}

namespace {

struct Partes {
    int ano, mes, dia, hora, minuto, segundo, micro;
};

Partes decompor(DateTime valor) {
    // floor rounds towards the past, which keeps the time of day non-negative before 1970 too: one
    // microsecond before the epoch gives 1969-12-31 and 23:59:59.999999.
    const auto dia = floor<days>(valor);
    const year_month_day ymd{dia};
    hh_mm_ss hms{valor - dia};
    return {int(ymd.year()),          int(unsigned(ymd.month())),
            int(unsigned(ymd.day())), int(hms.hours().count()),
            int(hms.minutes().count()), int(hms.seconds().count()),
            int(hms.subseconds().count())};
}

std::optional<DateTime> compor(int ano, int mes, int dia, int hora, int minuto, int segundo,
                               int micro) {
    const year_month_day ymd{year(ano), month(unsigned(mes)), day(unsigned(dia))};
    // ok() knows month lengths and leap years, so 2023-02-29 is refused instead of rolling over to
    // 1 March. A second of 60 is refused as well.
    if (!ymd.ok() || hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 ||
        segundo > 59)
        return std::nullopt;
    return DateTime(local_days(ymd).time_since_epoch() + hours(hora) + minutes(minuto) +
                    seconds(segundo) + microseconds(micro));
}

bool lerInteiro(std::string_view texto, size_t inicio, size_t tamanho, int& saida) {
    if (inicio + tamanho > texto.size()) return false;
    const char* comeco = texto.data() + inicio;
    auto [fim, erro] = std::from_chars(comeco, comeco + tamanho, saida);
    // The number must fill its whole field: from_chars stops at the first character it cannot use,
    // so "1x" in a two-character field would otherwise pass as 1.
    return erro == std::errc() && fim == comeco + tamanho;
}

}  // namespace

std::string formatarIso(DateTime valor) {
    const Partes p = decompor(valor);
    char texto[40];
    // A whole second is written without a fraction; otherwise the fraction is padded to six
    // digits, 5 microseconds giving ".000005".
    if (p.micro != 0)
        std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d.%06d", p.ano, p.mes,
                      p.dia, p.hora, p.minuto, p.segundo, p.micro);
    else
        std::snprintf(texto, sizeof texto, "%04d-%02d-%02d %02d:%02d:%02d", p.ano, p.mes, p.dia,
                      p.hora, p.minuto, p.segundo);
    return texto;
}

std::optional<DateTime> lerIso(std::string_view texto) {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0, micro = 0;
    // The length test has to come before texto[4] and texto[7] are read; a bare date of ten
    // characters leaves the time at midnight.
    if (!lerInteiro(texto, 0, 4, ano) || texto.size() < 10 || texto[4] != '-' ||
        !lerInteiro(texto, 5, 2, mes) || texto[7] != '-' || !lerInteiro(texto, 8, 2, dia))
        return std::nullopt;
    if (texto.size() > 10) {
        if (texto.size() < 19 || (texto[10] != ' ' && texto[10] != 'T') ||
            !lerInteiro(texto, 11, 2, hora) || texto[13] != ':' ||
            !lerInteiro(texto, 14, 2, minuto) || texto[16] != ':' ||
            !lerInteiro(texto, 17, 2, segundo))
            return std::nullopt;
        if (texto.size() > 19) {
            if (texto[19] != '.') return std::nullopt;
            const std::string_view fracao = texto.substr(20);
            if (fracao.empty() || fracao.size() > 6) return std::nullopt;
            if (!lerInteiro(texto, 20, fracao.size(), micro)) return std::nullopt;
            // Fewer than six digits are scaled up to microseconds: ".5" is read as 5 and becomes
            // 500000, ".123" becomes 123000.
            for (size_t i = fracao.size(); i < 6; ++i) micro *= 10;
        }
    }
    return compor(ano, mes, dia, hora, minuto, segundo, micro);
}

std::string formatarData(DateTime valor, std::string_view padrao) {
    const Partes p = decompor(valor);
    std::string saida;
    char numero[8];
    auto dois = [&](int v) {
        std::snprintf(numero, sizeof numero, "%02d", v % 100);
        saida += numero;
    };
    bool depoisDeHora = false;
    for (size_t i = 0; i < padrao.size();) {
        const std::string_view resto = padrao.substr(i);
        // The longer pattern is tried first; with "yy" ahead of it, "yyyy" would print 2024 as
        // "2424".
        if (resto.starts_with("yyyy")) {
            std::snprintf(numero, sizeof numero, "%04d", p.ano);
            saida += numero;
            i += 4;
        } else if (resto.starts_with("yy")) {
            dois(p.ano);
            i += 2;
        } else if (resto.starts_with("dd")) {
            dois(p.dia);
            i += 2;
        } else if (resto.starts_with("hh")) {
            dois(p.hora);
            depoisDeHora = true;
            i += 2;
        } else if (resto.starts_with("nn")) {
            dois(p.minuto);
            i += 2;
        } else if (resto.starts_with("mm")) {
            // In "dd/mm/yyyy hh:mm" the first "mm" is the month and the second the minutes. The
            // flag is used up here, so a later "mm" is the month again unless another "hh" comes
            // first.
            dois(depoisDeHora ? p.minuto : p.mes);
            depoisDeHora = false;
            i += 2;
        } else if (resto.starts_with("ss")) {
            dois(p.segundo);
            i += 2;
        } else {
            // A colon keeps the flag set, while any other literal ends it: "hh mm" prints the
            // month.
            if (padrao[i] != ':') depoisDeHora = false;
            saida += padrao[i];
            ++i;
        }
    }
    return saida;
}

std::optional<DateTime> lerDataCurta(std::string_view texto) {
    int dia = 0, mes = 0, ano = 0;
    // The exact length is checked first, so the fixed positions after it can be read without
    // further bounds checks.
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/' ||
        !lerInteiro(texto, 0, 2, dia) || !lerInteiro(texto, 3, 2, mes) ||
        !lerInteiro(texto, 6, 4, ano))
        return std::nullopt;
    return compor(ano, mes, dia, 0, 0, 0, 0);
}

}  // namespace zanto
