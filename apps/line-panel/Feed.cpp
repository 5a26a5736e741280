#include "Feed.h"

namespace painel {

namespace {
constexpr auto kRenovar = std::chrono::seconds(30);
}

Feed::Feed(Consultas& consultas, std::chrono::milliseconds sondagem,
           std::function<std::string(const LinhaAgora&)> desenhar)
    : consultas_(consultas), sondagem_(sondagem), desenhar_(std::move(desenhar)) {}

Feed::~Feed() { parar(); }

void Feed::iniciar() {
    leitor_ = std::thread([this] { laco(); });
}

void Feed::parar() {
    {
        std::lock_guard trava(mutex_);
        parar_ = true;
    }
    cv_.notify_all();
    if (leitor_.joinable()) leitor_.join();
}

Feed::Quadro Feed::atual() {
    std::lock_guard trava(mutex_);
    return quadro_;
}

bool Feed::esperar(long long versao, Quadro& saida, std::chrono::milliseconds limite) {
    std::unique_lock trava(mutex_);
    cv_.wait_for(trava, limite, [&] { return parar_ || quadro_.versao > versao; });
    if (parar_ || quadro_.versao <= versao) return false;
    saida = quadro_;
    return true;
}

void Feed::publicar(std::string html) {
    {
        std::lock_guard trava(mutex_);
        ++quadro_.versao;
        quadro_.html = std::move(html);
    }
    cv_.notify_all();
}

void Feed::laco() {
    std::string marcaAnterior;
    auto ultimaLeitura = std::chrono::steady_clock::time_point{};
    bool falhou = false;
    while (true) {
        {
            std::unique_lock trava(mutex_);
            if (parar_) return;
        }
        try {
            const std::string marca = consultas_.marcaMudancas();
            const auto agora = std::chrono::steady_clock::now();
            if (marca != marcaAnterior || agora - ultimaLeitura >= kRenovar || falhou) {
                publicar(desenhar_(consultas_.linhaAgora()));
                marcaAnterior = marca;
                ultimaLeitura = agora;
                falhou = false;
            }
        } catch (const std::exception& erro) {
            if (!falhou) {
                LinhaAgora vazia;
                vazia.erro = erro.what();
                publicar(desenhar_(vazia));
            }
            falhou = true;
        }
        std::unique_lock trava(mutex_);
        cv_.wait_for(trava, falhou ? std::chrono::milliseconds(2000) : sondagem_,
                     [&] { return parar_; });
    }
}

}  // namespace painel
