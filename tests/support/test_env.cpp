#include "support/test_env.h"

#include <QStandardPaths>

LogRecorder::LogRecorder()
    : id_(Log::subscribe([this](const LogMessage& m) { messages_.append(m); })) {}

LogRecorder::~LogRecorder() { Log::unsubscribe(id_); }

QStringList LogRecorder::lines(LogLevel level) const {
    QStringList out;
    for (const auto& m : messages_)
        if (m.level == level)
            out << m.message;
    return out;
}

QStringList LogRecorder::lines() const {
    QStringList out;
    for (const auto& m : messages_)
        out << Log::tag(m.level) + QStringLiteral(" | ") + m.message;
    return out;
}

int LogRecorder::count(LogLevel level, const QString& text) const {
    int n = 0;
    for (const auto& m : messages_)
        n += (m.level == level && m.message == text) ? 1 : 0;
    return n;
}

void useTestStandardPaths() { QStandardPaths::setTestModeEnabled(true); }
