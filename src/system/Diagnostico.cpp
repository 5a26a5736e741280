/*
 * Gathers facts about what the program depends on outside itself: the database server reached, a
 * print queue and an output path. The three functions are independent and share no state. The two
 * checks hand back the problem as text, built from the system's or CUPS's own error message where
 * there is one.
 */
#include "system/Diagnostico.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "system/Connection.h"

namespace zanto {

ServidorConectado servidorConectado(const Connection& conexao) {
    ServidorConectado s;
    PGconn* pg = conexao.handle();
    // Without a handle the three texts stay empty. Each libpq answer below is also tested for
    // null, since a std::string cannot be assigned from a null pointer.
    if (!pg) return s;
    if (const char* h = PQhost(pg)) s.host = h;
    if (const char* p = PQport(pg)) s.porta = p;
    if (const char* v = PQparameterStatus(pg, "server_version")) s.versao = v;
    return s;
}

std::string verificarFilaImpressao(const std::string& destino, std::string& descricao) {
    cups_dest_t* fila =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, destino.empty() ? nullptr : destino.c_str(), nullptr);
    if (!fila) {
        // The description is filled on failure too, so the caller can name what was looked for.
        descricao = destino.empty() ? "default printer" : destino;
        return destino.empty() ? "the print spooler has no default printer (" +
                                     std::string(cupsLastErrorString()) + ")"
                               : "the print spooler has no printer \"" + destino + "\" (" +
                                     cupsLastErrorString() + ")";
    }
    descricao = fila->name;
    const char* aceita =
        cupsGetOption("printer-is-accepting-jobs", fila->num_options, fila->options);
    const char* estado = cupsGetOption("printer-state", fila->num_options, fila->options);
    std::string erro;
    // An option the queue does not report counts as no problem. Rejecting jobs is tested first, so
    // a queue that is also stopped gives only that reason.
    if (aceita && std::strcmp(aceita, "true") != 0)
        erro = "printer \"" + descricao + "\" rejects jobs";
    else if (estado && std::strcmp(estado, "5") == 0)
        erro = "printer \"" + descricao + "\" is stopped";
    // The option values point into the destination, so it is freed only after the last comparison;
    // the name and the reason are already copies.
    cupsFreeDests(1, fila);
    return erro;
}

std::string verificarDispositivoGravavel(const std::string& caminho) {
    namespace fs = std::filesystem;
    if (caminho.empty()) return "no device or file named";
    struct stat info {};
    if (::stat(caminho.c_str(), &info) != 0) {
        // Only a missing file goes on to the folder test; another failure, such as a folder on the
        // way that may not be searched, is itself the reason.
        if (errno != ENOENT) return caminho + ": " + std::strerror(errno);
        if (caminho.rfind("/dev/", 0) == 0) return caminho + ": no such device";
        const fs::path pasta = fs::path(caminho).parent_path();
        // A bare name such as "saida.txt" has no parent path, so the current folder is tested.
        const std::string alvo = pasta.empty() ? std::string(".") : pasta.string();
        if (::access(alvo.c_str(), W_OK) != 0)
            return caminho + ": does not exist and cannot be created in " + alvo + " (" +
                   std::strerror(errno) + ")";
        return {};
    }
    if (S_ISDIR(info.st_mode)) return caminho + ": is a folder";
    // Opening and closing a FIFO would end its reader's input: only the permission is checked.
    if (S_ISFIFO(info.st_mode)) {
        if (::access(caminho.c_str(), W_OK) != 0) return caminho + ": " + std::strerror(errno);
        return {};
    }
    // Appending and closing leaves a file's content as it is and sends nothing to a device.
    const int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK keeps the open from waiting on a device that is not ready, and O_NOCTTY keeps a
    // terminal from becoming the process's controlling one.
    if (fd < 0) return caminho + ": " + std::strerror(errno);
    ::close(fd);
    return {};
}

}  // namespace zanto
