// The desktop's media controls over the real state machine, data repository and tray listener:
// what they show as the player starts, plays and goes offline, and what their presses do.
#include "home/media_session.h"
#include "home/volume_control.h"
#include "support/home_rig.h"
#include "support/test_env.h"

#include <QTest>
#include <cmath>

namespace {

using Command = MediaControls::Command;
using Status = MediaControlsState::Status;

const QString kStation = QStringLiteral("Радіо Велмора");

// A rig with a media session over recording controls.
struct SessionRig {
    explicit SessionRig(HomeBlocTimings timings = {60s, 60s})
        : rig(timings) {
        auto owned = std::make_unique<FakeMediaControls>();
        controls = owned.get();
        session = std::make_unique<MediaSession>(*rig.bloc, *rig.listener, std::move(owned));
    }
    const MediaControlsState& shown() const { return controls->published.constLast(); }

    HomeRig rig;
    FakeMediaControls* controls = nullptr;
    std::unique_ptr<MediaSession> session;
};

} // namespace

// How QCOMPARE prints a shown state.
char* toString(const MediaControlsState& state) {
    const char* status[] = {"Playing", "Paused", "Stopped"};
    return QTest::toString(
        QStringLiteral("%1 \"%2\" / \"%3\" play:%4 pause:%5")
            .arg(QLatin1String(status[int(state.status)]), state.title, state.station)
            .arg(state.canPlay)
            .arg(state.canPause));
}

