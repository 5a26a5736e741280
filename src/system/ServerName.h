#pragma once

#include <string>

#include "system/Connection.h"

namespace zanto {

// Reads the host's connect identifier ("SERVER NAME") as "[host[:port][,host[:port]...]/]database".
// A host may be a name, an address or a socket directory ("/var/run/postgresql"); without a host
// the local server's default socket directory is used. Several hosts are the nodes of a fail-over
// formation: they are tried at once and only a read-write server is taken. The installation's
// database CA ([database] ca_file), when set, makes TCP connections TLS with the server verified. Throws
// std::invalid_argument on an empty database or an empty host in a list.
ConnectionParams lerNomeServidor(const std::string& nomeServidor);

}  // namespace zanto
