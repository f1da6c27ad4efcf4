// The media-player interface on a private session bus (the test runs under dbus-run-session),
// read and called the way desktop tools do it: from another connection, over the bus.
#include "platform/mpris_media_controls.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

namespace {

using Command = MediaControls::Command;
using Status = MediaControlsState::Status;

const QString kName = QStringLiteral("org.mpris.MediaPlayer2.velmora");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// A second connection to the bus: what a desktop tool would be.
QDBusConnection client() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
}

// Calls a method over the bus and waits for the answer while the event loop turns (the
// controls answer from this thread's loop).
QDBusMessage call(const QString& interface, const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, interface, method);
    message.setArguments(args);
    QDBusPendingCall pending = client().asyncCall(message, 5000);
    (void)QTest::qWaitFor([&pending] { return pending.isFinished(); }, 6000);
    return pending.reply();
}

// Every property of an interface, with nested maps and arrays turned into Qt values.
QVariantMap properties(const QString& interface) {
    const QDBusMessage reply = call(kProperties, QStringLiteral("GetAll"), {interface});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

QVariantMap metadataOf(const QVariant& value) {
    return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
}

// Collects PropertiesChanged of the player interface as seen by the client.
class ChangeRecorder : public QObject {
    Q_OBJECT
public:
    ChangeRecorder() {
        client().connect(kName, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                         SLOT(changed(QString, QVariantMap, QStringList)));
    }
    QList<QVariantMap> changes;

public slots:
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        if (interface == kPlayer)
            changes.append(properties);
    }
};

MediaControlsState paused(const QString& title) {
    return MediaControlsState{Status::Paused, title, QStringLiteral("Радіо Велмора"), true, true};
}

} // namespace

class TestMprisMediaControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestStandardPaths();
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "needs a session bus: run it under dbus-run-session");
    }

    // The player takes the well-known name while it lives; a second player on the same bus
    // takes a name of its own instead of failing.
    void takesItsNameOnTheBus() {
        QDBusConnectionInterface* bus = client().interface();
        {
            MprisMediaControls controls(QDBusConnection::sessionBus(), "Велмора", "app.id");
            QCOMPARE(controls.serviceName(), kName);
            QVERIFY(bus->isServiceRegistered(kName));
            {
                QDBusConnection otherBus = QDBusConnection::connectToBus(
                    QDBusConnection::SessionBus, QStringLiteral("other"));
                MprisMediaControls second(otherBus, "Велмора", "app.id");
                QCOMPARE(second.serviceName(),
                         kName +
                             QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid()));
                QVERIFY(bus->isServiceRegistered(second.serviceName()));
            }
            QDBusConnection::disconnectFromBus(QStringLiteral("other"));
        }
        QTRY_VERIFY(!bus->isServiceRegistered(kName));
    }

    // What a desktop reads: the player's name and desktop entry, what it can do, the status
    // and the title on air with the station as artist and album, in the interface's types.
    void propertiesReadBack() {
        MprisMediaControls controls(QDBusConnection::sessionBus(), "Велмора", "org.app.Id");
        controls.publish(paused(QStringLiteral("Гурт — Пісня")));

        const QVariantMap root = properties(kRoot);
        QCOMPARE(root.value("Identity").toString(), QStringLiteral("Велмора"));
        QCOMPARE(root.value("DesktopEntry").toString(), QStringLiteral("org.app.Id"));
        QCOMPARE(root.value("CanRaise").toBool(), true);
        QCOMPARE(root.value("CanQuit").toBool(), true);
        QCOMPARE(root.value("HasTrackList").toBool(), false);

        const QVariantMap player = properties(kPlayer);
        QCOMPARE(player.value("PlaybackStatus").toString(), QStringLiteral("Paused"));
        for (const char* yes : {"CanPlay", "CanPause", "CanControl"})
            QVERIFY2(player.value(yes).toBool(), yes);
        for (const char* no : {"CanSeek", "CanGoNext", "CanGoPrevious"}) {
            QVERIFY2(player.contains(no), no);
            QVERIFY2(!player.value(no).toBool(), no);
        }
        QCOMPARE(player.value("Volume").toDouble(), 1.0);

        const QVariantMap metadata = metadataOf(player.value("Metadata"));
        QCOMPARE(metadata.value("xesam:title").toString(), QStringLiteral("Гурт — Пісня"));
        QCOMPARE(metadata.value("xesam:album").toString(), QStringLiteral("Радіо Велмора"));
        QCOMPARE(metadata.value("xesam:artist").toStringList(),
                 QStringList{QStringLiteral("Радіо Велмора")});
        // The track id is an object path, as the interface requires.
        QVERIFY(metadata.value("mpris:trackid").canConvert<QDBusObjectPath>());
        QVERIFY(!metadata.value("mpris:trackid").value<QDBusObjectPath>().path().isEmpty());
    }

    // Every change is announced with exactly what changed; publishing the same state again
    // announces nothing. A new title comes with a track id of its own.
    void changesAreAnnounced() {
        MprisMediaControls controls(QDBusConnection::sessionBus(), "Велмора", "app.id");
        ChangeRecorder recorder;
        controls.publish(paused(QStringLiteral("A")));
        QTRY_COMPARE(recorder.changes.size(), 1);
        QCOMPARE(QStringList(recorder.changes.at(0).keys()),
                 (QStringList{"CanPause", "CanPlay", "Metadata", "PlaybackStatus"}));
        const QVariantMap first = metadataOf(recorder.changes.at(0).value("Metadata"));

        MediaControlsState playing = paused(QStringLiteral("A"));
        playing.status = Status::Playing;
        controls.publish(playing);
        controls.publish(playing);
        playing.title = QStringLiteral("B");
        controls.publish(playing);
        QTRY_COMPARE(recorder.changes.size(), 3);
        QTest::qWait(100); // negative check: no more
        QCOMPARE(recorder.changes.size(), 3);

        QCOMPARE(recorder.changes.at(1),
                 (QVariantMap{{"PlaybackStatus", QStringLiteral("Playing")}}));
        QCOMPARE(QStringList(recorder.changes.at(2).keys()), QStringList{"Metadata"});
        const QVariantMap second = metadataOf(recorder.changes.at(2).value("Metadata"));
        QCOMPARE(second.value("xesam:title").toString(), QStringLiteral("B"));
        QVERIFY(second.value("mpris:trackid").value<QDBusObjectPath>() !=
                first.value("mpris:trackid").value<QDBusObjectPath>());
    }

    // Volume reads what was published; a desktop tool's Set asks for a level (the player
    // decides what it becomes and publishes it), and the change is announced.
    void volumeIsReadWrittenAndAnnounced() {
        MprisMediaControls controls(QDBusConnection::sessionBus(), "Велмора", "app.id");
        MediaControlsState state = paused(QStringLiteral("A"));
        state.volume = 0.35;
        controls.publish(state);
        QCOMPARE(properties(kPlayer).value("Volume").toDouble(), 0.35);

        QSignalSpy requested(&controls, &MediaControls::volumeRequested);
        const QDBusMessage reply =
            call(kProperties, QStringLiteral("Set"),
                 {kPlayer, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.8))});
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        QTRY_COMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toDouble(), 0.8);
        // Not taken until published.
        QCOMPARE(properties(kPlayer).value("Volume").toDouble(), 0.35);

        ChangeRecorder recorder;
        state.volume = 0.8;
        controls.publish(state);
        QTRY_COMPARE(recorder.changes.size(), 1);
        QCOMPARE(recorder.changes.at(0), (QVariantMap{{"Volume", 0.8}}));
        QCOMPARE(properties(kPlayer).value("Volume").toDouble(), 0.8);
    }

    // Calls become commands; the calls of a player that can't seek, skip or open addresses
    // answer without doing anything.
    void callsBecomeCommands_data() {
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("command"); // -1: none
        QTest::newRow("PlayPause")
            << kPlayer << "PlayPause" << QVariantList() << int(Command::PlayPause);
        QTest::newRow("Play") << kPlayer << "Play" << QVariantList() << int(Command::Play);
        QTest::newRow("Pause") << kPlayer << "Pause" << QVariantList() << int(Command::Pause);
        QTest::newRow("Stop") << kPlayer << "Stop" << QVariantList() << int(Command::Stop);
        QTest::newRow("Raise") << kRoot << "Raise" << QVariantList() << int(Command::Raise);
        QTest::newRow("Quit") << kRoot << "Quit" << QVariantList() << int(Command::Quit);
        QTest::newRow("Next") << kPlayer << "Next" << QVariantList() << -1;
        QTest::newRow("Seek") << kPlayer << "Seek" << QVariantList{qlonglong(5000000)} << -1;
        QTest::newRow("OpenUri") << kPlayer << "OpenUri"
                                 << QVariantList{QStringLiteral("file:///etc/passwd")} << -1;
    }
    void callsBecomeCommands() {
        QFETCH(QString, interface);
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(int, command);
        MprisMediaControls controls(QDBusConnection::sessionBus(), "Велмора", "app.id");
        QSignalSpy commands(&controls, &MediaControls::commandReceived);
        const QDBusMessage reply = call(interface, method, args);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const int expected = command < 0 ? 0 : 1;
        QTRY_COMPARE(commands.size(), expected);
        QTest::qWait(20); // negative check: no more
        if (command < 0) {
            QCOMPARE(commands.size(), 0);
        } else {
            QCOMPARE(commands.size(), 1);
            QCOMPARE(commands.at(0).at(0).value<Command>(), static_cast<Command>(command));
        }
    }

    // Without a bus there are no controls, and one line says so.
    void withoutABus() {
        const QString name = QStringLiteral("nobus");
        QDBusConnection nobus =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name);
        LogRecorder log;
        const std::unique_ptr<MediaControls> controls =
            MprisMediaControls::create(nobus, "Велмора", "app.id");
        QDBusConnection::disconnectFromBus(name);
        QVERIFY(!controls);
        const QStringList lines = log.lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.at(0).startsWith(
                     QStringLiteral("I | Desktop media controls off: no session bus")),
                 qPrintable(lines.at(0)));
    }
};

QTEST_GUILESS_MAIN(TestMprisMediaControls)
#include "test_mpris_media_controls.moc"
