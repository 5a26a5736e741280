#pragma once

#include <cstddef>
#include <deque>
#include <exception>
#include <functional>

namespace zanto {

// Serialises the screen's work: reader packets, wedge readings and timer ticks are handled one
// at a time, in arrival order. While an operation runs (a key, a reading, a confirmation, with
// the event loops it opens for paint events and modal dialogs), what arrives only waits in the
// queue; the queue is emptied as soon as the outermost operation ends, so nothing waits for a
// further packet.
class FilaLeituras {
public:
    using Passo = std::function<void()>;

    // Shows the failure of an operation while it is still the running one (so that readings
    // arriving during the error box wait too). Unset: the failure propagates to the caller and
    // what is queued waits for the next arrival or operation.
    std::function<void(const std::exception&)> aoFalhar;
    // Runs when an outermost operation has ended (also a failed one), before the queue is
    // emptied: what the operation left to do afterwards.
    std::function<void()> aoTerminar;
    // Runs when the outermost operation has ended and nothing is queued: the screen waits for
    // its next input.
    std::function<void()> aoFicarOciosa;

    // Queues a reading; handles it now, with whatever was queued before it, when idle.
    void receber(Passo passo);
    // Runs an operation now (nested in a running one when there is one); at the end of the
    // outermost operation the queue is emptied.
    void executar(const Passo& passo);
    // Drops what is queued (the screen closed: its readings belong to no animal).
    void descartar() { fila_.clear(); }

    bool ocupada() const { return profundidade_ > 0; }
    std::size_t pendentes() const { return fila_.size(); }

private:
    void esvaziar();

    std::deque<Passo> fila_;
    int profundidade_ = 0;
    bool esvaziando_ = false;
};

}  // namespace zanto
