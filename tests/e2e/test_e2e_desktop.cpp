// The program as one desktop application among others, against the demo station: the desktop's
// media controls on a private session bus (the test runs under dbus-run-session), and one
// running player per session.
#include "support/e2e_session.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTest>
#include <QUrl>
#include <memory>
#include <vector>

namespace {

constexpr int kStartMs = 60000; // a cold start under Xvfb and llvmpipe, generously

const QString kName = QStringLiteral("org.mpris.MediaPlayer2.velmora");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kHi = QStringLiteral("/stream/hi.mp3");

QDBusMessage callPlayer(const QString& interface, const QString& method,
                        const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, interface, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

bool press(const QString& interface, const QString& method) {
    return callPlayer(interface, method).type() == QDBusMessage::ReplyMessage;
}

QVariant playerProperty(const QString& interface, const QString& name) {
    const QDBusMessage reply = callPlayer(QStringLiteral("org.freedesktop.DBus.Properties"),
                                          QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString status() {
    return playerProperty(kPlayer, QStringLiteral("PlaybackStatus")).toString();
}

QString titleShown() {
    const QVariant metadata = playerProperty(kPlayer, QStringLiteral("Metadata"));
    return qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>())
        .value(QStringLiteral("xesam:title"))
        .toString();
}

bool setTitle(E2eSession& session, const QString& title) {
    return session.station().control(QStringLiteral("/control/title?text=") +
                                     QString::fromUtf8(QUrl::toPercentEncoding(title)));
}

// Waits for the program's Home tab with the play face: it has reached the station.
bool started(E2eSession& session) {
    return eventually([&] { return E2eSession::face(session.windowShot()) == Face::Play; },
                      kStartMs);
}

bool maximized(E2eSession& session) {
    const QString window = session.mainWindow();
    return !window.isEmpty() && E2eSession::windowSize(window).width() == 1920;
}

// Turns hiding into the tray on and closes the window into the tray.
bool hideIntoTray(E2eSession& session) {
    if (!session.chooseTrayEntry(3))
        return false;
    if (!eventually(
            [&] {
                return session.trayMenuLabels().value(3) == QStringLiteral("Не згортати в трей");
            },
            10000))
        return false;
    E2eSession::run(QStringLiteral("wmctrl"),
                    {QStringLiteral("-i"), QStringLiteral("-c"), session.mainWindow()});
    return eventually([&] { return session.mainWindow().isEmpty(); }, 10000);
}

// Windows titled with the program's name shown on the private display.
int shownPlayerWindows() {
    const QByteArray out = E2eSession::run(
        QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Велмора$")});
    return static_cast<int>(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).size());
}

// Descriptors a process holds open.
int openDescriptors(qint64 pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                .size());
}

double volume() {
    return playerProperty(kPlayer, QStringLiteral("Volume")).toDouble();
}

bool setVolume(double level) {
    const QDBusMessage reply =
        callPlayer(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                   {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(level))});
    return reply.type() == QDBusMessage::ReplyMessage;
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestE2eDesktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "needs a session bus: run it under dbus-run-session");
    }

    // The player appears on the bus as a media player; its presses play and pause it as the
    // play button does (the face and the tray's label follow), the status and the title on air
    // read back, Raise brings back a window hidden in the tray and Quit ends the program.
    void mediaControlsDriveThePlayer() {
        E2eSession session;
        QVERIFY2(session.startStation({QStringLiteral("--title-period"), QStringLiteral("600")}),
                 qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QVERIFY2(started(session), qPrintable(session.playerOutput()));
        QVERIFY(eventually(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kName); },
            5000));
        QCOMPARE(playerProperty(kRoot, QStringLiteral("Identity")).toString(),
                 QStringLiteral("Велмора"));
        QCOMPARE(status(), QStringLiteral("Paused"));

        const QString first = QStringLiteral("Ранкова Ріка — Світло над містом");
        QVERIFY(setTitle(session, first));
        QVERIFY2(eventually([&] { return titleShown() == first; }, 10000),
                 qPrintable(titleShown()));

        QVERIFY(session.startRecording());
        E2E_VERIFY_SILENT(session);
        QVERIFY(press(kPlayer, QStringLiteral("PlayPause")));
        QVERIFY(eventually([] { return status() == QStringLiteral("Playing"); }, 10000));
        E2E_VERIFY_AUDIBLE(session);
        QVERIFY(eventually([&] { return E2eSession::face(session.windowShot()) == Face::Pause; },
                           10000));
        QCOMPARE(session.trayMenuLabels().value(1), QStringLiteral("Пауза"));

        const QString next = QStringLiteral("Вечірній Бриз — Пісня для перевірки");
        QVERIFY(setTitle(session, next));
        QVERIFY2(eventually([&] { return titleShown() == next; }, 10000), qPrintable(titleShown()));

        // Play while playing changes nothing; Pause pauses.
        QVERIFY(press(kPlayer, QStringLiteral("Play")));
        QTest::qWait(1000); // negative check: nothing changes
        QCOMPARE(status(), QStringLiteral("Playing"));
        QVERIFY(press(kPlayer, QStringLiteral("Pause")));
        QVERIFY(eventually([] { return status() == QStringLiteral("Paused"); }, 10000));
        E2E_VERIFY_SILENT(session);
        QVERIFY(eventually([&] { return E2eSession::face(session.windowShot()) == Face::Play; },
                           10000));
        QCOMPARE(session.trayMenuLabels().value(1), QStringLiteral("Грати"));

        QVERIFY(hideIntoTray(session));
        QVERIFY(press(kRoot, QStringLiteral("Raise")));
        QVERIFY(eventually([&] { return maximized(session); }, 10000));

        QVERIFY(press(kRoot, QStringLiteral("Quit")));
        QVERIFY(
            eventually([&] { return session.player().state() == QProcess::NotRunning; }, 15000));
        QVERIFY2(session.player().exitStatus() == QProcess::NormalExit &&
                     session.player().exitCode() == 0,
                 qPrintable(session.playerOutput().right(900)));
    }

    // The desktop's Volume reads the listener's level and sets it, and what is heard follows;
    // M on the window mutes. Level and mute are stored and are what the next start comes up with.
    void volumeFromTheDesktopIsHeardAndKept() {
        E2eSession session;
        QVERIFY2(session.startStation(), qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QVERIFY2(started(session), qPrintable(session.playerOutput()));
        QVERIFY(eventually(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kName); },
            5000));
        QCOMPARE(volume(), 1.0); // first start: full

        QVERIFY(session.startRecording());
        QVERIFY(press(kPlayer, QStringLiteral("PlayPause")));
        QVERIFY(eventually([] { return status() == QStringLiteral("Playing"); }, 10000));
        E2E_VERIFY_AUDIBLE(session);
        const double full = session.soundLevel(2000);

        QVERIFY(setVolume(0.5));
        QVERIFY2(eventually([] { return volume() == 0.5; }, 5000),
                 qPrintable(QString::number(volume())));
        QTest::qWait(1000); // past the sink's and the recorder's lag behind the change
        const double half = session.soundLevel(2000);
        // 50 % on the perceptual scale is 0.15 of the amplitude; the programme varies.
        QVERIFY2(half > full * 0.05 && half < full * 0.35,
                 qPrintable(QStringLiteral("%1 of %2").arg(half).arg(full)));

        QVERIFY(session.keys({QStringLiteral("m")}));
        QVERIFY2(eventually([] { return volume() == 0.0; }, 5000),
                 qPrintable(QString::number(volume())));
        E2E_VERIFY_SILENT(session);

        // Stored once it rested.
        const QString settings =
            session.homePath() + QStringLiteral("/config/Velmora/Velmora.conf");
        QVERIFY2(eventually(
                     [&] {
                         const QByteArray text = fileText(settings);
                         return text.contains("volume=50") && text.contains("muted=true");
                     },
                     5000),
                 fileText(settings).constData());

        session.stopPlayer();
        QVERIFY(session.startPlayer());
        QVERIFY2(started(session), qPrintable(session.playerOutput()));
        QVERIFY(eventually(
            [] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(kName); },
            5000));
        QCOMPARE(volume(), 0.0); // still muted
        QVERIFY(session.keys({QStringLiteral("m")}));
        QVERIFY2(eventually([] { return volume() == 0.5; }, 5000),
                 qPrintable(QString::number(volume())));
        QVERIFY(press(kPlayer, QStringLiteral("PlayPause")));
        QVERIFY(eventually([] { return status() == QStringLiteral("Playing"); }, 10000));
        E2E_VERIFY_AUDIBLE(session);
        const double again = session.soundLevel(2000);
        QVERIFY2(again < full * 0.35, qPrintable(QStringLiteral("%1 of %2").arg(again).arg(full)));
    }

    // A second start while the player sits hidden in the tray shows the first one's window and
    // ends at once, without a request to the station and without writing the log or the
    // preferences, also after many connections to the player's channel that sent nothing (the
    // player closes them and gives their descriptors back). A player that died leaves a lock the
    // next start takes over.
    void secondStartShowsTheFirst() {
        E2eSession session;
        QVERIFY2(session.startStation(), qPrintable(session.station().output()));
        QVERIFY(session.startPlayer());
        QVERIFY2(started(session), qPrintable(session.playerOutput()));
        QVERIFY(hideIntoTray(session));

        const QString settings =
            session.homePath() + QStringLiteral("/config/Velmora/Velmora.conf");
        const QString log =
            session.homePath() + QStringLiteral("/data/Velmora/Velmora/logs/velmora.log");
        const QByteArray settingsBefore = fileText(settings);
        QVERIFY2(settingsBefore.contains("hide_in_tray=true"), settingsBefore.constData());
        QCOMPARE(fileText(log).count("Initialization | 1/5"), 1);
        const qsizetype configRequests = session.requests(QStringLiteral("/app-config.php")).size();
        const qsizetype streamRequests = session.requests(kHi).size();
        QVERIFY(streamRequests <= 1);

        const qint64 pid = session.player().processId();
        const int descriptors = openDescriptors(pid);
        {
            const QString channel =
                session.playerEnvironment().value(QStringLiteral("XDG_RUNTIME_DIR")) +
                QStringLiteral("/velmora.sock");
            std::vector<std::unique_ptr<QLocalSocket>> quiet;
            for (int i = 0; i < 40; ++i) {
                quiet.push_back(std::make_unique<QLocalSocket>());
                quiet.back()->connectToServer(channel);
                QVERIFY(quiet.back()->waitForConnected(5000));
            }
            QVERIFY2(eventually(
                         [&] {
                             for (const auto& client : quiet)
                                 if (client->state() != QLocalSocket::UnconnectedState)
                                     return false;
                             return true;
                         },
                         10000),
                     "the player keeps connections that sent nothing");
        }
        QVERIFY2(eventually([&] { return openDescriptors(pid) <= descriptors; }, 10000),
                 qPrintable(QStringLiteral("%1 descriptors open, %2 before")
                                .arg(openDescriptors(pid))
                                .arg(descriptors)));

        QProcess second;
        second.setProcessEnvironment(session.playerEnvironment());
        second.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        second.start(E2eSession::playerProgram(), {});
        QVERIFY(second.waitForFinished(10000));
        qInfo("the second start ended after %lld ms", static_cast<long long>(clock.elapsed()));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAll(), QByteArray());

        QVERIFY(eventually([&] { return maximized(session); }, 10000));
        QCOMPARE(session.player().state(), QProcess::Running);
        QCOMPARE(shownPlayerWindows(), 1);
        QTest::qWait(1000); // negative check: the second start makes the first ask nothing more
        QCOMPARE(session.requests(QStringLiteral("/app-config.php")).size(), configRequests);
        QCOMPARE(session.requests(kHi).size(), streamRequests);
        QCOMPARE(fileText(settings), settingsBefore);
        QCOMPARE(fileText(log).count("Initialization | 1/5"), 1);

        // The player dies without a word: its lock and socket stay behind.
        session.player().kill();
        QVERIFY(session.player().waitForFinished(10000));
        QVERIFY(session.startPlayer());
        QVERIFY2(started(session), qPrintable(session.playerOutput()));
        QCOMPARE(fileText(log).count("Initialization | 1/5"), 2);
    }
};

QTEST_MAIN(TestE2eDesktop)
#include "test_e2e_desktop.moc"
