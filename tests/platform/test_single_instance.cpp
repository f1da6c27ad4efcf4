// One running player per session, over a real lock file and local socket in a private folder.
// A SingleInstance object in this process stands for the first start; a later start runs as a
// process of its own (this program started again with "--later-start", see main), since it
// waits for the first to take its request.
#include "platform/single_instance.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#if !defined(Q_OS_WIN)
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Claim = SingleInstance::Claim;

SingleInstance::Place placeIn(const QTemporaryDir& dir) {
    SingleInstance::Place place;
    place.lockFile = dir.filePath(QStringLiteral("velmora.lock"));
#if defined(Q_OS_WIN)
    // Pipe names are global: make this one the test's own.
    place.serverName = QStringLiteral("velmora-test-%1-%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(quintptr(&dir));
#else
    place.serverName = dir.filePath(QStringLiteral("velmora.sock"));
#endif
    return place;
}

// The id of a process that has ended.
qint64 deadProcessId() {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("-functions")});
    if (!process.waitForStarted(5000))
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished(5000);
    return pid;
}

// Descriptors this process holds open; -1 where the system does not list them.
int openDescriptors() {
#if defined(Q_OS_LINUX)
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size());
#else
    return -1;
#endif
}

// For a test that uses up the process's descriptors and counts them: skips where the system does
// not list them, and under the sanitizers, whose runtime tests memory it reports on through a
// pipe (with every descriptor taken, its vptr check calls any live object invalid).
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNLESS_DESCRIPTORS_CAN_RUN_OUT()                                                      \
    QSKIP("the sanitizers' own checks need free descriptors")
#else
#define SKIP_UNLESS_DESCRIPTORS_CAN_RUN_OUT()                                                      \
    do {                                                                                           \
        if (openDescriptors() < 0)                                                                 \
            QSKIP("needs /proc/self/fd");                                                          \
    } while (false)
#endif

// Runs a later start in a process of its own and returns its claim, while this process goes
// on answering.
Claim laterStart(const SingleInstance::Place& place,
                 std::chrono::milliseconds patience = std::chrono::milliseconds(2500)) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--later-start"), place.lockFile, place.serverName,
                   QString::number(patience.count())});
    if (!process.waitForStarted(5000) ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                         int(patience.count()) + 10000) ||
        process.exitStatus() != QProcess::NormalExit)
        return Claim::Unguarded;
    return static_cast<Claim>(process.exitCode());
}

using Clients = std::vector<std::unique_ptr<QLocalSocket>>;

// Connects up to `count` clients that send nothing; stops at the first that can't connect.
Clients quietClients(const QString& serverName, int count) {
    Clients clients;
    for (int i = 0; i < count; ++i) {
        auto client = std::make_unique<QLocalSocket>();
        client->connectToServer(serverName);
        if (!client->waitForConnected(2000))
            break;
        clients.push_back(std::move(client));
    }
    return clients;
}

