#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zanto::teste {

// A TCP socket on 127.0.0.1 at a free port. While it listens, the kernel completes every TCP
// handshake and nothing answers until the test accepts; `escutar = false` gives a port that
// nothing listens on (connections refused). Closed with the object.
class SocketOuvinte {
  public:
    explicit SocketOuvinte(bool escutar = true) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0 ||
            (escutar && listen(fd_, 8) != 0)) {
            fechar();
            throw std::runtime_error("no listening socket on 127.0.0.1");
        }
        porta_ = ntohs(endereco.sin_port);
        if (!escutar) fechar();
    }
    ~SocketOuvinte() { fechar(); }
    SocketOuvinte(const SocketOuvinte&) = delete;
    SocketOuvinte& operator=(const SocketOuvinte&) = delete;

    int fd() const { return fd_; }
    int porta() const { return porta_; }

  private:
    void fechar() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    int porta_ = 0;
};

}  // namespace zanto::teste
