#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Crash reports that could not be delivered yet, kept as one file per envelope in a folder of the
// data folder, to be sent again later. Bounded: at most kMaxEnvelopes files and kMaxBytes in
// all; to make room the oldest go first. A disk that is full or read-only costs the report that
// could not be written, nothing more: every operation says whether it worked and never throws.
class CrashReportQueue {
public:
    static constexpr int kMaxEnvelopes = 30;
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    explicit CrashReportQueue(QString folder);
    const QString& folder() const { return folder_; }

    // Keeps an envelope; `category` (the rate-limit category of its items) is kept with it.
    // False when it could not be written or is larger than the whole queue may be.
    bool push(const QByteArray& envelope, const QString& category);
    // The kept envelopes' names, oldest first.
    QStringList entries() const;
    static QString categoryOf(const QString& entry);
    // An envelope's bytes; empty when it can't be read.
    QByteArray read(const QString& entry) const;
    void remove(const QString& entry);

private:
    void trim(qint64 room);
    QString folder_;
    int written_ = 0; // tells apart files written within one millisecond
};
