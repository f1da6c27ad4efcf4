#pragma once

#include "common/log.h"

#include <QList>
#include <QStringList>

// Collects what the logger receives while it lives, for assertions on log lines.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const QList<LogMessage>& messages() const { return messages_; }
    QStringList lines(LogLevel level) const;        // texts of one level, in order
    QStringList lines() const;                      // "TAG | text" of every message, in order
    int count(LogLevel level, const QString& text) const;
    void clear() { messages_.clear(); }

private:
    int id_;
    QList<LogMessage> messages_;
};

// Puts Qt's standard paths (preferences, data, logs) into a private test folder.
void useTestStandardPaths();
