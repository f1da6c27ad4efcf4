// The real player (QMediaPlayer + QAudioOutput through QtAudioStreamPlayer) on a real live stream
// from the local stream server, heard through the PulseAudio null sink's monitor. How Qt's player
// behaves on a live stream, which these tests hold the adapter to: src/audio/README.md.
#include "audio/audio_repository_windows.h"
#include "audio/qt_audio_stream_player.h"
#include "common/errors.h"
#include "common/first_page_latch.h"
#include "support/http_test_server.h"
#include "support/real_player_fixture.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <algorithm>

using namespace std::chrono_literals;
using State = AudioStreamPlayer::ProcessingState;

namespace {
constexpr int kHearWithinMs = RealPlayerFixture::kHearWithinMs;

// "loading, buffering, ready": reported states as a failure message shows them.
QString names(const QList<State>& states) {
    QStringList shown;
    for (const State state : states)
        shown << toString(state);
    return shown.join(QStringLiteral(", "));
}

// The real repository over the real player, as the program makes them, with a note of when
// each ready report reached it.
struct Listening {
    QElapsedTimer& clock;
    QtAudioStreamPlayer* player = new QtAudioStreamPlayer; // owned by repo
    AudioRepositoryWindows repo{std::unique_ptr<AudioStreamPlayer>(player)};
    QList<qint64> readyAt;

    explicit Listening(QElapsedTimer& c)
        : clock(c) {
        QObject::connect(player, &AudioStreamPlayer::stateChanged, player,
                         [this](bool, State state) {
                             if (state == State::ready)
                                 readyAt << clock.elapsed();
                         });
    }
};
} // namespace

class TestAudioPlayback : public QObject {
    Q_OBJECT
    RealPlayerFixture real_;
    StreamServer& server_ = real_.streams;
    QElapsedTimer& clock_ = real_.clock;

private slots:
    void initTestCase() { real_.start({"/hi.mp3"}, {"/hi.ogg"}); }
    void cleanupTestCase() { real_.stop(); }

