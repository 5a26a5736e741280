#pragma once

// Pictures of the two search dialogs on demo queries; each returns false when the file cannot
// be written. The library must be connected.
bool fotografarPesquisa(const char* arquivo);
bool fotografarPesquisaReport(const char* arquivo);
