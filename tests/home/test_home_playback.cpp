// The state machine over the real audio repository and the real player (QMediaPlayer through
// QtAudioStreamPlayer) on a live stream from the local stream server, heard through the
// PulseAudio null sink's monitor. What is heard, what the play button shows (the view model's
// `isPlaying` and `isOffline`) and the tray labels must agree after quick presses and after a
// broken title document.
#include "audio/audio_repository_windows.h"
#include "audio/qt_audio_stream_player.h"
#include "home/home_view_model.h"
#include "support/home_rig.h"
#include "support/real_player_fixture.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kPlay = QStringLiteral("Грати");
const QString kPause = QStringLiteral("Пауза");
const QString kLowQuality = QStringLiteral("Низька якість");
constexpr int kHearWithinMs = RealPlayerFixture::kHearWithinMs;
constexpr auto kPauseMarker = 1000ms; // a pause longer than this reloads the stream on play

// The player as the program builds it, against a test server for the documents and the stream
// server for the audio: real HomeApi, DataRepository, AudioRepositoryWindows and player, the
// real tray listener over recording platform services.
struct Player : TrayListenerRig {
    HttpTestServer documents;
    QNetworkAccessManager network;
    std::unique_ptr<HomeApi> api;
    std::unique_ptr<DataRepository> data;
    AudioRepositoryWindows audio{std::make_unique<QtAudioStreamPlayer>(),
                                 AudioRepositoryTimings{kPauseMarker, 200ms}};
    std::unique_ptr<HomeBloc> bloc;
    std::unique_ptr<HomeViewModel> face;

    explicit Player(const StreamServer& streams) {
        QByteArray config = station::config();
        config.replace(station::urlHi, streams.url("/hi.mp3").toUtf8());
        config.replace(station::urlLow, streams.url("/low.mp3").toUtf8());
        documents.setAnswer("/app-config.php", HttpAnswer::json(config));
        documents.setAnswer("/meta.json", HttpAnswer::json(station::title("Song A")));
        documents.setAnswer("/days/day1.txt", HttpAnswer::text(station::day1));
        documents.setAnswer("/days/day2.txt", HttpAnswer::text(station::day2));
        if (!documents.listen())
            return;
        api = std::make_unique<HomeApi>(network, documents.baseUrl(), 5s);
        data = std::make_unique<DataRepository>(*api, documents.baseUrl());
        bloc = std::make_unique<HomeBloc>(audio, *data, *listener, HomeBlocTimings{500ms, 300ms});
        face = std::make_unique<HomeViewModel>(*bloc);
    }

    ~Player() {
        bloc->close();
        // Let the requests under way end before their owners go (nothing tells when they have).
        QTest::qWait(300);
    }
};

} // namespace

class TestHomePlayback : public QObject {
    Q_OBJECT
    RealPlayerFixture real_;
    StreamServer& streams_ = real_.streams;
    QElapsedTimer& clock_ = real_.clock;

    // Heard from `afterMs` on (allowing for the start), and steadily for a second.
    bool heardAfter(qint64 afterMs) {
        if (!real_.soundAfter(afterMs))
            return false;
        QTest::qWait(1500); // the second of sound measured next
        const qint64 now = clock_.elapsed();
        return real_.sink->rmsBetween(now - 1000, now) > 0.05;
    }
    // Nothing reached the sink during the last second.
    bool silentNow() { return real_.quietNow(1000); }

    // Started up, then played until it is heard.
    void startPlaying(Player& p) {
        QVERIFY(p.bloc);
        const int connections = streams_.connectionCount("/hi.mp3");
        p.bloc->add(HomeEvents::Init{});
        QTRY_VERIFY(p.face->isInited());
        QVERIFY(!p.face->isOffline());
        QTRY_COMPARE(streams_.connectionCount("/hi.mp3"), connections + 1); // prepared
        const qint64 playAt = clock_.elapsed();
        p.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(p.face->isPlaying());
        QVERIFY(heardAfter(playAt));
    }

private slots:
    void initTestCase() { real_.start({"/hi.mp3", "/low.mp3"}); }
    void cleanupTestCase() { real_.stop(); }

