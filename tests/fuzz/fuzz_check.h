#pragma once

#include <cstdlib>

// A broken promise of the code under fuzzing: abort, so that libFuzzer keeps the input.
inline void check(bool condition) {
    if (!condition)
        std::abort();
}
