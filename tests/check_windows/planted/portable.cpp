// The portable spellings of what the rejected files do: nothing here may be rejected.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <cstdint>
#include <ctime>

#if defined(__GNUC__)
#include <cxxabi.h>
#endif
#ifdef Q_OS_LINUX
#include <execinfo.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

static_assert(sizeof(std::int64_t) == 8);

QString hourNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef Q_OS_WIN
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    return QString::number(parts.tm_hour);
}

void preferBackend() {
    qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
}

bool startHelper() {
    return QProcess::startDetached(QStringLiteral("helper"), {});
}

void tellTheListener(const QString& message) {
#ifdef Q_OS_WIN
    ::MessageBoxW(nullptr, qUtf16Printable(message), L"Velmora", MB_OK);
#else
    Q_UNUSED(message);
#endif
}

int frames() {
#ifdef Q_OS_LINUX
    void* stack[8];
    return backtrace(stack, 8);
#else
    return 0;
#endif
}
