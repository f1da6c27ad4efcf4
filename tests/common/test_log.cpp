#include "common/log.h"
#include "support/test_env.h"

#include <QTest>

class TestLog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion();
    }

    void printedLinesBecomeInfoMessages() {
        LogRecorder log;
        print(QStringLiteral("called play"));
        qWarning() << "a warning";
        QCOMPARE(log.lines(LogLevel::Info),
                 (QStringList{QStringLiteral("called play"), QStringLiteral("a warning")}));
    }

    void levelsCarryTheirTags() {
        LogRecorder log;
        Log::error(QStringLiteral("boom"), QStringLiteral("#0 here"));
        Log::info(QStringLiteral("hello"));
        Log::v6(QStringLiteral("Initialization | 1/5 (20%) | X"));
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("E | boom"), QStringLiteral("I | hello"),
                                           QStringLiteral("6 | Initialization | 1/5 (20%) | X")}));
        QCOMPARE(log.messages().first().stackTrace.value(), QStringLiteral("#0 here"));
        QVERIFY(!log.messages().at(1).stackTrace.has_value());
    }

    void messagesReachTheLogFile() {
        Log::info(QStringLiteral("line for the file"));
        QFile file(Log::filePath());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(Log::filePath()));
        QVERIFY(file.readAll().contains("I | line for the file"));
    }
};

QTEST_MAIN(TestLog)
#include "test_log.moc"