    // The face says it connects from the press of play until the sound comes, and not while
    // paused; a stall on the way shows it again until the sound is back.
    void theFaceShowsConnectingUntilTheSoundComes() {
        Player p(streams_);
        QVERIFY(p.bloc);
        QList<std::pair<qint64, bool>> changes;
        connect(p.face.get(), &HomeViewModel::isConnectingChanged, this, [&] {
            changes.append({clock_.elapsed(), p.face->isConnecting()});
        });
        p.bloc->add(HomeEvents::Init{});
        QTRY_VERIFY(p.face->isInited());
        QTest::qWait(500);                // negative check: prepared, it does not start connecting
        QVERIFY(!p.face->isConnecting()); // prepared, not playing
        QVERIFY(changes.isEmpty());

        const qint64 playAt = clock_.elapsed();
        p.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(!changes.isEmpty());
        QCOMPARE(changes.first().second, true);
        QTRY_VERIFY_WITH_TIMEOUT(!p.face->isConnecting(), kHearWithinMs);
        QVERIFY(heardAfter(playAt));
        QCOMPARE(changes.size(), 2);
        QVERIFY(p.face->isPlaying());
        QVERIFY(!p.face->isConnecting());

        streams_.holdListeners();
        QTRY_VERIFY_WITH_TIMEOUT(p.face->isConnecting(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!p.face->isConnecting(), 30000); // the guard connects again
        QVERIFY(heardAfter(changes.last().first - 1000));

        p.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(!p.face->isPlaying());
        QVERIFY(!p.face->isConnecting());
        QTest::qWait(1000); // negative check: paused, it does not connect again
        QVERIFY(!p.face->isConnecting());
    }

    // Low quality and straight back while playing: the first quality plays on, heard.
    void quickQualitySwitchesWhilePlaying() {
        Player p(streams_);
        startPlaying(p);
        if (QTest::currentTestFailed())
            return;
        const int hi = streams_.connectionCount("/hi.mp3");
        p.bloc->add(HomeEvents::ToggleQuality{false});
        p.bloc->add(HomeEvents::ToggleQuality{true});
        QTRY_COMPARE(streams_.connectionCount("/hi.mp3"), hi + 1);
        const qint64 switchedAt = clock_.elapsed();
        QVERIFY(heardAfter(switchedAt));
        QVERIFY(p.face->isPlaying());
        QVERIFY(p.face->isBestQuality());
        QCOMPARE(p.listener->label(CustomTrayListener::TogglePlay), kPause);
        QCOMPARE(p.listener->label(CustomTrayListener::ToggleQuality), kLowQuality);
        QTRY_COMPARE(streams_.listenerCount(), 1); // the high-quality stream alone
        QCOMPARE(p.audio.url(), streams_.url("/hi.mp3"));
    }

    // Play pressed twice quickly after a pause longer than the pause marker: the second press
    // takes the first back, so nothing plays and the button and the tray offer to play.
    void twoPlayPressesAfterALongPause() {
        Player p(streams_);
        startPlaying(p);
        if (QTest::currentTestFailed())
            return;
        p.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(!p.face->isPlaying());
        QTest::qWait(int(kPauseMarker.count()) + 500); // a pause longer than the marker
        QVERIFY(silentNow());

        QSignalSpy changes(p.face.get(), &HomeViewModel::isPlayingChanged);
        p.bloc->add(HomeEvents::TogglePlay{});
        p.bloc->add(HomeEvents::TogglePlay{});
        QTRY_COMPARE(changes.size(), 2); // each press is shown in turn
        QTest::qWait(2500);              // negative check: anything that would start plays by now
        QVERIFY(silentNow());
        QVERIFY(!p.face->isPlaying());
        QCOMPARE(p.listener->label(CustomTrayListener::TogglePlay), kPlay);
        QCOMPARE(changes.size(), 2);
    }

    // The title document turns to the wrong shape while playing, for a few retry periods: the
    // face goes offline and the sound stops; once the document is right, playing and heard
    // again without a press.
    void brokenTitleWhilePlaying() {
        Player p(streams_);
        startPlaying(p);
        if (QTest::currentTestFailed())
            return;
        p.documents.setAnswer("/meta.json", HttpAnswer::json(R"({"meta": 5})"));
        QTRY_VERIFY(p.face->isOffline());
        QTest::qWait(3000); // negative check: offline through several retries, nothing plays
        QVERIFY(p.face->isOffline());
        QVERIFY(silentNow());

        p.documents.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        QTRY_VERIFY(!p.face->isOffline());
        const qint64 backAt = clock_.elapsed();
        QVERIFY(p.face->isPlaying());
        QTRY_COMPARE(p.face->title(), QStringLiteral("Song B")); // the next reading shows it
        QCOMPARE(p.listener->label(CustomTrayListener::TogglePlay), kPause);
        QVERIFY(heardAfter(backAt));
    }
};

QTEST_GUILESS_MAIN(TestHomePlayback)
#include "test_home_playback.moc"
