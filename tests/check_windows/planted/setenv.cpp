// Sets an environment variable with POSIX setenv(); the Windows C library has _putenv_s only.
#include <QString>
#include <cstdlib>

void preferBackend() {
    setenv("QT_MEDIA_BACKEND", "ffmpeg", 1); // rejected
}
