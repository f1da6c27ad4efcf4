/*
 * Keeps undelivered envelopes as files whose names carry the bookkeeping: age and category are
 * read back from the name, so no index can fall out of step with the folder. A push first trims
 * the oldest files, then writes through QSaveFile, so a half-written envelope does not appear
 * under its final name.
 */
#include "platform/crash_report_queue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <utility>

namespace {
const QString kSuffix = QStringLiteral(".envelope");
} // namespace

CrashReportQueue::CrashReportQueue(QString folder)
    : folder_(std::move(folder)) {}

QStringList CrashReportQueue::entries() const {
    // Names start with the time they were written, zero-padded: the name order is the age order.
    return QDir(folder_).entryList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
}

QString CrashReportQueue::categoryOf(const QString& entry) {
    // TIME-COUNT.CATEGORY.envelope
    const QStringList parts = entry.split(u'.');
    // A dot in the category would make four parts and lose it here, which is why push refuses such
    // a category.
    return parts.size() == 3 ? parts[1] : QString();
}

QByteArray CrashReportQueue::read(const QString& entry) const {
    QFile file(QDir(folder_).filePath(entry));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes)
        return {};
    return file.readAll();
}

void CrashReportQueue::remove(const QString& entry) {
    QFile::remove(QDir(folder_).filePath(entry));
}

void CrashReportQueue::trim(qint64 room) {
    QStringList names = entries();
    qint64 total = 0;
    for (const QString& name : names)
        total += QFileInfo(QDir(folder_).filePath(name)).size();
    // The 1 and room stand for the envelope about to be written: with 30 files kept, 31 exceeds
    // the limit, so one goes and 29 stay.
    while (!names.isEmpty() && (names.size() + 1 > kMaxEnvelopes || total + room > kMaxBytes)) {
        total -= QFileInfo(QDir(folder_).filePath(names.constFirst())).size();
        remove(names.takeFirst());
    }
}

bool CrashReportQueue::push(const QByteArray& envelope, const QString& category) {
    if (envelope.size() > kMaxBytes || category.contains(u'.') || !QDir().mkpath(folder_))
        return false;
    trim(envelope.size());
    const QString name = QStringLiteral("%1-%2.%3%4")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                             .arg(written_++, 6, 10, QLatin1Char('0'))
                             .arg(category, kSuffix);
    QSaveFile file(QDir(folder_).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(envelope) != envelope.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
