// Breaks a time down with POSIX localtime_r(); the Windows C library has localtime_s.
#include <QString>
#include <ctime>

QString hourNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts); // rejected
    return QString::number(parts.tm_hour);
}
