// Calls a Win32 function with a narrow string. A Windows build of Qt defines UNICODE, so
// MessageBox is MessageBoxW and takes UTF-16 text.
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>

void tellTheListener(const QString& message) {
    ::MessageBox(nullptr, message.toLocal8Bit().constData(), "Velmora", MB_OK); // rejected
}
#endif
