/*
 * Checks a queue of envelopes kept as files in a folder: order, categories, limits and behaviour
 * when the folder can't be used. Each test works in its own temporary folder and pushes envelopes
 * whose first line is a number, so what comes back shows which ones were kept. Entries are names
 * that the queue hands out and takes back in read, remove and categoryOf.
 */
#include "platform/crash_report_queue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestCrashReportQueue : public QObject {
    Q_OBJECT

    static QByteArray envelope(int n, qsizetype size = 100) {
        // The number must stay within the size, or resize would cut it off and envelopes could
        // look alike.
        QByteArray bytes = QByteArray::number(n) + '\n';
        bytes.resize(size, 'x');
        return bytes;
    }

private slots:
    void keepsInOrderWithTheirCategory() {
        QTemporaryDir dir;
        // The test doesn't make this folder: listing it must give nothing, and the first push must
        // still succeed.
        CrashReportQueue queue(dir.filePath(QStringLiteral("queue")));
        QVERIFY(queue.entries().isEmpty());
        QVERIFY(queue.push(envelope(1), QStringLiteral("error")));
        QVERIFY(queue.push(envelope(2), QStringLiteral("session")));
        const QStringList entries = queue.entries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(queue.read(entries[0]), envelope(1));
        QCOMPARE(CrashReportQueue::categoryOf(entries[0]), QStringLiteral("error"));
        QCOMPARE(CrashReportQueue::categoryOf(entries[1]), QStringLiteral("session"));
        queue.remove(entries[0]);
        QCOMPARE(queue.entries(), QStringList{entries[1]});
        // Another queue over the same folder (the next start) finds what is left.
        QCOMPARE(CrashReportQueue(queue.folder()).entries(), QStringList{entries[1]});
    }

    // Bounded in number and in bytes; the oldest go first.
    void theOldestGoFirst_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<int>("kept");
        // The count has to stay above kMaxEnvelopes, or nothing would be dropped and the row would
        // prove nothing.
        QTest::newRow("by number") << 35 << qsizetype(100) << CrashReportQueue::kMaxEnvelopes;
        // 3 MiB each: three fit in 10 MiB.
        QTest::newRow("by size") << 5 << qsizetype(3 * 1024 * 1024) << 3;
    }

    void theOldestGoFirst() {
        QFETCH(int, count);
        QFETCH(qsizetype, size);
        QFETCH(int, kept);
        QTemporaryDir dir;
        CrashReportQueue queue(dir.path());
        for (int n = 0; n < count; ++n)
            QVERIFY(queue.push(envelope(n, size), QStringLiteral("error")));
        const QStringList entries = queue.entries();
        QCOMPARE(entries.size(), kept);
        // Summed from the files on disk, not from what the queue reports.
        qint64 total = 0;
        for (const QString& entry : entries)
            total += QFile(dir.filePath(entry)).size();
        QVERIFY(total <= CrashReportQueue::kMaxBytes);
        // By size, 5 pushed and 3 kept leaves numbers 2, 3 and 4: the first entry is envelope(2),
        // the last envelope(4).
        QCOMPARE(queue.read(entries.constFirst()), envelope(count - kept, size));
        QCOMPARE(queue.read(entries.constLast()), envelope(count - 1, size));
    }

    // One byte over the limit is refused outright, and the entry already waiting is not dropped to
    // make room.
    void tooLargeForTheQueueIsRefused() {
        QTemporaryDir dir;
        CrashReportQueue queue(dir.path());
        QVERIFY(queue.push(envelope(1), QStringLiteral("error")));
        QVERIFY(!queue.push(envelope(2, CrashReportQueue::kMaxBytes + 1), QStringLiteral("error")));
        QCOMPARE(queue.entries().size(), 1);
    }

    // A folder that can't be written: the report is lost, nothing else happens.
    void anUnwritableFolderCostsTheReportOnly() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("queue")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        CrashReportQueue queue(blocker.fileName());
        QVERIFY(!queue.push(envelope(1), QStringLiteral("error")));
        QVERIFY(queue.entries().isEmpty());
        // Reading an entry that doesn't exist gives empty bytes.
        QVERIFY(queue.read(QStringLiteral("nothing.error.envelope")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCrashReportQueue)
#include "test_crash_report_queue.moc"
