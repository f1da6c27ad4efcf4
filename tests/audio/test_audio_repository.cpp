#include "audio/audio_repository_windows.h"
#include "common/errors.h"
#include "support/fake_audio_stream_player.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;
using State = AudioStreamPlayer::ProcessingState;

namespace {
constexpr auto kMarker = 400ms;
constexpr auto kUnmute = 60ms;
const QString kUrl = QStringLiteral("http://127.0.0.1:1/hi.mp3");

// The repository's own lines among everything the log received, in order.
QStringList repositoryLines(const LogRecorder& log) {
    static const QStringList words = {"called play", "called pause", "stream loaded", "PLAYING"};
    QStringList out;
    for (const auto& line : log.lines(LogLevel::Info))
        if (words.contains(line))
            out << line;
    return out;
}

struct Rig {
    FakeAudioStreamPlayer* player = new FakeAudioStreamPlayer;
    AudioRepositoryWindows repo{std::unique_ptr<AudioStreamPlayer>(player),
                                AudioRepositoryTimings{kMarker, kUnmute}};
};

// Runs `task` and notes `name` in `finished` when it has completed.
QCoro::Task<void> noteWhenDone(QCoro::Task<void> task, QStringList* finished, QString name) {
    co_await std::move(task);
    finished->append(name);
}
} // namespace

