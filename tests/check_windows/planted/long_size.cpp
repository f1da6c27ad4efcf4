// Assumes a 64-bit long, as on Linux; on 64-bit Windows a long has 32 bits.
#include <QtGlobal>

static_assert(sizeof(long) == 8, "stream positions are kept in a long"); // rejected

long positionOf(qint64 bytes) {
    return static_cast<long>(bytes);
}
