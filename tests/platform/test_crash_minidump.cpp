// The Windows crash handler, in a child that really crashes: a process that runs the crash
// reporter meets an access violation, and its unhandled-exception filter writes a minidump into
// the data folder; the next start sends the dump as an attachment of a fatal event, deletes it
// once delivered and ends the crashed run's session "crashed". (The Linux handler has its own
// test, test_native_crash, in a forked child.)
#include "platform/crash_reporter.h"
#include "platform/native_crash.h"
#include "support/envelope_reader.h"
#include "support/http_test_server.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <optional>
#include <windows.h>
// dbghelp.h builds on windows.h: keep it after.
#include <dbghelp.h>

using namespace std::chrono_literals;

namespace {

const QByteArray kPath = "/api/42/envelope/";

volatile quintptr g_badAddress = 0x10;

// The child: starts the reporter as the program does, waits until its session's start is
// delivered, then writes through a bad pointer.
int crashChild(const QString& folder, const QString& dsn) {
    // No crash dialog: the child ends by itself.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    CrashReporter reporter;
    QSignalSpy delivered(&reporter, &CrashReporter::eventDelivered);
    QCoro::waitFor(reporter.init(
        [&](CrashReporterOptions& options) {
            options.dsn = dsn;
            options.database = folder;
            options.tracesSampleRate = 0.0;
        },
        {}));
    if (delivered.isEmpty() && !delivered.wait(20000))
        return 2;
    *reinterpret_cast<volatile int*>(g_badAddress) = 1;
    return 3;
}

// What a minidump's exception stream says: the exception's code and address; none for bytes
// that are not a minidump with one.
struct DumpedException {
    quint32 code = 0;
    quint64 address = 0;
    quint32 thread = 0;
};

template <typename T>
std::optional<T> at(const QByteArray& bytes, quint64 offset) {
    if (offset + sizeof(T) > quint64(bytes.size()))
        return std::nullopt;
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

std::optional<DumpedException> exceptionIn(const QByteArray& dump) {
    constexpr quint32 kSignature = 0x504d444d; // "MDMP", little-endian
    const auto header = at<MINIDUMP_HEADER>(dump, 0);
    if (!header || header->Signature != kSignature)
        return std::nullopt;
    for (quint32 i = 0; i < header->NumberOfStreams; ++i) {
        const auto entry = at<MINIDUMP_DIRECTORY>(
            dump, header->StreamDirectoryRva + quint64(i) * sizeof(MINIDUMP_DIRECTORY));
        if (!entry)
            return std::nullopt;
        if (entry->StreamType != ExceptionStream)
            continue;
        const auto stream = at<MINIDUMP_EXCEPTION_STREAM>(dump, entry->Location.Rva);
        if (!stream)
            return std::nullopt;
        return DumpedException{stream->ExceptionRecord.ExceptionCode,
                               stream->ExceptionRecord.ExceptionAddress, stream->ThreadId};
    }
    return std::nullopt;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString text(const nlohmann::json& value) {
    return jsonText(value);
}

} // namespace

class TestCrashMinidump : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<QTemporaryDir> data_;

    QString dsn() const { return QStringLiteral("http://k@127.0.0.1:%1/42").arg(server_->port()); }
    QString folder() const { return data_->path(); }
    QStringList queued() const { return CrashReportQueue(folder() + "/queue").entries(); }

    // Runs a child that crashes; its session's id (the name of its session file), empty when it
    // did not end in an access violation.
    QString crashAChild() {
        QProcess child;
        // What it prints (and, under Wine, the debugger's backtrace) is shown when it fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--crash-child"), folder(), dsn()});
        if (!child.waitForStarted(10000))
            return {};
        if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000)) {
            qWarning("the child did not end:\n%s", child.readAll().constData());
            child.kill();
            child.waitForFinished(5000);
            return {};
        }
        if (child.exitStatus() != QProcess::CrashExit ||
            quint32(child.exitCode()) != EXCEPTION_ACCESS_VIOLATION) {
            qWarning("the child ended with %s 0x%x:\n%s",
                     child.exitStatus() == QProcess::CrashExit ? "a crash" : "an exit",
                     quint32(child.exitCode()), child.readAll().constData());
            return {};
        }
        const QStringList sessions =
            QDir(folder()).entryList({QStringLiteral("session-*.json")}, QDir::Files);
        if (sessions.size() != 1)
            return {};
        return QFileInfo(sessions[0]).completeBaseName().mid(int(qstrlen("session-")));
    }

    // The next start, without crash handlers of its own (this process is the test's).
    std::unique_ptr<CrashReporter> nextStart() {
        auto reporter = std::make_unique<CrashReporter>();
        QSignalSpy sent(reporter.get(), &CrashReporter::queueSent);
        QCoro::waitFor(reporter->init(
            [this](CrashReporterOptions& options) {
                options.dsn = dsn();
                options.database = folder();
                options.nativeCrashes = false;
                options.tracesSampleRate = 0.0;
            },
            {}));
        if (!sent.wait(20000))
            return nullptr;
        QTest::qWait(200); // its own session's start, posted beside the queue
        return reporter;
    }

