// Starts a helper process the POSIX way. Windows has no fork(), even where MinGW's <unistd.h>
// is found.
#include <QString>

#if defined(__GNUC__)
#include <unistd.h>
#endif

int startHelper() {
    const pid_t child = fork(); // rejected
    return child == 0 ? 0 : 1;
}
