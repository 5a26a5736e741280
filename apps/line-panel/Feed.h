#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Consultas.h"

namespace painel {

// The live part of the home page, shared by every open browser: one reader thread looks for new
// station events and registrations by their ids (LISTEN/NOTIFY does not reach a standby) and,
// when something changed (or every half minute, for the clocks), reads the line once and
// renders it; each browser's event stream only waits for the next version.
class Feed {
  public:
    struct Quadro {
        long long versao = 0;
        std::string html;
    };

    Feed(Consultas& consultas, std::chrono::milliseconds sondagem,
         std::function<std::string(const LinhaAgora&)> desenhar);
    ~Feed();

    void iniciar();
    void parar();
    Quadro atual();
    // Waits until a version newer than `versao` exists (true, in `saida`), the limit passes or
    // the feed stops (false).
    bool esperar(long long versao, Quadro& saida, std::chrono::milliseconds limite);

  private:
    void laco();
    void publicar(std::string html);

    Consultas& consultas_;
    std::chrono::milliseconds sondagem_;
    std::function<std::string(const LinhaAgora&)> desenhar_;
    std::mutex mutex_;
    std::condition_variable cv_;
    Quadro quadro_;
    bool parar_ = false;
    std::thread leitor_;
};

}  // namespace painel
