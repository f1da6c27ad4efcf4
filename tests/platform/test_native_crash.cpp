/*
 * Forks a child that installs the crash handlers and then crashes in a chosen way, while the
 * parent waits for it and reads what it left on disk. The two processes share only the temporary
 * folder: the child writes a record and, if asked, its list of modules, and the parent passes both
 * to parseRecord. The parsed record is checked directly, then turned into event facts and JSON to
 * check the form that is reported. Two further tests need no crash: they cover the debug id made
 * from a build id, and text that has to be refused as a record.
 */
#include "platform/crash_envelope.h"
#include "platform/native_crash.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The record is written by a child that really crashes: the handler runs in the process it
// guards, and only there can it be seen to end the process as before.
namespace {

// The null write and the stack overflow end in SIGSEGV, the other three in SIGABRT, so those three
// are told apart by the message in the record.
enum class Crash { NullWrite, Abort, Terminate, Fatal, StackOverflow };

// Uses up the stack one kilobyte and more at a time. The volatile array has to exist in each
// frame, and noinline keeps the calls real.
[[gnu::noinline]] int recurse(int depth) {
    volatile char pad[1024];
    pad[0] = char(depth);
    if (depth < 0) // never: the stack ends first
        return 0;
    // pad is read after the inner call returns, so this is no tail call that could reuse the
    // frame; turned into a loop, it would never reach the end of the stack.
    return recurse(depth + 1) + pad[0];
}

// An exception that leaves a function that may not throw: std::terminate, as for one that
// leaves the guarded region (the test framework would catch it further up).
[[gnu::noinline]] void boom() {
    throw std::runtime_error("boom from the child");
}

// noexcept is what makes the exception end in std::terminate, which aborts; hence SIGABRT in the
// test data.
void throwWhereNoneMay() noexcept {
    boom();
}

// Volatile, so the compiler can't see a constant bad address and has to emit a plain store that
// faults. The same 0x10 is expected back as the record's faultAddress and in the event's text.
volatile quintptr g_badAddress = 0x10;

// Doesn't return in any case, so the child can't run on into the parent's half of crashChild.
[[noreturn]] void crash(Crash how) {
    switch (how) {
    case Crash::NullWrite:
        *reinterpret_cast<volatile int*>(g_badAddress) = 1;
        break;
    case Crash::Abort:
        std::abort();
    case Crash::Terminate:
        throwWhereNoneMay();
        break;
    case Crash::Fatal:
        qFatal("the toolkit gave up");
    case Crash::StackOverflow:
        recurse(0);
        break;
    }
    // Reached only if the crash didn't end the process. _exit skips the exit handlers and static
    // destructors that the child inherited from the test program.
    _exit(3);
}

// A value that isn't a string becomes an empty one, so the comparison fails with a readable
// message instead of get throwing.
QString str(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// A file that can't be opened reads as empty, so parseRecord gets empty bytes for a modules file
// that isn't there.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Stands outside the anonymous namespace because the macro specialises a Qt template; it lets
// Crash be a column of test data.
Q_DECLARE_METATYPE(Crash)

class TestNativeCrash : public QObject {
    Q_OBJECT

    // Runs `how` in a child that installs the handlers first; the signal that ended it.
    static int crashChild(const QString& folder, Crash how, bool noteModules) {
        // The child is a copy of this process and runs the same program, which is why the tests
        // can look for their own applicationFilePath among the child's modules.
        const pid_t child = fork();
        if (child == 0) {
            if (!NativeCrash::install(folder, QStringLiteral("child")))
                _exit(2);
            // Has to come before the crash, since nothing after it runs; the flag lets a test
            // leave the module list out.
            if (noteModules)
                NativeCrash::noteModules();
            crash(how);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // Death by a signal gives the signal's number, an ordinary exit the negated code: -2 when
        // install failed, -3 when the crash did nothing. Neither can equal an expected signal.
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status);
    }

private slots:
    void aCrashLeavesARecordAndEndsTheProcess_data() {
        QTest::addColumn<Crash>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("message");
        QTest::newRow("null pointer") << Crash::NullWrite << SIGSEGV << QString();
        QTest::newRow("abort") << Crash::Abort << SIGABRT << QString();
        QTest::newRow("uncaught exception")
            << Crash::Terminate << SIGABRT
            << QStringLiteral("Uncaught exception: boom from the child");
        QTest::newRow("qFatal") << Crash::Fatal << SIGABRT
                                << QStringLiteral("Fatal: the toolkit gave up");
        // With the stack used up, a handler can run only on an alternate stack, so this row also
        // checks that there is one.
        QTest::newRow("stack overflow") << Crash::StackOverflow << SIGSEGV << QString();
    }

    void aCrashLeavesARecordAndEndsTheProcess() {
        QFETCH(Crash, how);
        QFETCH(int, signal);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QCOMPARE(crashChild(dir.path(), how, true), signal);

        // Asked on behalf of another session, the child's record is pending; asked on behalf of
        // the child's own session, it is left out.
        QCOMPARE(NativeCrash::pendingRecords(dir.path(), QStringLiteral("other")),
                 QStringList{NativeCrash::recordPath(dir.path(), QStringLiteral("child"))});
        // The record of this run itself is not pending.
        QVERIFY(NativeCrash::pendingRecords(dir.path(), QStringLiteral("child")).isEmpty());
        const auto record =
            NativeCrash::parseRecord(readAll(NativeCrash::recordPath(dir.path(), "child")),
                                     readAll(NativeCrash::modulesPath(dir.path(), "child")));
        QVERIFY(record);
        QCOMPARE(record->sessionId, QStringLiteral("child"));
        QCOMPARE(record->signal, signal);
        QCOMPARE(record->message, message);
        QVERIFY(qAbs(record->time - QDateTime::currentSecsSinceEpoch()) < 60);
        // Only this crash has a fault address known in advance.
        if (how == Crash::NullWrite)
            QCOMPARE(record->faultAddress, quint64(0x10));
        QVERIFY(record->addresses.size() >= 2);

        // The program is among the modules, with its build id; the crash's innermost frame lies
        // in a module, so a service can symbolicate it.
        const QString program = QCoreApplication::applicationFilePath();
        bool programSeen = false;
        bool innermostInAModule = false;
        for (const NativeCrash::Image& image : record->images) {
            if (image.path == program) {
                programSeen = true;
                QCOMPARE(image.buildId.size(), 20); // SHA-1, the linker's default
                QVERIFY(image.size > 0);
            }
            const quint64 pc = record->addresses.first();
            // Half-open range: an image at 0x1000 of size 0x200 holds 0x1000 to 0x11ff. One
            // matching image is enough, whatever the order.
            innermostInAModule |= pc >= image.address && pc < image.address + image.size;
        }
        QVERIFY(programSeen);
        QVERIFY(innermostInAModule);
        // An abort is raised inside the C library, so for the other crashes the innermost address
        // need only lie in some module.
        if (how == Crash::NullWrite || how == Crash::StackOverflow) {
            // Faults start at the faulting instruction, in the program, not in the handler.
            const auto in = [&](const NativeCrash::Image& image) {
                const quint64 pc = record->addresses.first();
                return pc >= image.address && pc < image.address + image.size;
            };
            const auto owner = std::find_if(record->images.begin(), record->images.end(), in);
            QVERIFY(owner != record->images.end());
            QCOMPARE(owner->path, program);
        }

        // Only the record's path is given, yet the modules file of the same session has to go with
        // it.
        NativeCrash::removeRecord(NativeCrash::recordPath(dir.path(), "child"));
        QVERIFY(NativeCrash::pendingRecords(dir.path(), QStringLiteral("other")).isEmpty());
        QVERIFY(!QFile::exists(NativeCrash::modulesPath(dir.path(), "child")));
    }

    // Before the modules are noted the record still tells the crash, without images.
    void aCrashBeforeTheModulesAreNoted() {
        QTemporaryDir dir;
        QCOMPARE(crashChild(dir.path(), Crash::NullWrite, false), SIGSEGV);
        const auto record =
            NativeCrash::parseRecord(readAll(NativeCrash::recordPath(dir.path(), "child")),
                                     readAll(NativeCrash::modulesPath(dir.path(), "child")));
        QVERIFY(record);
        QCOMPARE(record->signal, SIGSEGV);
        QVERIFY(!record->addresses.isEmpty());
        QVERIFY(record->images.isEmpty());
        // With no images the event has to leave debug_meta out altogether, not carry an empty
        // list.
        const Json event = eventPayload(NativeCrash::nativeCrashFacts(*record));
        QVERIFY(!event.contains("debug_meta"));
    }

    // The event a record becomes, in the protocol's terms.
    void aRecordBecomesANativeEvent() {
        QTemporaryDir dir;
        QCOMPARE(crashChild(dir.path(), Crash::NullWrite, true), SIGSEGV);
        const auto record =
            NativeCrash::parseRecord(readAll(NativeCrash::recordPath(dir.path(), "child")),
                                     readAll(NativeCrash::modulesPath(dir.path(), "child")));
        QVERIFY(record);
        CrashEventFacts facts = NativeCrash::nativeCrashFacts(*record);
        facts.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
        const Json event = eventPayload(facts);
        const Json& exception = event["exception"]["values"][0];
        QCOMPARE(str(exception["type"]), QStringLiteral("SIGSEGV"));
        QCOMPARE(str(exception["value"]), QStringLiteral("Fatal signal SIGSEGV at 0x10"));
        QCOMPARE(str(exception["mechanism"]["type"]), QStringLiteral("signalhandler"));
        QVERIFY(exception["mechanism"]["handled"] == false);
        QVERIFY(exception["mechanism"]["meta"]["signal"]["number"] == SIGSEGV);
        QCOMPARE(str(exception["mechanism"]["meta"]["signal"]["name"]), QStringLiteral("SIGSEGV"));
        QCOMPARE(str(event["level"]), QStringLiteral("fatal"));
        const Json& frames = exception["stacktrace"]["frames"];
        // One frame for each recorded address, none dropped or merged.
        QCOMPARE(qsizetype(frames.size()), record->addresses.size());
        // Oldest first: the crash's own instruction is the last frame.
        QCOMPARE(str(frames.back()["instruction_addr"]),
                 "0x" + QString::number(record->addresses.first(), 16));
        for (const Json& frame : frames)
            QVERIFY(frame["instruction_addr"].get<std::string>().starts_with("0x"));

        const Json& images = event["debug_meta"]["images"];
        QCOMPARE(qsizetype(images.size()), record->images.size());
        bool programSeen = false;
        for (const Json& image : images) {
            QCOMPARE(str(image["type"]), QStringLiteral("elf"));
            QVERIFY(image["image_addr"].get<std::string>().starts_with("0x"));
            QVERIFY(image["image_size"].get<quint64>() > 0);
            // The event carries the path as withoutHome leaves it, so the program's path gets the
            // same treatment before comparing.
            if (image["code_file"] ==
                withoutHome(QCoreApplication::applicationFilePath()).toStdString()) {
                programSeen = true;
                // The 20 bytes of the build id make 40 hex digits; the debug id is 16 bytes, 32
                // digits, plus four dashes.
                QCOMPARE(image["code_id"].get<std::string>().size(), std::size_t(40));
                QCOMPARE(image["debug_id"].get<std::string>().size(), std::size_t(36));
            }
        }
        QVERIFY(programSeen);
    }

    // In the first row 68220ae2 turns into e20a2268, c65d into 5dc6 and 65c1 into c165; b6aa and
    // a12fa6765a6e stay as they are, and the last four bytes, c2f5f434, are dropped. In the second
    // row the eight bytes fill the first three fields and zeros fill the rest.
    void theDebugIdOfABuildId_data() {
        QTest::addColumn<QByteArray>("buildId");
        QTest::addColumn<QString>("debugId");
        // The first three fields little-endian, the rest as it comes; only 16 bytes count.
        QTest::newRow("sha1") << QByteArray::fromHex("68220ae2c65d65c1b6aaa12fa6765a6ec2f5f434")
                              << "e20a2268-5dc6-c165-b6aa-a12fa6765a6e";
        QTest::newRow("short, padded")
            << QByteArray::fromHex("0102030405060708") << "04030201-0605-0807-0000-000000000000";
    }

    void theDebugIdOfABuildId() {
        QFETCH(QByteArray, buildId);
        QFETCH(QString, debugId);
        QCOMPARE(NativeCrash::debugIdOf(buildId), debugId);
    }

    void whatIsNotARecord_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another file") << QByteArray("image 0x1 0x2 - /bin/x\n");
        // The header and the session are in order here; without a signal the text still doesn't
        // count as a record.
        QTest::newRow("cut before the signal") << QByteArray("velmora-crash 1\nsession s\n");
    }

    void whatIsNotARecord() {
        QFETCH(QByteArray, text);
        QVERIFY(!NativeCrash::parseRecord(text));
    }
};

// No GUI is needed, but the core application object is: applicationFilePath depends on it.
QTEST_GUILESS_MAIN(TestNativeCrash)
#include "test_native_crash.moc"
