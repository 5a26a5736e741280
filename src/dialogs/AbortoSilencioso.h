#pragma once

#include <stdexcept>

namespace zanto {

// The silent abort: ends a routine that has already told the operator why (a notice). Error
// boxes of the windows let it pass without showing anything.
class AbortoSilencioso : public std::runtime_error {
  public:
    AbortoSilencioso() : std::runtime_error("Operation aborted") {}
};

}  // namespace zanto
