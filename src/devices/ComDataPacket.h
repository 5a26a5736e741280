#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zanto {

// Cuts a reader's byte stream into packets. With a start string, bytes before it are dropped
// and a packet begins after it; without one a packet begins at once. The packet ends at the first
// stop string after its start, and is handed on without either string; matching is exact. When
// kLimite characters (start string included) gather without a complete packet they are all
// dropped, so garbage never piles up. Without a stop string no packet ever forms.
class TComDataPacket {
  public:
    static constexpr std::size_t kLimite = 1024;

    const std::string& StartString() const { return inicio_; }
    const std::string& StopString() const { return fim_; }
    // Changing a string discards what was gathered.
    void setStartString(std::string texto);
    void setStopString(std::string texto);

    // Feeds received bytes; returns the packets they complete, in order (bytes as they came).
    std::vector<std::string> receber(std::string_view dados);
    void limpar();
    std::size_t pendentes() const { return pendente_.size(); }

    // Where the owner sends this splitter's packets (text, one character per byte).
    std::function<void(const std::string&)> aoReceberPacote;

  private:
    std::string inicio_;
    std::string fim_;
    std::string procura_;   // tail that may hold the beginning of a start string
    std::string pendente_;  // start string and the packet so far
    bool dentro_ = false;
};

// One character per byte: byte value = character code (ISO 8859-1), in UTF-8 and back.
// Characters beyond U+00FF become "?".
std::string latin1ParaUtf8(std::string_view bytes);
std::string utf8ParaLatin1(std::string_view texto);

}  // namespace zanto
