// What the Windows media overlay is told of the player's states, and what its buttons and the
// media keys ask of the player: the values the Windows adapter carries to and from the system.
#include "platform/media_transport.h"

#include <QMetaEnum>
#include <QTest>

namespace {

using Command = MediaControls::Command;
using Status = MediaControlsState::Status;
using media_transport::Changes;
using media_transport::PlaybackStatus;
// Not `using media_transport::Display`: X11's headers name a type Display too.
using Shown = media_transport::Display;

const QString kStation = QStringLiteral("Радіо Велмора");

MediaControlsState state(Status status, const QString& title, bool online) {
    return MediaControlsState{status, title, kStation, online, online};
}

} // namespace

Q_DECLARE_METATYPE(MediaControlsState)
Q_DECLARE_METATYPE(std::optional<MediaControls::Command>)

// How QCOMPARE prints the values (found by argument-dependent lookup).
namespace media_transport {

char* toString(const Display& d) {
    return QTest::toString(QStringLiteral("status %1 \"%2\" / \"%3\" / \"%4\" play:%5 pause:%6 "
                                          "stop:%7")
                               .arg(int(d.status))
                               .arg(d.title, d.artist, d.albumTitle)
                               .arg(d.playEnabled)
                               .arg(d.pauseEnabled)
                               .arg(d.stopEnabled));
}

char* toString(const Changes& c) {
    return QTest::toString(
        QStringLiteral("status:%1 texts:%2 buttons:%3").arg(c.status).arg(c.texts).arg(c.buttons));
}

} // namespace media_transport

char* toString(const std::optional<MediaControls::Command>& command) {
    if (!command)
        return QTest::toString("no command");
    return QTest::toString(QMetaEnum::fromType<MediaControls::Command>().valueToKey(int(*command)));
}

class TestMediaTransport : public QObject {
    Q_OBJECT
private slots:
    // The overlay's status is the system's number for it; the title is the title on air, the
    // station stands as artist and album; stop is offered exactly when pause is.
    void displayOfAState_data() {
        QTest::addColumn<MediaControlsState>("shownState");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("playing") << state(Status::Playing, "Song A", true) << 3 << true;
        QTest::newRow("paused") << state(Status::Paused, "Song A", true) << 4 << true;
        QTest::newRow("stopped, offline") << state(Status::Stopped, kStation, false) << 2 << false;
    }
    void displayOfAState() {
        QFETCH(MediaControlsState, shownState);
        QFETCH(int, status);
        QFETCH(bool, buttons);
        const Shown display = media_transport::displayOf(shownState);
        QCOMPARE(display, (Shown{PlaybackStatus(status), shownState.title, kStation, kStation,
                                 buttons, buttons, buttons}));
    }

    // Play and pause are offered apart: the buttons follow each flag on its own.
    void playAndPauseAreOfferedApart() {
        const Shown display =
            media_transport::displayOf({Status::Paused, "Song A", kStation, true, false});
        QVERIFY(display.playEnabled);
        QVERIFY(!display.pauseEnabled);
        QVERIFY(!display.stopEnabled);
    }

    // Only what differs is told again; everything the first time; the texts go as one.
    void changesBetweenTwoDisplays_data() {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<MediaControlsState>("before");
        QTest::addColumn<MediaControlsState>("after");
        QTest::addColumn<Changes>("changes");
        const MediaControlsState paused = state(Status::Paused, "Song A", true);
        QTest::newRow("nothing shown yet") << true << paused << paused << Changes{true, true, true};
        QTest::newRow("same state") << false << paused << paused << Changes{};
        QTest::newRow("playing") << false << paused << state(Status::Playing, "Song A", true)
                                 << Changes{true, false, false};
        QTest::newRow("new title") << false << paused << state(Status::Paused, "Song B", true)
                                   << Changes{false, true, false};
        QTest::newRow("other station name")
            << false << paused << MediaControlsState{Status::Paused, "Song A", "Other", true, true}
            << Changes{false, true, false};
        QTest::newRow("offline") << false << paused << state(Status::Stopped, "Song A", false)
                                 << Changes{true, false, true};
        QTest::newRow("pause no longer offered")
            << false << paused
            << MediaControlsState{Status::Paused, "Song A", kStation, true, false}
            << Changes{false, false, true};
    }
    void changesBetweenTwoDisplays() {
        QFETCH(bool, firstTime);
        QFETCH(MediaControlsState, before);
        QFETCH(MediaControlsState, after);
        QFETCH(Changes, changes);
        std::optional<Shown> shown;
        if (!firstTime)
            shown = media_transport::displayOf(before);
        QCOMPARE(media_transport::changesBetween(shown, media_transport::displayOf(after)),
                 changes);
    }

    // The overlay's buttons by the system's numbers: play, pause and stop reach the player; the
    // buttons a live stream has no use for, and numbers the system may add later, do not.
    void overlayButtons_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<std::optional<Command>>("command");
        const std::optional<Command> none;
        QTest::newRow("Play") << 0 << std::optional(Command::Play);
        QTest::newRow("Pause") << 1 << std::optional(Command::Pause);
        QTest::newRow("Stop") << 2 << std::optional(Command::Stop);
        QTest::newRow("Record") << 3 << none;
        QTest::newRow("FastForward") << 4 << none;
        QTest::newRow("Rewind") << 5 << none;
        QTest::newRow("Next") << 6 << none;
        QTest::newRow("Previous") << 7 << none;
        QTest::newRow("ChannelUp") << 8 << none;
        QTest::newRow("ChannelDown") << 9 << none;
        QTest::newRow("unknown") << 10 << none;
        QTest::newRow("negative") << -1 << none;
    }
    void overlayButtons() {
        QFETCH(int, button);
        QFETCH(std::optional<Command>, command);
        QCOMPARE(media_transport::commandForButton(button), command);
    }

    // The hot keys: play/pause toggles, stop stops; their ids count from 1, and an id that is
    // not one of them asks for nothing.
    void hotKeys() {
        QCOMPARE(media_transport::kHotKeys.size(), std::size_t(2));
        QCOMPARE(media_transport::kHotKeys[0].virtualKey, 0xB3u); // VK_MEDIA_PLAY_PAUSE
        QCOMPARE(media_transport::commandForHotKey(1), std::optional(Command::PlayPause));
        QCOMPARE(media_transport::kHotKeys[1].virtualKey, 0xB2u); // VK_MEDIA_STOP
        QCOMPARE(media_transport::commandForHotKey(2), std::optional(Command::Stop));
        QCOMPARE(media_transport::commandForHotKey(0), std::optional<Command>());
        QCOMPARE(media_transport::commandForHotKey(3), std::optional<Command>());
        QCOMPARE(media_transport::commandForHotKey(-1), std::optional<Command>());
    }
};

QTEST_GUILESS_MAIN(TestMediaTransport)
#include "test_media_transport.moc"
