#include "common/log.h"
#include "support/test_env.h"

#include <QTemporaryDir>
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
        // Qt's own warning arrives at Info, just like a printed line, and call order is kept. Only
        // Log::warning gives the W tag.
        QCOMPARE(log.lines(LogLevel::Info),
                 (QStringList{QStringLiteral("called play"), QStringLiteral("a warning")}));
    }

    void levelsCarryTheirTags() {
        LogRecorder log;
        Log::error(QStringLiteral("boom"), QStringLiteral("#0 here"));
        Log::info(QStringLiteral("hello"));
        Log::v6(QStringLiteral("Initialization | 1/5 (20%) | X"));
        Log::warning(QStringLiteral("binding loop"));
        // Without a level, lines() puts the tag and a bar before each text. Bars already in the
        // message stay, so the v6 line has four.
        QCOMPARE(log.lines(), (QStringList{QStringLiteral("E | boom"), QStringLiteral("I | hello"),
                                           QStringLiteral("6 | Initialization | 1/5 (20%) | X"),
                                           QStringLiteral("W | binding loop")}));
        // The trace travels beside the message and is absent from its line. Without one the
        // optional is empty, not an empty string.
        QCOMPARE(log.messages().first().stackTrace.value(), QStringLiteral("#0 here"));
        QVERIFY(!log.messages().at(1).stackTrace.has_value());
    }

    // Server text inside a message can't start a line of its own, nor pass 4 KiB.
    void aMessageIsOneBoundedLine_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("plain") << "title: Дует"
                               << "title: Дует";
        QTest::newRow("forged line") << "x\n2024-01-01 00:00:00.000 E | forged\r\n"
                                     << "x\\n2024-01-01 00:00:00.000 E | forged\\r\\n";
        QTest::newRow("tab, escape, DEL") << "a\tb\x1b[31mc\x7f"
                                          << "a\\tb\\x1b[31mc\\x7f";
        QTest::newRow("C1 and separators")
            << QString::fromUtf16(u"a\u0085b\u2028c\u2029") << "a\\x85b\\u2028c\\u2029";
        QTest::newRow("bidi characters")
            << QString::fromUtf16(u"a\u202Eb\u202Ac\u202Cd\u2066e\u2069f\u200Eg\u200Fh\u061Ci")
            << "a\\u202eb\\u202ac\\u202cd\\u2066e\\u2069f\\u200eg\\u200fh\\u061ci";
        QTest::newRow("zero-width and byte-order")
            << QString::fromUtf16(u"a\uFEFFb\u200Bc\u200Cd\u200De")
            << "a\\ufeffb\\u200bc\\u200cd\\u200de";
        QTest::newRow("emoji kept")
            << QString::fromUtf16(u"\U0001F3B5 ok") << QString::fromUtf16(u"\U0001F3B5 ok");
    }

    void aMessageIsOneBoundedLine() {
        QFETCH(QString, message);
        QFETCH(QString, logged);
        LogRecorder log;
        Log::info(message);
        QCOMPARE(log.lines(LogLevel::Info), QStringList{logged});
    }

    void aLongMessageIsCutWithinTheBound_data() {
        // The bound counts UTF-8 bytes after escaping: a newline enters as one byte and leaves as
        // two.
        QTest::addColumn<QString>("unit"); // repeated far past the bound
        QTest::newRow("ASCII") << "a";
        QTest::newRow("two-byte letters") << "Ж";
        QTest::newRow("four-byte characters") << QString::fromUtf16(u"\U0001F3B5");
        QTest::newRow("control characters") << "\n";
    }

    void aLongMessageIsCutWithinTheBound() {
        QFETCH(QString, unit);
        LogRecorder log;
        Log::error(unit.repeated(100'000),
                   QStringLiteral("#0 ") + QString(10'000, u'x') + QStringLiteral("\n#1 main\n"));
        const LogMessage& m = log.messages().constLast();
        const QByteArray bytes = m.message.toUtf8();
        QVERIFY2(bytes.size() <= Log::kMaxLineBytes, qPrintable(QString::number(bytes.size())));
        // The 64 bytes leave room for a whole character or escape that no longer fitted before the
        // closing note.
        QVERIFY(bytes.size() > Log::kMaxLineBytes - 64); // cut near the bound, not far before
        QVERIFY2(m.message.endsWith(QLatin1String(" bytes cut]")), qPrintable(m.message.right(40)));
        QVERIFY(!m.message.contains(u'\n'));
        QVERIFY(!m.message.contains(QChar(QChar::ReplacementCharacter))); // no split character
        // The stack trace keeps its lines, each bounded.
        const QStringList trace = m.stackTrace.value().split(u'\n');
        // The trace ends in a newline, so splitting gives two lines and an empty third piece.
        QCOMPARE(trace.size(), 3);
        QVERIFY(trace[0].toUtf8().size() <= Log::kMaxLineBytes);
        QCOMPARE(trace[1], QStringLiteral("#1 main"));
    }

    void aMessageJustWithinTheBoundIsKeptWhole() {
        LogRecorder log;
        // One byte per letter makes this exactly the bound, which is itself still allowed.
        const QString message(Log::kMaxLineBytes, u'a');
        Log::info(message);
        QCOMPARE(log.lines(LogLevel::Info), QStringList{message});
    }

    void messagesReachTheLogFile() {
        Log::info(QStringLiteral("line for the file"));
        // A text file of the platform: its lines end in "\r\n" on Windows.
        QFile file(Log::filePath());
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(Log::filePath()));
        QVERIFY(file.readAll().contains("I | line for the file"));

        // A message can't write a line of its own into the file. (The file is shared with earlier
        // runs: only this run's lines, marked with its own number, count.)
        const QByteArray run = QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        const QByteArray forged = "2030-01-01 00:00:00.000 E | forged " + run;
        Log::info(QStringLiteral("title\n") + QString::fromLatin1(forged));
        file.seek(0);
        int escapedLines = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            QVERIFY2(!line.startsWith(forged), line.constData());
            escapedLines += line.endsWith("I | title\\n" + forged);
        }
        QCOMPARE(escapedLines, 1);
    }

    // A user whose name is in Cyrillic: the log file lies in that user's data folder and is
    // written there (on Windows a path in the ANSI code page could not name it).
    void theLogFileOfAUserNamedInCyrillic() {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("Олена Коваль"));
        {
            UserFolderOverride user(home);
            QVERIFY(user.ok());
            Log::openCaptureRegion();
            Log::info(QStringLiteral("line for Олена"));
            const QString path = Log::filePath();
            QVERIFY2(path.startsWith(home + u'/'), qPrintable(path));
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QVERIFY(file.readAll().contains("I | line for Олена"));
        }
        // The rest of the run logs where it did before.
        Log::openCaptureRegion();
        QVERIFY(!Log::filePath().startsWith(home));
    }
};

QTEST_MAIN(TestLog)
#include "test_log.moc"
