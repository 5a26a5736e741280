#pragma once

#include <string>

#include "platform/Connection.h"

namespace zanto {

// Reads the host's connect identifier ("SERVER NAME") as "[host[:port]/]database". The host may be
// a name, an address or a socket directory ("/var/run/postgresql"); without a host the local
// server's default socket directory is used. Throws std::invalid_argument on an empty database.
ConnectionParams lerNomeServidor(const std::string& nomeServidor);

}  // namespace zanto
