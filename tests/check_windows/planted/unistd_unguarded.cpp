// Uses isatty() from <unistd.h>: MinGW brings a <unistd.h>, MSVC does not.
#include <QString>
#include <unistd.h> // rejected

bool onTerminal() {
    return isatty(2) != 0;
}