private slots:
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion();
    }

    void init() {
        server_ = std::make_unique<HttpTestServer>();
        QVERIFY(server_->listen());
        server_->setAnswer(kPath, HttpAnswer::json("{}"));
        data_ = std::make_unique<QTemporaryDir>();
        QVERIFY(data_->isValid());
    }

    void cleanup() {
        server_.reset();
        data_.reset();
    }

    // The service answers at once, or is away at first: the dump waits in the queue until a
    // start delivers it, and nothing of it is left afterwards.
    void anAccessViolationIsSentAsAMinidumpAtTheNextStart_data() {
        QTest::addColumn<int>("firstAnswer");
        QTest::newRow("delivered") << 200;
        QTest::newRow("service away at first") << 503;
    }

    void anAccessViolationIsSentAsAMinidumpAtTheNextStart() {
        QFETCH(int, firstAnswer);
        const QString child = crashAChild();
        QVERIFY(!child.isEmpty());
        const QString dumpFile = folder() + "/crash-" + child + ".dmp";
        const QByteArray dump = readAll(dumpFile);
        const auto exception = exceptionIn(dump);
        QVERIFY2(exception, qPrintable(QStringLiteral("%1 bytes").arg(dump.size())));
        QCOMPARE(exception->code, quint32(EXCEPTION_ACCESS_VIOLATION));
        QVERIFY(exception->address != 0);
        QVERIFY(exception->thread != 0);

        // What the child delivered before it crashed: its session's start.
        QCOMPARE(server_->requests().size(), 1);
        const auto start = ReadEnvelope::read(server_->requests()[0].body);
        QVERIFY(start);
        const nlohmann::json started = start->first("session");
        QVERIFY(started["init"] == true);
        const QString sid = text(started["sid"]);
        server_->clearRequests();

        if (firstAnswer != 200) {
            server_->setAnswer(kPath, HttpAnswer::error(firstAnswer));
            auto away = nextStart();
            QVERIFY(away);
            QVERIFY(!server_->requests().isEmpty());
            away.reset();
            // Out of the data folder and into the queue, where it waits.
            QVERIFY(!QFile::exists(dumpFile));
            QVERIFY(!queued().isEmpty());
            server_->setAnswer(kPath, HttpAnswer::json("{}"));
            server_->clearRequests();
        }

        auto reporter = nextStart();
        QVERIFY(reporter);
        std::optional<ReadEnvelope> minidumpEvent;
        std::optional<nlohmann::json> ended;
        for (const HttpRequestRecord& request : server_->requests()) {
            const auto envelope = ReadEnvelope::read(request.body);
            QVERIFY(envelope);
            const nlohmann::json event = envelope->first("event");
            if (event.is_object() &&
                text(event["exception"]["values"][0]["type"]) == QLatin1String("Minidump"))
                minidumpEvent = *envelope;
            const nlohmann::json session = envelope->first("session");
            if (session.is_object() && text(session["sid"]) == sid)
                ended = session;
        }
        QVERIFY(minidumpEvent);
        const nlohmann::json event = minidumpEvent->first("event");
        QCOMPARE(text(event["level"]), QStringLiteral("fatal"));
        QCOMPARE(text(event["exception"]["values"][0]["mechanism"]["type"]),
                 QStringLiteral("minidump"));
        QCOMPARE(text(event["release"]), reporter->options().release);
        QCOMPARE(minidumpEvent->items.size(), 2);
        const ReadEnvelope::Item& attachment = minidumpEvent->items[1];
        QCOMPARE(text(attachment.header["type"]), QStringLiteral("attachment"));
        QCOMPARE(text(attachment.header["attachment_type"]), QStringLiteral("event.minidump"));
        QCOMPARE(text(attachment.header["filename"]), QStringLiteral("crash.dmp"));
        QVERIFY(attachment.payload == dump);

        QVERIFY(ended);
        QCOMPARE(text((*ended)["status"]), QStringLiteral("crashed"));
        QVERIFY((*ended)["init"] == false);
        QVERIFY((*ended)["errors"] == 1);

        // Delivered: nothing of the crashed run is left to send again.
        QVERIFY(!QFile::exists(dumpFile));
        QVERIFY(!QFile::exists(folder() + "/session-" + child + ".json"));
        QVERIFY(NativeCrash::pendingRecords(folder(), reporter->sessionId()).isEmpty());
        QCOMPARE(queued(), QStringList());
    }
};

// With "--crash-child FOLDER DSN": the child that crashes.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--crash-child") == 0)
        return crashChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestCrashMinidump test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_crash_minidump.moc"
