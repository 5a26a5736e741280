/*
 * Cuts received bytes into packets framed by a start and a stop string, and converts text between
 * Latin-1 bytes and UTF-8. receber keeps its state between calls, so a packet may arrive spread
 * over several reads: procura_ looks for the start string, then pendente_ gathers everything up to
 * the stop string. Returned packets are raw bytes; conversion is a separate step.
 */
#include "devices/ComDataPacket.h"

namespace zanto {

namespace {

bool terminaCom(const std::string& texto, const std::string& sufixo) {
    return texto.size() >= sufixo.size() &&
           texto.compare(texto.size() - sufixo.size(), sufixo.size(), sufixo) == 0;
}

}  // namespace

void TComDataPacket::setStartString(std::string texto) {
    inicio_ = std::move(texto);
    limpar();
}

void TComDataPacket::setStopString(std::string texto) {
    fim_ = std::move(texto);
    limpar();
}

void TComDataPacket::limpar() {
    procura_.clear();
    pendente_.clear();
    dentro_ = false;
}

std::vector<std::string> TComDataPacket::receber(std::string_view dados) {
    std::vector<std::string> pacotes;
    // Byte by byte, so that the result does not depend on how the stream was cut into reads.
    for (const char c : dados) {
        if (!inicio_.empty() && !dentro_) {
            procura_.push_back(c);
            if (terminaCom(procura_, inicio_)) {
                dentro_ = true;
                pendente_ = inicio_;
                procura_.clear();
            } else if (procura_.size() >= inicio_.size()) {
                // Keeps one byte less than the start string, the most that can still begin a
                // match. With start "AB", the input "XA" leaves "A", and a following "B" matches.
                procura_.erase(0, procura_.size() - (inicio_.size() - 1));
            }
            continue;
        }
        pendente_.push_back(c);
        const std::size_t cabeca = inicio_.size();
        // The length test keeps the stop string from overlapping the start string: with "##" for
        // both, "###" is not yet a packet.
        if (!fim_.empty() && pendente_.size() >= cabeca + fim_.size() &&
            terminaCom(pendente_, fim_)) {
            pacotes.push_back(pendente_.substr(cabeca, pendente_.size() - cabeca - fim_.size()));
            pendente_.clear();
            dentro_ = false;
        } else if (pendente_.size() >= kLimite) {
            // Tested after the stop string, so a packet completed by byte 1024 is still delivered.
            pendente_.clear();
            dentro_ = false;
        }
    }
    return pacotes;
}

std::string latin1ParaUtf8(std::string_view bytes) {
    std::string saida;
    saida.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            saida.push_back(c);
        } else {
            // Byte E7 becomes C3 A7: its top two bits go into the first byte, the low six into the
            // second.
            saida.push_back(static_cast<char>(0xC0 | (b >> 6)));
            saida.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return saida;
}

std::string utf8ParaLatin1(std::string_view texto) {
    std::string saida;
    saida.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        if (b < 0x80) {
            saida.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        std::size_t tamanho = (b & 0xE0) == 0xC0   ? 2
                              : (b & 0xF0) == 0xE0 ? 3
                              : (b & 0xF8) == 0xF0 ? 4
                                                   : 1;
        bool valido = tamanho > 1 && i + tamanho <= texto.size();
        unsigned codigo = tamanho == 2 ? (b & 0x1Fu) : tamanho == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (std::size_t k = 1; valido && k < tamanho; ++k) {
            const auto cont = static_cast<unsigned char>(texto[i + k]);
            if ((cont & 0xC0) != 0x80) valido = false;
            codigo = (codigo << 6) | (cont & 0x3Fu);
        }
        // C3 A7 gives E7 and fits in one byte; E2 82 AC gives 20AC, so it becomes a single "?" and
        // all three bytes are skipped.
        if (valido && codigo <= 0xFF) {
            saida.push_back(static_cast<char>(codigo));
            i += tamanho;
        } else {
            // A character with no Latin-1 byte, or a broken sequence (taken as one byte).
            saida.push_back('?');
            i += valido ? tamanho : 1;
        }
    }
    return saida;
}

}  // namespace zanto
