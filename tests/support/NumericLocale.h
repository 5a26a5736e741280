#pragma once

#include <clocale>
#include <initializer_list>
#include <string>

namespace zanto::teste {

// Switches LC_NUMERIC for one scope, as a Qt application under a Portuguese desktop does; the
// first of the names the machine knows is taken, and the former locale comes back at the end.
class NumerosDoLocale {
  public:
    explicit NumerosDoLocale(std::initializer_list<const char*> nomes)
        : antes_(std::setlocale(LC_NUMERIC, nullptr)) {
        for (const char* nome : nomes)
            if (std::setlocale(LC_NUMERIC, nome)) {
                nome_ = nome;
                break;
            }
    }
    ~NumerosDoLocale() { std::setlocale(LC_NUMERIC, antes_.c_str()); }
    NumerosDoLocale(const NumerosDoLocale&) = delete;
    NumerosDoLocale& operator=(const NumerosDoLocale&) = delete;
    // Empty when none of the names is installed.
    const std::string& nome() const { return nome_; }

  private:
    std::string antes_, nome_;
};

}  // namespace zanto::teste