class TestMediaSession : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestStandardPaths(); }

    // Stopped until the player has reached the station, then paused with the title on air; a
    // new title and playing show at once.
    void showsWhatThePlayerDoes() {
        SessionRig s({150ms, 60s});
        QCOMPARE(s.controls->published.size(), 1);
        QCOMPARE(s.shown(),
                 (MediaControlsState{Status::Stopped, kStation, kStation, false, false}));

        s.rig.startUp();
        QTRY_COMPARE(s.shown(),
                     (MediaControlsState{Status::Paused, "Song A", kStation, true, true}));

        s.rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        QTRY_COMPARE(s.shown().title, QStringLiteral("Song B"));

        s.rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_COMPARE(s.shown().status, Status::Playing);
        QCOMPARE(s.shown().title, QStringLiteral("Song B"));
    }

    // The desktop gets the title on one line with nothing hidden in it; the window's state
    // keeps it as the station sent it.
    void theTitleReachesTheDesktopCleaned() {
        SessionRig s({150ms, 60s});
        s.rig.startUp();
        QTRY_COMPARE(s.shown().status, Status::Paused);
        // JSON escapes: right-to-left override, pop, zero-width space, CR LF, ESC, an isolate.
        const QByteArray sent = R"(\u202eСвітло\u202c\u200b над\r\nмістом\u001b[2J\u2066!\u2069)";
        s.rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title(sent)));
        QTRY_COMPARE(s.shown().title, QStringLiteral("Світло над містом[2J!"));
        QCOMPARE(s.rig.bloc->state().playInfo().title(),
                 QString::fromUtf16(u"\u202EСвітло\u202C\u200B над\r\nмістом\x1b[2J\u2066!\u2069"));
    }

    // Offline there is nothing to play: stopped, and play and pause are not offered, even though
    // the player was playing when the station went away.
    void offlineShowsStopped() {
        SessionRig s({100ms, 60s});
        s.rig.startUp();
        s.rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_COMPARE(s.shown().status, Status::Playing);
        s.rig.server.stop();
        QTRY_VERIFY(s.rig.bloc->state().isOffline());
        QTRY_COMPARE(s.shown().status, Status::Stopped);
        QVERIFY(!s.shown().canPlay);
        QVERIFY(!s.shown().canPause);
    }

    // The presses go through the play button's event: the audio, the tray's play entry and the
    // state follow. Play while playing and Pause or Stop while paused change nothing.
    void playPressesToggleLikeThePlayButton_data() {
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("playingAfter");
        QTest::newRow("PlayPause, paused") << false << int(Command::PlayPause) << true;
        QTest::newRow("PlayPause, playing") << true << int(Command::PlayPause) << false;
        QTest::newRow("Play, paused") << false << int(Command::Play) << true;
        QTest::newRow("Play, playing") << true << int(Command::Play) << true;
        QTest::newRow("Pause, playing") << true << int(Command::Pause) << false;
        QTest::newRow("Pause, paused") << false << int(Command::Pause) << false;
        QTest::newRow("Stop, playing") << true << int(Command::Stop) << false;
        QTest::newRow("Stop, paused") << false << int(Command::Stop) << false;
    }
    void playPressesToggleLikeThePlayButton() {
        QFETCH(bool, playingBefore);
        QFETCH(int, command);
        QFETCH(bool, playingAfter);
        SessionRig s;
        s.rig.startUp();
        if (playingBefore) {
            s.rig.bloc->add(HomeEvents::TogglePlay{});
            QTRY_VERIFY(s.rig.bloc->state().playInfo().isPlaying());
        }
        quietFor(150ms); // negative check: nothing more is called before the snapshot
        const QStringList audioBefore = s.rig.audio.calls;

        s.controls->press(static_cast<Command>(command));
        QTRY_COMPARE(s.rig.bloc->state().playInfo().isPlaying(), playingAfter);
        quietFor(150ms); // negative check: nothing more is called

        QCOMPARE(s.rig.bloc->state().playInfo().isPlaying(), playingAfter);
        QStringList expectedAudio = audioBefore;
        if (playingAfter != playingBefore)
            expectedAudio << (playingAfter ? QStringLiteral("play") : QStringLiteral("pause"));
        QCOMPARE(s.rig.audio.calls, expectedAudio);
        QCOMPARE(s.rig.listener->label(CustomTrayListener::TogglePlay),
                 playingAfter ? QStringLiteral("Пауза") : QStringLiteral("Грати"));
        QCOMPARE(s.shown().status, playingAfter ? Status::Playing : Status::Paused);
    }

    // Before the first start-up run has ended and while offline, play presses do nothing, as
    // the tray's play entry does.
    void playPressesWaitForTheStation_data() {
        QTest::addColumn<bool>("offline");
        QTest::newRow("not started") << false;
        QTest::newRow("offline") << true;
    }
    void playPressesWaitForTheStation() {
        QFETCH(bool, offline);
        SessionRig s;
        if (offline) {
            s.rig.server.stop();
            s.rig.startUp();
            QVERIFY(s.rig.bloc->state().isOffline());
        }
        const QStringList audioBefore = s.rig.audio.calls;
        for (Command command : {Command::PlayPause, Command::Play})
            s.controls->press(command);
        quietFor(150ms); // negative check: nothing is called
        QCOMPARE(s.rig.audio.calls, audioBefore);
        QVERIFY(!s.rig.bloc->state().playInfo().isPlaying());
    }

    // Raise shows the window as the tray's "show_window" does (also offline); Quit ends the
    // program as "exit_app" does.
    // The desktop shows the listener's level (0 while muted) and sets it, as the wheel does:
    // clamped to 0 to 100 %, unmuting; a request that is no number is dropped.
    void theDesktopShowsAndSetsTheVolume() {
        HomeRig rig{HomeBlocTimings{60s, 60s}};
        rig.audio.volumes << ListenerVolume{40, false};
        VolumeControl volume(rig.audio, *rig.listener, rig.preferences);
        auto owned = std::make_unique<FakeMediaControls>();
        FakeMediaControls* controls = owned.get();
        MediaSession session(*rig.bloc, *rig.listener, std::move(owned), &volume);
        QCOMPARE(controls->published.constLast().volume, 0.4);

        volume.toggleMute();
        QCOMPARE(controls->published.constLast().volume, 0.0);
        volume.toggleMute();
        QCOMPARE(controls->published.constLast().volume, 0.4);

        const QList<std::pair<double, int>> requests = {
            {0.25, 25}, {0.333, 33}, {1.7, 100}, {-0.5, 0}, {std::nan(""), 0}};
        volume.setMuted(true);
        for (const auto& [asked, percent] : requests) {
            emit controls->volumeRequested(asked);
            QCOMPARE(volume.volume(), (ListenerVolume{percent, false}));
        }
        QCOMPARE(controls->published.constLast().volume, 0.0);
        QCOMPARE(rig.audio.listenerVolume(), (ListenerVolume{0, false}));
    }

    void raiseAndQuitActOnTheWindow() {
        SessionRig s;
        s.rig.server.stop();
        s.rig.startUp();
        s.controls->press(Command::Raise);
        QTRY_VERIFY(s.rig.window.visible);
        QVERIFY(s.rig.window.calls.endsWith(QStringLiteral("show")));
        QVERIFY(!s.rig.window.destroyed);
        s.controls->press(Command::Quit);
        QTRY_VERIFY(s.rig.window.destroyed);
    }
};

QTEST_MAIN(TestMediaSession)
#include "test_media_session.moc"