    // The media backend starts with the first address, not with the player (which is made
    // before the window's first frame); before that, pause, play and volume are kept.
    void startsAndLogsTheMediaBackendWithTheFirstAddress() {
        LogRecorder log;
        QtAudioStreamPlayer player;
        RUN_TASK(player.pause());
        player.setVolume(0.0);
        QVERIFY(player.processingState() == State::idle);
        QCOMPARE(log.lines(LogLevel::Info).filter("Media backend: ").size(), 0);

        RUN_TASK(player.setUrl(server_.url("/hi.mp3")));
        const QStringList lines = log.lines(LogLevel::Info).filter("Media backend: ");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("gstreamer"), qPrintable(lines[0]));
        QCOMPARE(player.volume(), 0.0);
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(player.play());
        // The stream plays (its position moves on), and for a second more: none of it is heard.
        QTRY_VERIFY_WITH_TIMEOUT(!player.waitingForSound(), kHearWithinMs);
        QTest::qWait(1000); // negative check: nothing heard while it plays
        QVERIFY(real_.silentBetween(playAt, clock_.elapsed())); // the volume set before holds
        player.setVolume(1.0);
        const qint64 loudAt = clock_.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(real_.sink->firstSoundAfter(loudAt).has_value(), kHearWithinMs);
        RUN_TASK(player.pause());
        RUN_TASK(player.setUrl(server_.url("/hi.mp3")));
        QCOMPARE(log.lines(LogLevel::Info).filter("Media backend: ").size(), 1); // started once
    }

    void playPauseAndResume_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("mp3") << QByteArray("/hi.mp3");
        QTest::newRow("ogg vorbis") << QByteArray("/hi.ogg");
    }
    void playPauseAndResume() {
        QFETCH(QByteArray, path);
        SinkRecorder& sink = *real_.sink;
        Listening l(clock_);
        const int before = server_.connectionCount();
        RUN_TASK(l.repo.loadStream(server_.url(path)));
        QTRY_COMPARE(server_.connectionCount(), before + 1); // the address was tried
        QTest::qWait(1500); // negative check: loaded, nothing is heard
        const qint64 playAt = clock_.elapsed();
        QVERIFY(real_.silentBetween(playAt - 1000, playAt)); // loaded, not playing: silent
        QVERIFY(sink.sampleCount() > 0);
        // Prepared, never played: no paused connection is held, and play connects afresh.
        QCOMPARE(server_.listenerCount(), 0);

        RUN_TASK(l.repo.play());
        QTRY_COMPARE(server_.connectionCount(), before + 2);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QTest::qWait(1500); // the second of sound measured next
        const qint64 pauseAt = clock_.elapsed();
        QVERIFY(sink.rmsBetween(pauseAt - 1000, pauseAt) > 0.05); // steady sound while playing

        RUN_TASK(l.repo.pause());
        QTest::qWait(1300); // negative check: silent a second, from 300 ms after the pause
        const qint64 resumeAt = clock_.elapsed();
        QVERIFY(real_.silentBetween(resumeAt - 1000, resumeAt)); // pause silences
        const int connections = server_.connectionCount();

        // Within the pause marker: a stream that has played resumes on its connection, and the
        // ready report of the start mutes the first moments.
        RUN_TASK(l.repo.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(resumeAt).has_value(), kHearWithinMs);
        const auto ready = std::find_if(l.readyAt.begin(), l.readyAt.end(),
                                        [resumeAt](qint64 t) { return t >= resumeAt; });
        QVERIFY2(ready != l.readyAt.end(), "no ready report after the resume");
        QTest::qWait(1500); // the resume's first moments and a second of sound, measured next
        QTRY_VERIFY(sink.lastArrival() > *ready + 500);
        // What the sink still held from before the pause may play at once (a few tens of ms);
        // then the muted moments follow: measured here 120-140 ms of silence with the mute,
        // none without it.
        const qint64 quiet = sink.longestSilenceBetween(*ready, *ready + 500);
        QVERIFY2(quiet >= 80, qPrintable(QString::number(quiet)));
        QCOMPARE(server_.connectionCount(), connections);
        QCOMPARE(server_.listenerCount(), 1);
        const qint64 now = clock_.elapsed();
        QVERIFY(sink.rmsBetween(now - 1000, now) > 0.05);
        RUN_TASK(l.repo.pause());
    }

    // At start the program holds the backend back until its first page is on screen: the
    // first address waits for that, then loads as ever.
    void theBackendWaitsForTheFirstPage() {
        LogRecorder log;
        FirstPageLatch& latch = *FirstPageLatch::instance();
        latch.close(1h);
        QtAudioStreamPlayer player;
        auto load = startTask(player.setUrl(server_.url("/hi.mp3")));
        QTest::qWait(500); // negative check: the load does not end while the latch is shut
        const bool waited = !load->done;
        const qsizetype startedEarly = log.lines(LogLevel::Info).filter("Media backend: ").size();
        latch.open();
        QVERIFY(waited);
        QCOMPARE(startedEarly, 0);
        QTRY_VERIFY_WITH_TIMEOUT(load->done, 20000);
        QVERIFY(!load->failure);
        QCOMPARE(log.lines(LogLevel::Info).filter("Media backend: ").size(), 1);
        QVERIFY(player.processingState() != State::idle);
    }

    // A pause that comes while the player is still loading ends the load soon (it does not
    // wait for the load or its time-out) and leaves no connection; play then connects and sounds.
    void pauseWhileLoadingEndsTheLoad_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("live stream") << "live";
        QTest::newRow("server never answers") << "hang";
    }
    void pauseWhileLoadingEndsTheLoad() {
        QFETCH(QString, kind);
        SinkRecorder& sink = *real_.sink;
        HttpTestServer http;
        http.setAnswer("/hang.mp3", HttpAnswer::hang());
        QVERIFY(http.listen());
        const QString url = kind == "live" ? server_.url("/hi.mp3") : http.baseUrl() + "/hang.mp3";
        QtAudioStreamPlayer player(30s);
        auto load = startTask(player.setUrl(url));
        QVERIFY(!load->done);
        RUN_TASK(player.pause());
        QTRY_VERIFY_WITH_TIMEOUT(load->done, 5000); // far below the 30 s time-out
        QVERIFY(!load->failure);
        QVERIFY(!player.playing());
        QTRY_VERIFY(player.processingState() == State::idle); // let go, not held paused
        QTRY_COMPARE(server_.listenerCount(), 0);
        if (kind != "live")
            return;
        const int before = server_.connectionCount();
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(player.play());
        QTRY_COMPARE(server_.connectionCount(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        RUN_TASK(player.pause());
    }

    // A play that comes within the moment after the pause of a prepared source (the
    // repository's pause, load, pause, play when it switches addresses) starts that source as it
    // stands: no new connection, and once it has played, the pause no longer lets it go.
    void aPlaySoonAfterThePauseStartsThePreparedSource() {
        SinkRecorder& sink = *real_.sink;
        QTRY_COMPARE(server_.listenerCount(), 0); // earlier players have let go
        QtAudioStreamPlayer player;
        const int before = server_.connectionCount();
        RUN_TASK(player.setUrl(server_.url("/hi.mp3")));
        QTRY_COMPARE(server_.connectionCount(), before + 1);
        RUN_TASK(player.pause());
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QCOMPARE(server_.connectionCount(), before + 1);
        RUN_TASK(player.pause());
        QTest::qWait(1000); // far past the moment a prepared source is let go
        QCOMPARE(server_.listenerCount(), 1);
        QVERIFY(player.processingState() != State::idle);
        QCOMPARE(server_.connectionCount(), before + 1);
    }

    // A live stream is buffering until it has loaded; from then on the backend's "buffering"
    // (which it reports while sound plays on) counts as ready. A first burst smaller than the
    // backend's buffer keeps that buffer from ever filling, so it reports buffering all along.
    void bufferingCountsAsReadyOnceLoaded() {
        SinkRecorder& sink = *real_.sink;
        StreamServer thin;
        thin.setBurstBytes(1024);
        QVERIFY(thin.addMountFromFile("/hi.mp3", RealPlayerFixture::mp3File(), "audio/mpeg",
                                      128000.0 / 8));
        QVERIFY(thin.listen());
        QtAudioStreamPlayer player;
        QList<State> reported;
        connect(&player, &AudioStreamPlayer::stateChanged, this,
                [&](bool, State state) { reported << state; });
        RUN_TASK(player.setUrl(thin.url("/hi.mp3")));
        // Before it has loaded, the backend's buffering is buffering.
        QVERIFY2(reported.size() >= 2 && reported[0] == State::loading &&
                     reported[1] == State::buffering,
                 qPrintable(names(reported)));

        const qint64 playAt = clock_.elapsed();
        RUN_TASK(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QTRY_VERIFY_WITH_TIMEOUT(player.processingState() == State::ready, kHearWithinMs);
        const qsizetype readyFrom = reported.lastIndexOf(State::ready);
        QVERIFY(readyFrom >= 0);
        int bufferingSeen = 0;
        for (int i = 0; i < 150; ++i) {
            QTest::qWait(20);
            if (player.mediaStatus() == QMediaPlayer::BufferingMedia) {
                ++bufferingSeen;
                QVERIFY(player.processingState() == State::ready);
            }
        }
        QVERIFY2(bufferingSeen > 0, "the backend never reported buffering while it played");
        QCOMPARE(names(reported.mid(readyFrom)), QStringLiteral("ready")); // nothing after it
        const qint64 now = clock_.elapsed();
        QVERIFY(sink.rmsBetween(now - 1000, now) > 0.05);
        RUN_TASK(player.pause());
    }

    // A load that failed (the backend's error, or no answer in time) leaves nothing that can
    // play: play then tries the address afresh.
    void playAfterAFailedLoadTriesTheAddressAfresh_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("not found") << QByteArray("/missing.mp3") << 20000;
        QTest::newRow("no answer in time") << QByteArray("/hang.mp3") << 1500;
    }
    void playAfterAFailedLoadTriesTheAddressAfresh() {
        QFETCH(QByteArray, path);
        QFETCH(int, timeoutMs);
        HttpTestServer http;
        http.setAnswer("/hang.mp3", HttpAnswer::hang());
        QVERIFY(http.listen());
        const QString url = http.baseUrl() + QString::fromLatin1(path);
        QtAudioStreamPlayer player(std::chrono::milliseconds(timeoutMs), 1h);
        auto load = startTask(player.setUrl(url));
        QTRY_VERIFY_WITH_TIMEOUT(load->done, timeoutMs + 10000);
        QVERIFY(load->failure);
        QTRY_VERIFY(player.processingState() == State::idle);
        const qsizetype tried = http.requests().size();
        QVERIFY(tried > 0);

        RUN_TASK(player.play());
        QCOMPARE(player.mediaSource(), QUrl(url));
        QTRY_VERIFY_WITH_TIMEOUT(http.requests().size() > tried, 10000);
        RUN_TASK(player.pause());
    }

    // A new address supersedes a load still in progress: that load fails at once, without
    // waiting for its time-out, and the new one loads.
    void aNewAddressSupersedesALoadInProgress() {
        HttpTestServer http;
        http.setAnswer("/hang.mp3", HttpAnswer::hang());
        QVERIFY(http.listen());
        QtAudioStreamPlayer player(30s);
        auto first = startTask(player.setUrl(http.baseUrl() + "/hang.mp3"));
        QTRY_VERIFY(http.requests().size() > 0);
        QVERIFY(!first->done);
        auto second = startTask(player.setUrl(server_.url("/hi.mp3")));
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 10000);
        QVERIFY(first->failure);
        QVERIFY_THROWS_EXCEPTION(Error, std::rethrow_exception(first->failure));
        QVERIFY2(first->failureText().contains(QLatin1String("superseded")),
                 qPrintable(first->failureText()));
        QVERIFY(!second->failure);
        QCOMPARE(player.mediaSource(), QUrl(server_.url("/hi.mp3")));
        QVERIFY(player.processingState() != State::idle);
    }

    // The listener's level as heard: 25 % is far quieter than 100 % (the perceptual scale turned
    // into the player's factor, 0.0625 of the amplitude), mute is silent, unmute brings the
    // level back, and the silent moments of a resume end at the listener's level, not at full.
    void theListenersLevelIsHeard() {
        SinkRecorder& sink = *real_.sink;
        Listening l(clock_);
        // The RMS of what the sink plays over the next 1.5 s, from 0.7 s after now (past the
        // sink's lag behind a change): a measurement over a time, so its waits are fixed.
        const auto levelSoon = [&] {
            QTest::qWait(700);
            const qint64 from = clock_.elapsed();
            QTest::qWait(1500);
            return sink.rmsBetween(from, clock_.elapsed());
        };
        const double expected = ListenerVolume{25, false}.linear(); // 0.0625
        RUN_TASK(l.repo.loadStream(server_.url("/hi.mp3")));
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(l.repo.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QTest::qWait(1000); // past the start's muted moments, before measuring
        const double full = levelSoon();
        QVERIFY2(full > 0.05, qPrintable(QString::number(full)));

        l.repo.setListenerVolume(ListenerVolume{25, false});
        const double quarter = levelSoon();
        const double ratio = quarter / full;
        // The tone is steady, the spoken words are not: within a factor of two.
        QVERIFY2(ratio > expected / 2 && ratio < expected * 2,
                 qPrintable(QStringLiteral("%1 of %2: %3").arg(quarter).arg(full).arg(ratio)));

        l.repo.setListenerVolume(ListenerVolume{25, true});
        QTest::qWait(700); // past the sink's lag
        const qint64 mutedFrom = clock_.elapsed();
        QTest::qWait(1000); // negative check: a second of nothing, muted
        QVERIFY(real_.silentBetween(mutedFrom, clock_.elapsed()));

        l.repo.setListenerVolume(ListenerVolume{25, false});
        const double back = levelSoon() / full;
        QVERIFY2(back > expected / 2 && back < expected * 2, qPrintable(QString::number(back)));

        // Pause and resume: the ready report silences, 200 ms later the quarter level returns.
        RUN_TASK(l.repo.pause());
        QTest::qWait(1000); // a short pause, within the pause marker
        const qint64 resumeAt = clock_.elapsed();
        RUN_TASK(l.repo.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(resumeAt).has_value(), kHearWithinMs);
        QTest::qWait(500); // past the resume's 200 ms of silence, before measuring
        const double resumed = levelSoon() / full;
        QVERIFY2(resumed > expected / 2 && resumed < expected * 2,
                 qPrintable(QString::number(resumed)));

        // Muted, a resume stays silent after its 200 ms.
        l.repo.setListenerVolume(ListenerVolume{25, true});
        RUN_TASK(l.repo.pause());
        QTest::qWait(1000); // a short pause, within the pause marker
        RUN_TASK(l.repo.play());
        QTest::qWait(2000); // negative check: nothing heard after the resume's 200 ms
        const qint64 now = clock_.elapsed();
        QVERIFY(real_.silentBetween(now - 1500, now));
        RUN_TASK(l.repo.pause());
    }

    void longPauseOpensANewConnection() {
        SinkRecorder& sink = *real_.sink;
        Listening l(clock_);
        RUN_TASK(l.repo.loadStream(server_.url("/hi.mp3")));
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(l.repo.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QCOMPARE(server_.listenerCount(), 1);
        RUN_TASK(l.repo.pause());
        QTest::qWait(4500); // a pause longer than the pause marker
        const int paused = server_.connectionCount();
        const qint64 resumeAt = clock_.elapsed();
        RUN_TASK(l.repo.play()); // the reload tries the address, the player connects
        QVERIFY(server_.connectionCount() > paused);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(resumeAt).has_value(), kHearWithinMs);
        QTRY_COMPARE(server_.listenerCount(), 1); // one connection plays, none is left over
        RUN_TASK(l.repo.pause());
    }

    void playAfterTheServerDroppedTheStreamReconnects() {
        SinkRecorder& sink = *real_.sink;
        Listening l(clock_);
        RUN_TASK(l.repo.loadStream(server_.url("/hi.mp3")));
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(l.repo.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        const int before = server_.connectionCount();
        server_.dropListeners();
        // The buffered seconds play out, then the stream ends and the sink goes quiet.
        QTRY_VERIFY_WITH_TIMEOUT(l.player->processingState() == State::completed, 20000);
        RUN_TASK(l.repo.pause());
        const qint64 resumeAt = clock_.elapsed();
        RUN_TASK(l.repo.play()); // within the marker, but an ended stream can't resume: reconnect
        QTRY_COMPARE(server_.connectionCount(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(resumeAt + 500).has_value(), kHearWithinMs);
        RUN_TASK(l.repo.pause());
    }

    // The backend's messages reach the player through its pump: quickly for a while after a
    // play, then only at the calm beat. With a calm beat far longer than the test, the end of a
    // dropped stream is not reported until the pump dispatches, and then at once.
    void theBackendsMessagesWaitForThePump() {
#if !defined(Q_OS_LINUX)
        QSKIP("the backend's messages come through the pump only where Qt runs a GLib loop");
#endif
        SinkRecorder& sink = *real_.sink;
        QtAudioStreamPlayer player(20s, 1h, MediaMessagePump::Beats{20ms, 1h, 3s});
        RUN_TASK(player.setUrl(server_.url("/hi.mp3")));
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QTest::qWait(3500); // past the 3 s of quick beats after the play
        server_.dropListeners();
        // The buffered seconds play out and the stream ends: the sink goes quiet.
        QTRY_VERIFY_WITH_TIMEOUT(real_.quietNow(), 20000);
        // Its end has reached the sink, and the message on it waits for the pump.
        QTest::qWait(3000); // negative check: not reported meanwhile
        QVERIFY(player.processingState() != State::completed);
        QTRY_VERIFY_WITH_TIMEOUT(
            (player.messagePump().dispatch(), player.processingState() == State::completed), 20000);
    }

    // A stream that stops coming while the connection stays open: once the position has stood
    // still for the stall limit, the player connects again and sound comes back. Paused, it
    // leaves a held stream alone.
    // Waiting for sound: from play until the stream sounds, never while paused or loaded only.
    void waitingForSoundUntilTheStreamSounds() {
        SinkRecorder& sink = *real_.sink;
        Listening l(clock_);
        AudioStreamPlayer& player = *l.player;
        QList<std::pair<qint64, bool>> changes;
        connect(&player, &AudioStreamPlayer::waitingForSoundChanged, this, [&](bool waiting) {
            changes.append({clock_.elapsed(), waiting});
        });
        RUN_TASK(l.repo.loadStream(server_.url("/hi.mp3")));
        QTest::qWait(500);                  // negative check: loaded, it does not start waiting
        QVERIFY(!player.waitingForSound()); // loaded, not asked to play
        QVERIFY(!l.repo.isWaitingForSound());

        const qint64 playAt = clock_.elapsed();
        RUN_TASK(l.repo.play());
        QVERIFY(l.repo.isWaitingForSound());
        QTRY_VERIFY_WITH_TIMEOUT(!l.repo.isWaitingForSound(), kHearWithinMs);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QTRY_COMPARE(changes.size(), 2);
        QCOMPARE(changes[0].second, true);
        QCOMPARE(changes[1].second, false);
        // It ends with the sound, not long before or after it (the sink lags the player a little).
        const qint64 heardAt = *sink.firstSoundAfter(playAt);
        QVERIFY2(std::abs(changes[1].first - heardAt) < 2000,
                 qPrintable(QStringLiteral("waiting ended at %1 ms, heard at %2 ms")
                                .arg(changes[1].first - playAt)
                                .arg(heardAt - playAt)));
        QTest::qWait(1500);                   // negative check: it does not start waiting again
        QVERIFY(!l.repo.isWaitingForSound()); // while it plays on

        RUN_TASK(l.repo.pause());
        QVERIFY(!l.repo.isWaitingForSound());
        QTRY_COMPARE(changes.size(), 2);
    }

    void aStalledStreamIsConnectedAgain() {
        SinkRecorder& sink = *real_.sink;
        LogRecorder log;
        // A reconnected stream that has not sounded within the limit is rightly connected again;
        // 3 s was too short for one to start on a loaded machine.
        constexpr auto kStallLimit = 6s;
        auto* player = new QtAudioStreamPlayer(20s, kStallLimit);
        AudioRepositoryWindows repo{std::unique_ptr<AudioStreamPlayer>(player)};
        RUN_TASK(repo.loadStream(server_.url("/hi.mp3")));
        const qint64 playAt = clock_.elapsed();
        RUN_TASK(repo.play());
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(playAt).has_value(), kHearWithinMs);
        QTRY_VERIFY_WITH_TIMEOUT(!repo.isWaitingForSound(), kHearWithinMs);
        const int before = server_.connectionCount();
        server_.holdListeners();
        // The buffered audio plays out and the sink goes quiet, on the same connection; the
        // player says it waits for sound before the guard connects again.
        QTRY_VERIFY_WITH_TIMEOUT(real_.quietNow(), 20000);
        const qint64 quietAt = clock_.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(repo.isWaitingForSound(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server_.connectionCount(), before + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(sink.firstSoundAfter(quietAt).has_value(), kHearWithinMs);
        QTRY_VERIFY_WITH_TIMEOUT(!repo.isWaitingForSound(), kHearWithinMs);
        QCOMPARE(log.lines(LogLevel::Info).filter("No sound for ").size(), 1);
        QTest::qWait(1500); // the second of sound measured next
        const qint64 now = clock_.elapsed();
        QVERIFY(sink.rmsBetween(now - 1000, now) > 0.05);

        // Paused on a held stream: no new connection, however long the pause.
        server_.holdListeners();
        RUN_TASK(repo.pause());
        const int paused = server_.connectionCount();
        QTest::qWait(int(std::chrono::milliseconds(kStallLimit).count()) + 2000); // negative check
        QCOMPARE(server_.connectionCount(), paused);
        QCOMPARE(log.lines(LogLevel::Info).filter("No sound for ").size(), 1);
    }

    // Addresses from the server that the media player must never see: refused before it with one
    // warning each (never quoting a password), and the repository's caller sees no failure.
    void refusedStreamAddressesNeverReachThePlayer_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("network share") << "file://server/share/stream.mp3";
        QTest::newRow("smb") << "smb://server/share/stream.mp3";
        QTest::newRow("sftp") << "sftp://server/stream.mp3";
        QTest::newRow("user and password") << "USERINFO";
    }

    void refusedStreamAddressesNeverReachThePlayer() {
        QFETCH(QString, address);
        if (address == u"USERINFO")
            address = server_.url("/hi.mp3").replace(QLatin1String("http://"),
                                                     QLatin1String("http://user:secret@"));
        LogRecorder log;
        auto* player = new QtAudioStreamPlayer(5s);
        AudioRepositoryWindows repo{std::unique_ptr<AudioStreamPlayer>(player)};
        const int connections = server_.connectionCount();
        RUN_TASK(repo.loadStream(address));
        QVERIFY(player->mediaSource().isEmpty());
        const QStringList warnings = log.lines(LogLevel::Warning);
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].startsWith(QLatin1String("Refused the stream address ")),
                 qPrintable(warnings[0]));
        QVERIFY(!log.lines().join(u'\n').contains(QLatin1String("secret")));
        QTest::qWait(500); // negative check: nothing connects
        QCOMPARE(server_.connectionCount(), connections);
    }

    void failedLoadsFailWithoutHanging_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("connection refused") << "refused" << 20000;
        QTest::newRow("not found") << "404" << 20000;
        QTest::newRow("server never answers") << "hang" << 1500;
    }
    void failedLoadsFailWithoutHanging() {
        QFETCH(QString, kind);
        QFETCH(int, timeoutMs);
        HttpTestServer http;
        http.setAnswer("/hang.mp3", HttpAnswer::hang());
        QVERIFY(http.listen());
        QString url;
        if (kind == "refused") {
            QTcpServer probe; // a port that was free a moment ago and now refuses
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url = QStringLiteral("http://127.0.0.1:%1/hi.mp3").arg(probe.serverPort());
        } else if (kind == "404") {
            url = server_.url("/missing.mp3");
        } else {
            url = http.baseUrl() + "/hang.mp3";
        }

        auto* player = new QtAudioStreamPlayer(std::chrono::milliseconds(timeoutMs));
        auto load = startTask(player->setUrl(url));
        QTRY_VERIFY_WITH_TIMEOUT(load->done, timeoutMs + 10000);
        QVERIFY(load->failure);
        QVERIFY_THROWS_EXCEPTION(Error, std::rethrow_exception(load->failure));
        QVERIFY(player->processingState() != State::ready);

        // Through the repository: the caller sees no failure, the address is kept.
        LogRecorder log;
        AudioRepositoryWindows repo{std::unique_ptr<AudioStreamPlayer>(player)};
        auto loadStream = startTask(repo.loadStream(url));
        QTRY_VERIFY_WITH_TIMEOUT(loadStream->done, timeoutMs + 10000);
        QVERIFY(!loadStream->failure);
        QCOMPARE(log.count(LogLevel::Info, "stream loaded"), 1);
        QCOMPARE(repo.url(), url);
    }
};

QTEST_GUILESS_MAIN(TestAudioPlayback)
#include "test_audio_playback.moc"
