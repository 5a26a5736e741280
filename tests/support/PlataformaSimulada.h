#pragma once

#include <string>
#include <vector>

#include "platform/JsonTexto.h"

namespace zanto::teste {

// The platform stand-in (zanto-platform-sim) started on 127.0.0.1 on a free port for one test
// and stopped (with its children gone) when the object is destroyed, also when the test fails.
class PlataformaSimulada {
public:
    struct Opcoes {
        std::string falha = "none";  // refuse, unauthorized, server-error, not-success, hang
        int quantidadeFalhas = -1;   // only the first N requests get the fault; -1 all
        std::string caminhoFalha;    // only paths starting with this get the fault
        int atrasoMs = 0;
    };
    static constexpr const char* kEmail = "frigorifico@zanto.example";
    static constexpr const char* kSenha = "senha-de-teste-da-plataforma";

    explicit PlataformaSimulada(Opcoes opcoes);
    PlataformaSimulada() : PlataformaSimulada(Opcoes{}) {}
    ~PlataformaSimulada();
    PlataformaSimulada(const PlataformaSimulada&) = delete;
    PlataformaSimulada& operator=(const PlataformaSimulada&) = delete;

    // "http://127.0.0.1:PORT".
    const std::string& url() const { return url_; }
    // Every request recorded so far, in order (method, path, query, headers, body, status).
    std::vector<json::LeituraJson> pedidos() const;
    // The recorded requests to paths other than the two token endpoints.
    std::vector<json::LeituraJson> pedidosDeRecurso() const;

private:
    std::string pasta_, registro_, url_;
    int pid_ = -1;
};

}  // namespace zanto::teste
