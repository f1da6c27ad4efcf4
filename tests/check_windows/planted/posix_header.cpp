// Compiles with MinGW, but includes a header (see posix_header.h) that MSVC lacks.
#include "posix_header.h"

long now() {
    timeval t{};
    return secondsOf(t);
}
