#pragma once

#include <string>

namespace painel {

// Makes a self-signed certificate (EC P-256, ten years, for this host's name, localhost and
// 127.0.0.1) and its key, the key with mode 0600. Used at first start when none is configured.
void gerarCertificado(const std::string& certificado, const std::string& chave);

}  // namespace painel