int closedClients(const Clients& clients) {
    int closed = 0;
    for (const auto& client : clients)
        closed += client->state() == QLocalSocket::UnconnectedState;
    return closed;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // The first start listens; every later one hands over, and the first hears each of them.
    void laterStartsHandOver() {
        QTemporaryDir dir;
        SingleInstance first(placeIn(dir));
        QCOMPARE(first.claim(), Claim::First);
        QCOMPARE(first.problem(), QString());
        QSignalSpy shown(&first, &SingleInstance::showWindowRequested);
        for (int start = 1; start <= 2; ++start) {
            QCOMPARE(laterStart(placeIn(dir)), Claim::HandedOver);
            QTRY_COMPARE(shown.size(), start);
        }
    }

    // Once the first has ended, the next start is the first again.
    void theNextStartAfterAnEndIsFirst() {
        QTemporaryDir dir;
        {
            SingleInstance first(placeIn(dir));
            QCOMPARE(first.claim(), Claim::First);
        }
        SingleInstance next(placeIn(dir));
        QCOMPARE(next.claim(), Claim::First);
    }

    // A player that died left its lock (naming a process that is gone) and its socket: the
    // next start takes both over and is reachable.
    void leftoversOfADeadPlayerAreTakenOver() {
        QTemporaryDir dir;
        const SingleInstance::Place place = placeIn(dir);
        const qint64 dead = deadProcessId();
        QVERIFY(dead > 0);
        QFile lock(place.lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(dead) + "\nvelmora\n\n");
        lock.close();
#if !defined(Q_OS_WIN)
        QFile socket(place.serverName);
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();
#endif
        SingleInstance next(place);
        QCOMPARE(next.claim(), Claim::First);
        QCOMPARE(next.problem(), QString());
        QSignalSpy shown(&next, &SingleInstance::showWindowRequested);
        QCOMPARE(laterStart(place), Claim::HandedOver);
        QTRY_COMPARE(shown.size(), 1);
    }

    // A live process holds the lock but nobody listens: the start gives up after its patience
    // and says who holds the lock.
    void aHolderThatDoesNotAnswer() {
        QTemporaryDir dir;
        const SingleInstance::Place place = placeIn(dir);
        QLockFile holder(place.lockFile);
        QVERIFY(holder.tryLock(0));
        SingleInstance start(place);
        QCOMPARE(start.claim(std::chrono::milliseconds(200)), Claim::Unanswered);
        QVERIFY2(start.problem().contains(QString::number(QCoreApplication::applicationPid())),
                 qPrintable(start.problem()));
    }

    // Without a usable place the program runs unguarded and says why.
    void noPlaceRunsUnguarded() {
        QTemporaryDir dir;
        SingleInstance::Place missingFolder = placeIn(dir);
        missingFolder.lockFile = dir.filePath(QStringLiteral("no/such/folder/velmora.lock"));
        SingleInstance start(missingFolder);
        QCOMPARE(start.claim(), Claim::Unguarded);
        QVERIFY(start.problem().contains(missingFolder.lockFile));

        SingleInstance::Place refused = placeIn(dir);
        refused.problem = QStringLiteral("not private");
        SingleInstance other(refused);
        QCOMPARE(other.claim(), Claim::Unguarded);
        QCOMPARE(other.problem(), QStringLiteral("not private"));
    }

    // The listening side acts on the show request alone, also when it arrives in pieces;
    // anything else is dropped.
    void onlyTheShowRequestShows_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("shows");
        QTest::newRow("request") << QList<QByteArray>{"show\n"} << 1;
        QTest::newRow("in pieces") << QList<QByteArray>{"sh", "ow", "\n"} << 1;
        QTest::newRow("other words") << QList<QByteArray>{"quit\n"} << 0;
        QTest::newRow("unfinished") << QList<QByteArray>{"sho"} << 0;
        QTest::newRow("long junk") << QList<QByteArray>{QByteArray(100000, 'x')} << 0;
    }
    void onlyTheShowRequestShows() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, shows);
        QTemporaryDir dir;
        SingleInstance first(placeIn(dir));
        QCOMPARE(first.claim(), Claim::First);
        QSignalSpy shown(&first, &SingleInstance::showWindowRequested);
        QLocalSocket client;
        client.connectToServer(placeIn(dir).serverName);
        QVERIFY(client.waitForConnected(2000));
        for (const QByteArray& piece : pieces) {
            client.write(piece);
            client.flush();
            QTest::qWait(30); // the pieces come one by one
        }
        QTRY_COMPARE(shown.size(), shows);
        QTest::qWait(200); // negative check: no more
        QCOMPARE(shown.size(), shows);
    }

    // Connections that send nothing can't keep the channel: those beyond the limit are told
    // "busy" and closed at once, the others are dropped after the wait, a later start that
    // arrives meanwhile gets through once there is room, and every descriptor is given back.
    void quietConnectionsAreDropped() {
        SKIP_UNLESS_DESCRIPTORS_CAN_RUN_OUT();
        QTemporaryDir dir;
        SingleInstanceTimings timings;
        timings.requestWait = std::chrono::milliseconds(1500);
        SingleInstance first(placeIn(dir), timings);
        QCOMPARE(first.claim(), Claim::First);
        QSignalSpy shown(&first, &SingleInstance::showWindowRequested);
        const int before = openDescriptors();
        constexpr int kExtra = 12;
        {
            Clients clients =
                quietClients(placeIn(dir).serverName, SingleInstance::kMaxConnections + kExtra);
            QCOMPARE(int(clients.size()), SingleInstance::kMaxConnections + kExtra);
            QTRY_COMPARE_WITH_TIMEOUT(closedClients(clients), kExtra, 1000);
            QCOMPARE(clients.back()->readAll(), SingleInstance::busyReply());
            QCOMPARE(shown.size(), 0);

            // All the room is taken: the start is told "busy" until the quiet ones are dropped.
            QCOMPARE(laterStart(placeIn(dir), std::chrono::milliseconds(10000)), Claim::HandedOver);
            QTRY_COMPARE(shown.size(), 1);
            QTRY_COMPARE(closedClients(clients), int(clients.size()));
        }
        QTRY_COMPARE(openDescriptors(), before);
    }

    // A server that stops listening (here: an accept that fails because the process has run
    // out of descriptors) listens again once it can, says so once, and later starts reach it.
    void aServerThatStopsListensAgain() {
#if defined(Q_OS_WIN)
        QSKIP("descriptor limits are a Unix matter");
#else
        SKIP_UNLESS_DESCRIPTORS_CAN_RUN_OUT();
        QTemporaryDir dir;
        const QString name = placeIn(dir).serverName;
        SingleInstanceTimings timings;
        timings.requestWait = std::chrono::milliseconds(200);
        timings.listenCheck = std::chrono::milliseconds(50);
        SingleInstance first(placeIn(dir), timings);
        QCOMPARE(first.claim(), Claim::First);
        QSignalSpy shown(&first, &SingleInstance::showWindowRequested);
        LogRecorder log;
        const int before = openDescriptors();

        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const rlimit normal = limit;
        limit.rlim_cur = rlim_t(before + 6);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        {
            // The clients take the last descriptors, so the server's accept fails.
            Clients clients = quietClients(name, 40);
            QVERIFY(!clients.empty());
            QTest::qWait(300); // the accept fails; several checks while no descriptor is free
        }
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &normal), 0);

        QCOMPARE(laterStart(placeIn(dir)), Claim::HandedOver);
        QTRY_COMPARE(shown.size(), 1);
        const QStringList warnings = log.lines(LogLevel::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(name), qPrintable(warnings.first()));
        QTRY_COMPARE(openDescriptors(), before);
