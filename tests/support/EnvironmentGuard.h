#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace zanto::teste {

// Sets or unsets one environment variable for the life of the object, then puts back what was
// there before (also when the test fails).
class VariavelAmbiente {
public:
    VariavelAmbiente(std::string nome, std::optional<std::string> valor) : nome_(std::move(nome)) {
        if (const char* atual = std::getenv(nome_.c_str())) anterior_ = atual;
        definir(valor);
    }
    ~VariavelAmbiente() { definir(anterior_); }
    VariavelAmbiente(const VariavelAmbiente&) = delete;
    VariavelAmbiente& operator=(const VariavelAmbiente&) = delete;

    void definir(const std::optional<std::string>& valor) const {
        if (valor)
            setenv(nome_.c_str(), valor->c_str(), 1);
        else
            unsetenv(nome_.c_str());
    }

private:
    std::string nome_;
    std::optional<std::string> anterior_;
};

}  // namespace zanto::teste
