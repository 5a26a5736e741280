#include "checkpoint/FilaLeituras.h"

#include <utility>

namespace zanto {

namespace {

// Restores a value on leaving the scope, also when an exception leaves it.
template <typename T>
class Restaurar {
public:
    Restaurar(T& alvo, T valor) : alvo_(alvo), antes_(alvo) { alvo_ = std::move(valor); }
    ~Restaurar() { alvo_ = antes_; }
    Restaurar(const Restaurar&) = delete;
    Restaurar& operator=(const Restaurar&) = delete;

private:
    T& alvo_;
    T antes_;
};

}  // namespace

void FilaLeituras::receber(Passo passo) {
    fila_.push_back(std::move(passo));
    if (!ocupada()) esvaziar();
}

void FilaLeituras::executar(const Passo& passo) {
    {
        Restaurar<int> dentro(profundidade_, profundidade_ + 1);
        try {
            passo();
        } catch (const std::exception& erro) {
            if (!aoFalhar) throw;
            aoFalhar(erro);
        }
    }
    if (!ocupada() && aoTerminar) aoTerminar();
    if (!ocupada()) esvaziar();
}

void FilaLeituras::esvaziar() {
    if (esvaziando_) return;  // the loop below is already taking them in order
    Restaurar<bool> emCurso(esvaziando_, true);
    while (!ocupada() && !fila_.empty()) {
        Passo passo = std::move(fila_.front());
        fila_.pop_front();
        executar(passo);
    }
    if (!ocupada() && fila_.empty() && aoFicarOciosa) aoFicarOciosa();
}

}  // namespace zanto