#endif
    }

    // The place belongs to the user's session.
    void placeOfTheSession() {
#if defined(Q_OS_WIN)
        const SingleInstance::Place place = SingleInstance::sessionPlace();
        QVERIFY(place.lockFile.startsWith(QDir::tempPath()));
        QVERIFY(place.serverName.startsWith(QStringLiteral("velmora-")));
        QVERIFY(!place.serverName.contains(QLatin1Char('\\')));
#else
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        QTemporaryDir dir;
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
        QCOMPARE(SingleInstance::sessionPlace().lockFile, dir.filePath("velmora.lock"));
        QCOMPARE(SingleInstance::sessionPlace().serverName, dir.filePath("velmora.sock"));

        // Without one: a folder of the user's own in the temporary folder.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", dir.path().toLocal8Bit());
        const QString own = dir.filePath(QStringLiteral("velmora-%1").arg(::getuid()));
        const SingleInstance::Place fallback = SingleInstance::sessionPlace();
        QCOMPARE(fallback.problem, QString());
        QCOMPARE(fallback.lockFile, own + QStringLiteral("/velmora.lock"));
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(own).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));

        // One that others may enter is refused.
        QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0755), 0);
        QVERIFY(!SingleInstance::sessionPlace().problem.isEmpty());

        runtime.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
        tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
#endif
    }
};

// With "--later-start LOCK SERVER PATIENCE_MS": one later start, whose claim is the exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--later-start") == 0) {
        SingleInstance::Place place;
        place.lockFile = QString::fromLocal8Bit(argv[2]);
        place.serverName = QString::fromLocal8Bit(argv[3]);
        SingleInstance later(place);
        return static_cast<int>(later.claim(std::chrono::milliseconds(atoi(argv[4]))));
    }
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_single_instance.moc"
