#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zanto {

// Wall-clock date and time without a time zone, as the database's timestamp columns hold it.
using DateTime = std::chrono::local_time<std::chrono::microseconds>;

// Days as a real number, the time being the fraction of a day (the host's date-time arithmetic).
using DiasFracionarios = std::chrono::duration<double, std::ratio<86400>>;

DateTime agoraLocal();

// "yyyy-mm-dd hh:mm:ss[.ffffff]": the form PostgreSQL sends and accepts.
std::string formatarIso(DateTime valor);
std::optional<DateTime> lerIso(std::string_view texto);

// strftime-like formatting restricted to the host's date patterns: dd, mm (month), yyyy, yy,
// hh, nn (minutes), ss. "mm" right after "hh:" reads as minutes, as in the host's formats.
std::string formatarData(DateTime valor, std::string_view padrao);

// Parses a date in the library's short date format "dd/mm/yyyy".
std::optional<DateTime> lerDataCurta(std::string_view texto);

}  // namespace zanto
