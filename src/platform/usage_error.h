// Bad input from the user: what main reports in one line with exit status 2.
#pragma once

#include <stdexcept>

namespace brax {

// An option, a key script or an output path that cannot be used.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace brax
