#pragma once

// A header of ours that reaches for a header of MinGW's that MSVC does not have.
#include <sys/time.h> // rejected

inline long secondsOf(const timeval& t) {
    return t.tv_sec;
}
