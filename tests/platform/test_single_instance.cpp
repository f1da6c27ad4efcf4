// One running player per session, over a real lock file and local socket in a private folder.
// The first start is a SingleInstance object of this process; a later start is this program run
// again as another process (see main), as a second start of the player is.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#if !defined(Q_OS_WIN)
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

// A later start of the player, in a process of its own, on `place`; gives its claim as a number
// (-1 when the process did not end by itself). The event loop turns meanwhile, so that the first
// start can answer.
int startAgain(const SingleInstance::Place& place) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--later-start"), place.lockFile, place.serverName});
    if (!process.waitForStarted(10000) ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000) ||
        process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The later start's own process: claims the place and ends with the claim.
int laterStart(char** argv) {
    SingleInstance::Place place;
    place.lockFile = QString::fromLocal8Bit(argv[2]);
    place.serverName = QString::fromLocal8Bit(argv[3]);
    SingleInstance start(place);
    return int(start.claim());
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
            QCOMPARE(startAgain(placeIn(dir)), int(Claim::HandedOver));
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
        QCOMPARE(startAgain(place), int(Claim::HandedOver));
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
            QTest::qWait(30);
        }
        QTest::qWait(200);
        QCOMPARE(shown.size(), shows);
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--later-start") == 0)
        return laterStart(argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_single_instance.moc"
