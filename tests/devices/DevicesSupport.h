#pragma once

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "system/InstallationSettings.h"

namespace zanto::teste {

// A pseudo-terminal pair: the library opens `escravo` like a serial device, the test writes
// what a reader sends into `mestre` and can pull the reader's plug by closing it.
struct Pty {
    int mestre = -1;
    std::string escravo;

    Pty() {
        int lado = -1;
        char nome[256] = {};
        if (openpty(&mestre, &lado, nome, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(lado, &t);
        cfmakeraw(&t);
        tcsetattr(lado, TCSANOW, &t);
        ::close(lado);
        escravo = nome;
    }
    ~Pty() { desligar(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool escrever(const std::string& bytes) const {
        return ::write(mestre, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void desligar() {
        if (mestre >= 0) ::close(mestre);
        mestre = -1;
    }
};

// Runs the event loop until the condition holds or the time is up; returns the condition.
inline bool esperarAte(const std::function<bool()>& condicao, int milissegundos = 3000) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao() && relogio.elapsed() < milissegundos) {
        QEventLoop laco;
        QTimer::singleShot(10, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return condicao();
}

// Runs the event loop for a while (to see that nothing more happens).
inline void girarEventos(int milissegundos) {
    esperarAte([] { return false; }, milissegundos);
}

// A private work folder and serial port map for one test; the previous settings come back at
// the end.
class AmbienteSerial {
  public:
    explicit AmbienteSerial(const std::string& portas = {}) {
        char modelo[] = "/tmp/zanto-devices.XXXXXX";
        pasta_ = mkdtemp(modelo);
        guardar("ZANTO_WORK_FOLDER", pasta_ + "/trabalho/CORVANTA/");
        guardar("ZANTO_SERIAL_PORTS", portas);
        recarregarConfiguracaoInstalacao();
    }
    ~AmbienteSerial() {
        for (const auto& [nome, valor] : anteriores_) {
            if (valor)
                setenv(nome.c_str(), valor->c_str(), 1);
            else
                unsetenv(nome.c_str());
        }
        recarregarConfiguracaoInstalacao();
        std::error_code erro;
        std::filesystem::remove_all(pasta_, erro);
    }
    AmbienteSerial(const AmbienteSerial&) = delete;
    AmbienteSerial& operator=(const AmbienteSerial&) = delete;

    const std::string& pasta() const { return pasta_; }
    std::string pastaTrabalho() const { return pasta_ + "/trabalho/CORVANTA/"; }

  private:
    void guardar(const std::string& nome, const std::string& valor) {
        const char* atual = std::getenv(nome.c_str());
        anteriores_.emplace_back(nome, atual ? std::optional<std::string>(atual) : std::nullopt);
        setenv(nome.c_str(), valor.c_str(), 1);
    }

    std::string pasta_;
    std::vector<std::pair<std::string, std::optional<std::string>>> anteriores_;
};

}  // namespace zanto::teste