class TestAudioRepository : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion();
    }

    // A script of requests, each run to its end: "load", "play", "pause", "wait:F" (F times the
    // pause marker).
    void pauseMarkerDecidesWhetherPlayReloads_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("loads");
        QTest::addColumn<QStringList>("lines");
        const QString L = "stream loaded", P = "called play", S = "called pause";
        QTest::newRow("first play") << "load play" << 1 << QStringList{L, P};
        QTest::newRow("play within the marker resumes")
            << "load play pause wait:0.25 play" << 1 << QStringList{L, P, S, P};
        QTest::newRow("play after the marker reloads")
            << "load play pause wait:2 play" << 2 << QStringList{L, P, S, L, P};
        // The second reload finds the player playing and not paused: it restarts it.
        QTest::newRow("every play after a long pause reloads")
            << "load play pause wait:2 play play" << 3
            << QStringList{L, P, S, L, P, "PLAYING", L, P};
        QTest::newRow("each pause restarts the marker")
            << "load play pause wait:0.6 pause wait:0.6 play" << 1 << QStringList{L, P, S, S, P};
        QTest::newRow("restarted marker runs out")
            << "load play pause wait:0.6 pause wait:2 play" << 2 << QStringList{L, P, S, S, L, P};
        QTest::newRow("pause before any play, then play within the marker")
            << "load pause wait:0.25 play" << 1 << QStringList{L, S, P};
    }
    void pauseMarkerDecidesWhetherPlayReloads() {
        QFETCH(QString, script);
        QFETCH(int, loads);
        QFETCH(QStringList, lines);
        LogRecorder log;
        Rig rig;
        for (const QString& step : script.split(' ')) {
            if (step == "load")
                RUN_TASK(rig.repo.loadStream(kUrl));
            else if (step == "play")
                RUN_TASK(rig.repo.play());
            else if (step == "pause")
                RUN_TASK(rig.repo.pause());
            else // the time the script names, against the marker
                QTest::qWait(int(step.mid(5).toDouble() * kMarker.count()));
        }
        QCOMPARE(rig.player->count("setUrl " + kUrl), loads);
        QCOMPARE(repositoryLines(log), lines);
        QVERIFY(rig.player->playing());
        // The first reload is pause, set source, pause, and the start comes after it.
        if (loads > 1) {
            const auto& calls = rig.player->calls;
            const qsizetype reload =
                calls.indexOf("setUrl " + kUrl, calls.indexOf("setUrl " + kUrl) + 1);
            QCOMPARE(calls.mid(reload - 1, 4),
                     (QStringList{"pause", "setUrl " + kUrl, "pause", "play"}));
        }
    }

    void pauseDuringAReloadWins() {
        LogRecorder log;
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        RUN_TASK(rig.repo.play());
        RUN_TASK(rig.repo.pause());
        QTest::qWait(int(2 * kMarker.count())); // a pause past the marker
        rig.player->holdLoads = true;
        log.clear();
        auto play = startTask(rig.repo.play());
        QTRY_COMPARE(rig.player->count("setUrl " + kUrl), 2);
        // The pause waits for the play before it, which ends without starting the player.
        auto pause = startTask(rig.repo.pause());
        rig.player->releaseLoads();
        QTRY_VERIFY(play->done && pause->done);
        QVERIFY(!play->failure && !pause->failure);
        QCOMPARE(repositoryLines(log), (QStringList{"stream loaded", "called pause"}));
        QCOMPARE(rig.player->calls.last(), QStringLiteral("pause"));
        QVERIFY(!rig.player->playing());
        // Nothing starts it later either.
        QTest::qWait(int(3 * kUnmute.count())); // negative check
        QCOMPARE(rig.player->count("play"), 1);
    }

    // Requests made while a load is held each wait for the ones before them and act in the order
    // they were made: "B" and "C" are loads of those addresses, then "play" and "pause". The
    // player was playing A (or only had A loaded) before.
    void requestsWaitForTheOnesBeforeThem_data() {
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("playingAfter");
        QTest::addColumn<QStringList>("loads");
        // The second load starts from a player that the first one paused; it must still restart.
        QTest::newRow("two loads while playing end on the last, playing")
            << true << QStringList{"B", "A"} << true << QStringList{"B", "A"};
        // Only the last address matters: a load replaced before its turn is never made.
        QTest::newRow("a load replaced before its turn is skipped")
            << true << QStringList{"B", "C", "A"} << true << QStringList{"B", "A"};
        QTest::newRow("two loads while paused stay paused")
            << false << QStringList{"B", "A"} << false << QStringList{"B", "A"};
        // The pause was asked for last: nothing plays, not even for a moment.
        QTest::newRow("play then pause behind a load")
            << false << QStringList{"B", "play", "pause"} << false << QStringList{"B"};
        QTest::newRow("pause then play behind a load")
            << true << QStringList{"B", "pause", "play"} << true << QStringList{"B"};
    }
    void requestsWaitForTheOnesBeforeThem() {
        QFETCH(bool, playingBefore);
        QFETCH(QStringList, requests);
        QFETCH(bool, playingAfter);
        QFETCH(QStringList, loads);
        const auto address = [](const QString& name) {
            return QStringLiteral("http://127.0.0.1:1/%1.mp3").arg(name);
        };
        Rig rig;
        RUN_TASK(rig.repo.loadStream(address("A")));
        if (playingBefore)
            RUN_TASK(rig.repo.play());
        QTest::qWait(int(3 * kUnmute.count())); // the play's posted notifications come first
        const qsizetype before = rig.player->calls.size();
        const int plays = rig.player->count("play");

        rig.player->holdLoads = true;
        QStringList finished;
        QList<std::shared_ptr<TaskOutcome<>>> outcomes;
        for (const QString& request : requests) {
            QCoro::Task<void> task = request == "play"    ? rig.repo.play()
                                     : request == "pause" ? rig.repo.pause()
                                                          : rig.repo.loadStream(address(request));
            outcomes << startTask(noteWhenDone(std::move(task), &finished, request));
        }
        QTRY_VERIFY(rig.player->countStartingWith("setUrl") >= 2); // the first load is held
        QTest::qWait(50); // negative check: whatever else would start meanwhile has started
        rig.player->holdLoads = false;
        rig.player->releaseLoads();
        for (const auto& outcome : outcomes) {
            QTRY_VERIFY(outcome->done);
            QVERIFY(!outcome->failure);
        }
        QTest::qWait(int(3 * kUnmute.count())); // negative check: nothing more follows

        QCOMPARE(finished, requests);
        QCOMPARE(rig.player->playing(), playingAfter);
        QStringList loaded;
        for (const QString& call : rig.player->calls.mid(before))
            if (call.startsWith("setUrl "))
                loaded << call.mid(int(qstrlen("setUrl http://127.0.0.1:1/")), 1);
        QCOMPARE(loaded, loads);
        QCOMPARE(rig.repo.url(), address(requests.filter(QRegularExpression("^[ABC]$")).last()));
        if (!playingAfter)
            QCOMPARE(rig.player->count("play"), plays);
    }

    void loadStreamRestartsOnlyWhatWasPlaying_data() {
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<bool>("pauseDuringLoad");
        QTest::addColumn<bool>("restarted");
        QTest::newRow("playing") << true << false << true;
        QTest::newRow("not playing") << false << false << false;
        QTest::newRow("paused while loading") << true << true << false;
    }
    void loadStreamRestartsOnlyWhatWasPlaying() {
        QFETCH(bool, playingBefore);
        QFETCH(bool, pauseDuringLoad);
        QFETCH(bool, restarted);
        LogRecorder log;
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        if (playingBefore)
            RUN_TASK(rig.repo.play());
        const QString other = QStringLiteral("http://127.0.0.1:1/low.mp3");
        rig.player->holdLoads = pauseDuringLoad;
        const int callsBefore = int(rig.player->calls.size());
        auto load = startTask(rig.repo.loadStream(other));
        if (pauseDuringLoad) {
            QTRY_COMPARE(rig.player->count("setUrl " + other), 1);
            auto pause = startTask(rig.repo.pause()); // runs once the load has ended
            rig.player->releaseLoads();
            QTRY_VERIFY(pause->done);
            QVERIFY(!pause->failure);
        }
        QTRY_VERIFY(load->done);
        QVERIFY(!load->failure);
        QCOMPARE(rig.repo.url(), other);
        const QStringList during = rig.player->calls.mid(callsBefore);
        QCOMPARE(during.mid(0, 2), (QStringList{"pause", "setUrl " + other}));
        QCOMPARE(rig.player->playing(), restarted);
        QCOMPARE(log.count(LogLevel::Info, "PLAYING"), restarted ? 1 : 0);
        QCOMPARE(rig.player->count("play"), (playingBefore ? 1 : 0) + (restarted ? 1 : 0));
        QStringList lines = repositoryLines(log);
        if (pauseDuringLoad)
            QCOMPARE(lines.takeLast(), QStringLiteral("called pause"));
        QCOMPARE(lines.last(), QStringLiteral("stream loaded"));
        if (restarted)
            QCOMPARE(lines.mid(lines.size() - 2), (QStringList{"PLAYING", "stream loaded"}));
    }

    void aFailingLoadIsSwallowedAndTriedAgainByPlay() {
        LogRecorder log;
        Rig rig;
        const QString bad = QStringLiteral("http://127.0.0.1:1/missing.mp3");
        rig.player->failingUrls << bad;
        RUN_TASK(rig.repo.loadStream(bad));
        QCOMPARE(rig.repo.url(), bad);
        QCOMPARE(repositoryLines(log), QStringList{"stream loaded"});
        // Swallowed, not lost: the reason is logged, before the sequence's last line.
        const QString notLoaded = "Stream not loaded: Error: cannot load " + bad;
        const QStringList info = log.lines(LogLevel::Info);
        QVERIFY(info.indexOf(notLoaded) >= 0);
        QCOMPARE(info.indexOf(notLoaded) + 1, info.indexOf("stream loaded"));
        // The sequence ended at the failure: no second pause after the source.
        QCOMPARE(rig.player->calls, (QStringList{"pause", "setUrl " + bad}));

        RUN_TASK(rig.repo.play());
        RUN_TASK(rig.repo.pause());
        QTest::qWait(int(2 * kMarker.count())); // a pause past the marker
        RUN_TASK(rig.repo.play()); // the reload fails again; play still starts the player
        QCOMPARE(rig.player->count("setUrl " + bad), 2);
        QCOMPARE(log.count(LogLevel::Info, notLoaded), 2);
        QCOMPARE(rig.player->calls.last(), QStringLiteral("play"));
        QVERIFY(rig.player->playing());
    }

    void readyWhilePausedMutesAndPausesAgain() {
        LogRecorder log;
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl)); // never played: the repository is paused
        const int pauses = rig.player->count("pause");
        log.clear();
        rig.player->report(State::ready);
        QTRY_COMPARE(rig.player->count("pause"), pauses + 1);
        QCOMPARE(rig.player->volume, 0.0);
        const QStringList lines = log.lines(LogLevel::Info);
        QCOMPARE(lines.mid(lines.indexOf("ready")),
                 (QStringList{"ready", "setting volume", "true"}));
        QTest::qWait(int(4 * kUnmute.count())); // negative check
        QCOMPARE(rig.player->volume, 0.0);      // stays silent
        QCOMPARE(rig.player->count("play"), 0);
    }

    void readyUnmutesAfterTheDelayAndStartsAStoppedPlayer_data() {
        QTest::addColumn<bool>("stillPlaying");
        QTest::newRow("playing") << true;
        QTest::newRow("stopped on its own") << false;
    }
    void readyUnmutesAfterTheDelayAndStartsAStoppedPlayer() {
        QFETCH(bool, stillPlaying);
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        RUN_TASK(rig.repo.play());
        QTest::qWait(int(3 * kUnmute.count())); // the play's posted notifications come first
        if (!stillPlaying)
            rig.player->forcePlaying(false);
        const qsizetype before = rig.player->calls.size();
        rig.player->report(State::ready);
        // Muted at once, unmuted after the delay; a stopped player is started, and its start
        // (a ready report of its own) mutes once more for the delay.
        const QStringList expected =
            stillPlaying ? QStringList{"volume 0", "volume 1"}
                         : QStringList{"volume 0", "volume 1", "play", "volume 0", "volume 1"};
        QTRY_COMPARE(rig.player->calls.mid(before), expected);
        QTest::qWait(int(3 * kUnmute.count())); // negative check: nothing more follows
        QCOMPARE(rig.player->calls.mid(before), expected);
        QVERIFY(rig.player->playing());
    }

    void anyNotificationWithinTheDelayKeepsItMuted_data() {
        QTest::addColumn<int>("next");
        QTest::newRow("buffering") << int(State::buffering);
        QTest::newRow("loading") << int(State::loading);
        QTest::newRow("completed") << int(State::completed);
        QTest::newRow("idle") << int(State::idle);
    }
    void anyNotificationWithinTheDelayKeepsItMuted() {
        QFETCH(int, next);
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        RUN_TASK(rig.repo.play());
        QTest::qWait(int(3 * kUnmute.count())); // the play's posted notifications come first
        rig.player->report(State::ready);
        rig.player->report(State(next)); // delivered right after the ready one
        QTRY_COMPARE(rig.player->volume, 0.0);
        QTest::qWait(int(4 * kUnmute.count())); // negative check: no unmute follows
        QCOMPARE(rig.player->volume, 0.0);
        QCOMPARE(rig.player->count("volume 1"), 0);
        // A later ready report followed by quiet brings the sound back.
        rig.player->report(State::ready);
        QTRY_COMPARE(rig.player->volume, 1.0);
    }

    // After a ready report the volume comes back to the listener's volume, not to full: the
    // level on the perceptual scale turned into the player's factor, silent while muted. A
    // change in the silent moments waits for their end; one outside them is heard at once.
    void readyReturnsToTheListenersVolume_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("expected");
        QTest::newRow("100 %") << 100 << false << 1.0;
        QTest::newRow("50 %") << 50 << false << 0.150515;
        QTest::newRow("25 %") << 25 << false << 0.0624694;
        QTest::newRow("0 %") << 0 << false << 0.0;
        QTest::newRow("muted at 80 %") << 80 << true << 0.0;
    }
    void readyReturnsToTheListenersVolume() {
        QFETCH(int, percent);
        QFETCH(bool, muted);
        QFETCH(double, expected);
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        RUN_TASK(rig.repo.play());
        QTest::qWait(int(3 * kUnmute.count())); // the play's posted notifications come first
        rig.repo.setListenerVolume(ListenerVolume{percent, muted});
        QVERIFY(qAbs(rig.player->volume - expected) < 1e-4); // heard at once
        rig.player->report(State::ready);
        QTRY_COMPARE(rig.player->volume, 0.0);
        QTRY_VERIFY(rig.player->count("volume 0") >= 1);
        QTest::qWait(int(4 * kUnmute.count())); // past the unmute: muted stays at 0
        QTRY_VERIFY2(qAbs(rig.player->volume - expected) < 1e-4,
                     qPrintable(QString::number(rig.player->volume)));
        QCOMPARE(rig.player->count("volume 1"), expected == 1.0 ? 2 : 0); // never full otherwise
    }

    void aChangeInTheSilentMomentsWaitsForTheirEnd() {
        LogRecorder log;
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        RUN_TASK(rig.repo.play());
        QTest::qWait(int(3 * kUnmute.count())); // the play's posted notifications come first
        log.clear();
        rig.player->report(State::ready);
        QTRY_COMPARE(log.count(LogLevel::Info, "setting volume"), 1);
        rig.repo.setListenerVolume(ListenerVolume{25, false});
        QCOMPARE(rig.player->volume, 0.0); // still silent
        rig.repo.setListenerVolume(ListenerVolume{25, true});
        rig.repo.setListenerVolume(ListenerVolume{25, false}); // unmuted again: the level stays
        QCOMPARE(rig.player->volume, 0.0);
        QTRY_VERIFY(rig.player->volume > 0.0);
        QCOMPARE(rig.player->volume, (ListenerVolume{25, false}.linear()));
        QCOMPARE(rig.repo.listenerVolume(), (ListenerVolume{25, false}));
    }

    // While paused a ready player stays at 0 whatever the listener sets; the next play brings
    // the listener's volume after the delay.
    void pausedStaysSilentAndPlayBringsTheLevel() {
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        rig.player->report(State::ready);
        QTRY_COMPARE(rig.player->volume, 0.0);
        rig.repo.setListenerVolume(ListenerVolume{40, false});
        QTest::qWait(int(3 * kUnmute.count())); // negative check: not unmuted before a play
        QCOMPARE(rig.player->volume, 0.0);
        RUN_TASK(rig.repo.play());
        QTRY_COMPARE(rig.player->volume, (ListenerVolume{40, false}.linear()));
    }

    // A repository made at a stored volume sets it on its new player; at full volume it leaves
    // the player's own full volume alone.
    void startsAtTheGivenVolume() {
        auto* quiet = new FakeAudioStreamPlayer;
        AudioRepositoryWindows repo{
            std::unique_ptr<AudioStreamPlayer>(quiet), {}, ListenerVolume{30, false}};
        QCOMPARE(quiet->volume, (ListenerVolume{30, false}.linear()));
        auto* muted = new FakeAudioStreamPlayer;
        AudioRepositoryWindows silent{
            std::unique_ptr<AudioStreamPlayer>(muted), {}, ListenerVolume{30, true}};
        QCOMPARE(muted->volume, 0.0);
        Rig rig;
        QCOMPARE(rig.player->calls, QStringList());
    }

    void firstPlayWithTheMarkerRunOutFailsBeforeAnyLoad() {
        Rig rig;
        QVERIFY_THROWS_EXCEPTION(Error, rig.repo.url());
        RUN_TASK(rig.repo.play()); // no marker yet: starts at once, nothing to reload
        RUN_TASK(rig.repo.pause());
        QTest::qWait(int(2 * kMarker.count())); // a pause past the marker
        auto play = startTask(rig.repo.play());
        QTRY_VERIFY(play->done);
        QVERIFY(play->failure);
        QVERIFY_THROWS_EXCEPTION(Error, std::rethrow_exception(play->failure));
        QCOMPARE(rig.player->count("play"), 1);
        QCOMPARE(rig.player->countStartingWith("setUrl"), 0);
        QVERIFY(!rig.player->playing());
    }

    void aFailingPauseReachesTheCallerButThePauseStands() {
        LogRecorder log;
        Rig rig;
        RUN_TASK(rig.repo.loadStream(kUrl));
        RUN_TASK(rig.repo.play());
        rig.player->failPause = true;
        auto pause = startTask(rig.repo.pause());
        QTRY_VERIFY(pause->done);
        QVERIFY(pause->failure);
        QCOMPARE(log.count(LogLevel::Info, "called pause"), 0);
        // isPaused is set: a ready report now asks for a pause again instead of unmuting.
        rig.player->failPause = false;
        const int pauses = rig.player->count("pause");
        rig.player->report(State::ready);
        // That pause changes the playing flag, a second ready report, a second pause.
        QTRY_COMPARE(rig.player->count("pause"), pauses + 2);
        QTest::qWait(int(3 * kUnmute.count())); // negative check: no unmute follows
        QCOMPARE(rig.player->volume, 0.0);
        QCOMPARE(rig.player->count("volume 1"), 0);
        QCOMPARE(rig.player->count("pause"), pauses + 2);
    }
};

QTEST_GUILESS_MAIN(TestAudioRepository)
#include "test_audio_repository.moc"
