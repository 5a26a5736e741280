#pragma once

#include <string>

namespace zanto {

class Connection;

// What an open connection reached: the server node that answered (of a host list, the one
// libpq settled on), its port and the server's version.
struct ServidorConectado {
    std::string host;
    std::string porta;
    std::string versao;
};
ServidorConectado servidorConectado(const Connection& conexao);

// Whether a print spooler destination (empty: the default one) exists and accepts jobs right
// now. Returns an empty text when it does, else the reason; `descricao` gets the destination's
// name and state. Nothing is printed.
std::string verificarFilaImpressao(const std::string& destino, std::string& descricao);

// Whether a device or file can be written, without writing to it or emptying it: an existing
// one is opened for appending and closed again; a file that does not exist yet needs a folder
// it can be created in (devices under /dev must exist); a FIFO is never opened (its reader
// would see end-of-file), only its permission checked. Empty text when writable, else the
// reason.
std::string verificarDispositivoGravavel(const std::string& caminho);

}  // namespace zanto
