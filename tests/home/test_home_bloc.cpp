#include "common/failure_hooks.h"
#include "support/home_rig.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

namespace {

const QString kPlay = QStringLiteral("Грати");
const QString kPause = QStringLiteral("Пауза");
const QString kLowQuality = QStringLiteral("Низька якість");
const QString kHighQuality = QStringLiteral("Висока якість");

} // namespace

Q_DECLARE_METATYPE(HttpAnswer)
Q_DECLARE_METATYPE(PlaySource)
Q_DECLARE_METATYPE(PlayRequest)

class TestHomeBloc : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion(); // printed lines reach the log
    }

    void startUpPublishesInOrder_data() {
        QTest::addColumn<QByteArray>("titleFile");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("title on air")
            << station::title("Song A")
            << QStringList{"config:hi", "play:Song A/paused/hi", "inited:true",
                           "loading:true day:1/entries:none", "loading:false day:1/entries:2"};
        // An empty or absent title leaves the play info as it was: nothing to publish.
        QTest::newRow("no title") << QByteArray(R"({"meta": null})")
                                  << QStringList{"config:hi", "inited:true",
                                                 "loading:true day:1/entries:none",
                                                 "loading:false day:1/entries:2"};
        QTest::newRow("empty title")
            << station::title("")
            << QStringList{"config:hi", "inited:true", "loading:true day:1/entries:none",
                           "loading:false day:1/entries:2"};
    }
    void startUpPublishesInOrder() {
        QFETCH(QByteArray, titleFile);
        QFETCH(QStringList, changes);
        HomeRig rig;
        rig.server.setAnswer("/meta.json", HttpAnswer::json(titleFile));
        rig.startUp();
        QTRY_COMPARE(rig.states.size(), changes.size());
        quietFor(150ms); // negative check: nothing more is published
        QCOMPARE(describeChanges(rig.states), changes);

        const HomeState& last = rig.states.constLast();
        QVERIFY(!last.isOffline());
        QCOMPARE(last.config()->urlHi(), QString::fromUtf8(station::urlHi));
        QCOMPARE(last.timelineInfo().timeline()->constFirst(),
                 Timeline(QStringLiteral("News"), QStringLiteral("08:00"), std::nullopt));
        // The high-quality stream is prepared, not played: the play that readies the player is
        // paused again before the stream is loaded, and nothing plays afterwards.
        QCOMPARE(rig.audio.calls,
                 (QStringList{"pause", "play", "pause",
                              "loadStream(" + QString::fromUtf8(station::urlHi) + ")"}));
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPlay);
        QCOMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kLowQuality);
    }

    void startUpOverTheRealAudioRepository() {
        // The pause marker runs out while the configuration loads: the start-up's unawaited play
        // then wants to reload a stream that was never loaded and fails; the run goes on.
        LogRecorder log;
        HomeRig rig({60s, 60s}, AudioRepositoryTimings{30ms, 20ms});
        HttpAnswer slowConfig = HttpAnswer::json(station::config());
        slowConfig.delayMs = 150;
        rig.server.setAnswer("/app-config.php", slowConfig);
        QVERIFY(rig.startUpAndSettle());
        // (This player pauses without a turn of the loop, so the title may come after isInited.)
        const QStringList changes = describeChanges(rig.states);
        QCOMPARE(changes.first(), QStringLiteral("config:hi"));
        QVERIFY(changes.contains(QStringLiteral("play:Song A/paused/hi")));
        QVERIFY(changes.contains(QStringLiteral("inited:true")));
        QCOMPARE(changes.last(), QStringLiteral("loading:false day:1/entries:2"));
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error).constFirst().contains(QStringLiteral("No stream")));
        // The high-quality stream ends up loaded into a paused player.
        const QString setHi = "setUrl " + QString::fromUtf8(station::urlHi);
        QTRY_COMPARE(rig.player->count(setHi), 1);
        quietFor(150ms); // negative check: nothing starts it
        QVERIFY(!rig.player->playing());
        QCOMPARE(rig.windowsAudio->url(), QString::fromUtf8(station::urlHi));

        rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        QVERIFY(rig.player->playing());
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPause);
    }

    void unreachableServer_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<HttpAnswer>("answer");
        QTest::addColumn<QStringList>("changes");
        const QStringList offline{"config:empty", "offline:true", "inited:true"};
        QTest::newRow("server down") << QByteArray() << HttpAnswer() << offline;
        QTest::newRow("configuration 404")
            << QByteArray("/app-config.php") << HttpAnswer::error(404) << offline;
        QTest::newRow("configuration as HTML")
            << QByteArray("/app-config.php") << HttpAnswer::text(station::config(), "text/html")
            << offline;
    }
    void unreachableServer() {
        QFETCH(QByteArray, target);
        QFETCH(HttpAnswer, answer);
        QFETCH(QStringList, changes);
        HomeRig rig({60s, 100ms});
        const quint16 port = rig.server.port();
        if (target.isEmpty())
            rig.server.stop();
        else
            rig.server.setAnswer(target, answer);
        rig.startUp();
        QTRY_COMPARE(rig.states.size(), changes.size());
        QCOMPARE(describeChanges(rig.states), changes);
        QCOMPARE(rig.bloc->state().config(), std::optional<AppConfig>(HomeBloc::emptyConfig()));

        // Retries run every 100 ms, each pausing the audio first, and publish nothing.
        QTRY_VERIFY(rig.audio.calls.count(QStringLiteral("pause")) >= 4);
        QCOMPARE(rig.states.size(), changes.size());
        QVERIFY(!rig.audio.calls.contains(QStringLiteral("play")));

        // The server comes back: the next retry succeeds.
        if (target.isEmpty())
            QVERIFY(rig.server.listen(port));
        else
            rig.server.setAnswer(target, HttpAnswer::json(station::config()));
        QTRY_COMPARE(rig.states.size(), changes.size() + 5);
        quietFor(150ms); // negative check: nothing more is published
        QCOMPARE(describeChanges(rig.states.mid(changes.size()), rig.states.at(changes.size() - 1)),
                 (QStringList{"config:hi", "play:Song A/paused/hi", "offline:false",
                              "loading:true day:1/entries:none", "loading:false day:1/entries:2"}));
        // Online again: no more retries.
        const int configRequests = rig.requestsFor("/app-config.php");
        quietFor(400ms); // negative check: no more retries
        QCOMPARE(rig.requestsFor("/app-config.php"), configRequests);
    }

    void failedTitleReadingReplacesTheShownConfiguration() {
        HomeRig rig({60s, 100ms});
        rig.server.setAnswer("/meta.json", HttpAnswer::error(500));
        rig.startUp();
        QCOMPARE(describeChanges(rig.states),
                 (QStringList{"config:hi", "config:empty", "offline:true", "inited:true"}));
        // Each retry reads a new configuration (a new value) before its title reading fails, so
        // each one shows it and takes it back.
        QTRY_VERIFY(rig.states.size() >= 8);
        QCOMPARE(describeChanges(rig.states.mid(4, 4), rig.states.at(3)),
                 (QStringList{"config:hi", "config:empty", "config:hi", "config:empty"}));
        QVERIFY(!rig.audio.calls.contains(QStringLiteral("play")));
    }

    // A delivered document of the wrong shape is reported once (an error line with its stack
    // and the crash capture) and then handled like an unreachable server: the empty
    // configuration, offline, a retry every period, and back by itself once the document is right.
    void brokenDocumentGoesOfflineAndRecovers_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("broken");
        QTest::addColumn<QByteArray>("good");
        QTest::addColumn<QStringList>("changes");
        QTest::newRow("configuration without send")
            << QByteArray("/app-config.php") << station::config().replace(R"(, "send": "send")", "")
            << station::config() << QStringList{"config:empty", "offline:true", "inited:true"};
        QTest::newRow("title that is not a record")
            << QByteArray("/meta.json") << QByteArray(R"({"meta": 5})") << station::title("Song A")
            << QStringList{"config:hi", "config:empty", "offline:true", "inited:true"};
    }
    void brokenDocumentGoesOfflineAndRecovers() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, broken);
        QFETCH(QByteArray, good);
        QFETCH(QStringList, changes);
        LogRecorder log;
        QStringList captured;
        FailureHooks::setPlatformHook([&captured](std::exception_ptr failure, const QString&) {
            captured << describeFailure(failure).type;
            return false;
        });
        const auto unhook = qScopeGuard([] { FailureHooks::setPlatformHook(nullptr); });
        HomeRig rig({60s, 50ms});
        rig.server.setAnswer(target, HttpAnswer::json(broken));
        rig.startUp();
        QCOMPARE(describeChanges(rig.states), changes);
        QCOMPARE(rig.bloc->state().config(), std::optional<AppConfig>(HomeBloc::emptyConfig()));

        // Retried every period; reported once for the whole fault, not at every retry.
        QTRY_VERIFY(rig.requestsFor("/app-config.php") >= 5);
        QVERIFY(rig.bloc->state().isOffline());
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error).constFirst().contains(QStringLiteral("FormatError")));
        QCOMPARE(captured, QStringList{"FormatError"});

        rig.server.setAnswer(target, HttpAnswer::json(good));
        QTRY_VERIFY(!rig.bloc->state().isOffline());
        QTRY_VERIFY(rig.bloc->state().timelineInfo().timeline() != nullptr);
        QCOMPARE(rig.bloc->state().config()->urlHi(), QString::fromUtf8(station::urlHi));
        QCOMPARE(rig.bloc->state().playInfo().title(), QStringLiteral("Song A"));
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);

        // A later fault is a new one: reported again.
        rig.server.setAnswer(target, HttpAnswer::json(broken));
        rig.bloc->add(HomeEvents::Init{});
        QTRY_VERIFY(rig.bloc->state().isOffline());
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 2);
        QCOMPARE(captured.size(), 2);
    }

    // The title turns broken while the listener hears the station: the player goes offline (its
    // start-up pauses the audio) and comes back playing, without a press, once the title is right.
    void brokenTitleWhilePlayingComesBackPlaying() {
        HomeRig rig({40ms, 50ms});
        QVERIFY(rig.startUpAndSettle());
        rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        quietFor(150ms); // negative check: nothing the press does comes after the clear
        rig.audio.calls.clear();

        rig.server.setAnswer("/meta.json", HttpAnswer::json(R"({"meta": 5})"));
        QTRY_VERIFY(rig.bloc->state().isOffline());
        const int offlineAt = rig.requestsFor("/app-config.php");
        QTRY_VERIFY(rig.requestsFor("/app-config.php") >= offlineAt + 3); // several retries
        QVERIFY(rig.bloc->state().isOffline());
        QVERIFY(rig.audio.calls.contains(QStringLiteral("pause")));
        QVERIFY(!rig.audio.calls.contains(QStringLiteral("play")));

        rig.audio.calls.clear();
        rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        QTRY_VERIFY(!rig.bloc->state().isOffline());
        // One start-up brings it back: the stream that played is loaded afresh and started, then
        // the high-quality one is prepared (the run that succeeded may have paused before the
        // fix, so pauses are left out).
        const QString hi = "loadStream(" + QString::fromUtf8(station::urlHi) + ")";
        QTRY_COMPARE(rig.audio.calls.count(hi), 2);
        quietFor(150ms); // negative check: no more audio calls
        QStringList calls = rig.audio.calls;
        calls.removeAll(QStringLiteral("pause"));
        QCOMPARE(calls, (QStringList{hi, "play", hi}));
        QCOMPARE(rig.audio.calls.indexOf("pause", rig.audio.calls.indexOf("play")), -1);
        QCOMPARE(rig.bloc->state().playInfo(), PlayInfo(QStringLiteral("Song B"), true, true));
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPause);
    }

    // Play pressed on the offline face before any stream was loaded: once the server is back,
    // the start-up plays the high-quality stream instead of failing on the missing address.
    void playPressedOfflineBeforeAnyStreamPlaysOnRecovery() {
        LogRecorder log;
        HomeRig rig({60s, 50ms});
        const quint16 port = rig.server.port();
        rig.server.stop();
        rig.startUp();
        QVERIFY(rig.bloc->state().isOffline());
        rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        QVERIFY(!rig.audio.loaded);

        QVERIFY(rig.server.listen(port));
        QTRY_VERIFY(!rig.bloc->state().isOffline());
        const QString hi = "loadStream(" + QString::fromUtf8(station::urlHi) + ")";
        QTRY_VERIFY(rig.audio.calls.count(hi) == 2);
        QCOMPARE(rig.audio.calls.mid(rig.audio.calls.indexOf(hi)), (QStringList{hi, "play", hi}));
        QVERIFY(rig.bloc->state().playInfo().isPlaying());
        QVERIFY(log.lines(LogLevel::Error).isEmpty());
    }

    void failingAudioPauseEndsTheRun() {
        LogRecorder log;
        HomeRig rig({60s, 50ms});
        rig.audio.failing << QStringLiteral("pause");
        rig.bloc->add(HomeEvents::Init{});
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        quietFor(200ms); // negative check: nothing is published or requested
        QVERIFY(rig.states.isEmpty());
        QCOMPARE(rig.requestsFor("/app-config.php"), 0);
    }

    void noDaysSelectsIndexMinusOne() {
        HomeRig rig;
        rig.server.setAnswer("/app-config.php", HttpAnswer::json(station::config("[]")));
        rig.startUp();
        QTRY_COMPARE(rig.states.size(), 4);
        quietFor(150ms); // negative check: nothing more is published
        QCOMPARE(describeChanges(rig.states),
                 (QStringList{"config:hi", "play:Song A/paused/hi", "inited:true",
                              "loading:true day:-1/entries:none"}));
        QVERIFY(rig.bloc->state().isLoadingTimeline());
        QCOMPARE(rig.bloc->state().timelineInfo().selectedDayIndex(), -1);
    }

    void titlePollPublishesOnlyNewTitles() {
        HomeRig rig({40ms, 60s});
        QVERIFY(rig.startUpAndSettle());
        // The title stays: readings go on and publish nothing.
        const int readings = rig.requestsFor("/meta.json");
        QTRY_VERIFY(rig.requestsFor("/meta.json") >= readings + 3);
        QCOMPARE(rig.states.size(), 5);

        rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        QTRY_COMPARE(rig.states.size(), 6);
        quietFor(150ms); // negative check: nothing more is published
        QCOMPARE(rig.states.size(), 6);
        QCOMPARE(rig.states.at(5),
                 rig.states.at(4).copyWith(
                     {.playInfo = PlayInfo(QStringLiteral("Song B"), false, true)}));
    }

    void titlePollKeepsPlayingAndQuality() {
        HomeRig rig({40ms, 60s});
        QVERIFY(rig.startUpAndSettle());
        rig.bloc->add(HomeEvents::TogglePlay{});
        rig.bloc->add(HomeEvents::ToggleQuality{false});
        QTRY_VERIFY(rig.bloc->state().playInfo() == PlayInfo("Song A", true, false));
        rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        QTRY_COMPARE(rig.bloc->state().playInfo(), PlayInfo("Song B", true, false));
    }

    void failingTitleReadingStartsUpAgainOnlyWhileOnline() {
        // A long retry delay: every start-up seen within it was sent by the title poll.
        HomeRig rig({30ms, 3s});
        QVERIFY(rig.startUpAndSettle());
        const int pauses = rig.audio.calls.count(QStringLiteral("pause"));

        LogRecorder log;
        rig.server.setAnswer("/meta.json", HttpAnswer::error(404));
        // The poll's failure sends init, which pauses the audio first and then goes offline
        // (its own title reading fails too).
        QTRY_VERIFY(rig.bloc->state().isOffline());
        QVERIFY(rig.audio.calls.count(QStringLiteral("pause")) > pauses);
        // The poll's failing reading says why.
        const QStringList reasons = log.lines(LogLevel::Info).filter(QStringLiteral("Title not"));
        QVERIFY(!reasons.isEmpty());
        QVERIFY2(reasons.first().startsWith(QStringLiteral("Title not read: TransportError: ")) &&
                     reasons.first().contains(QStringLiteral("/meta.json")),
                 qPrintable(reasons.first()));
        QTRY_COMPARE(rig.bloc->state().config(), std::optional<AppConfig>(HomeBloc::emptyConfig()));
        quietFor(100ms); // start-ups that failing readings sent before that have run

        // Offline, the poll keeps failing (the empty configuration has no title file to read)
        // and sends nothing: no start-up before the retry delay is over.
        // Nor does it request anything: the empty configuration names no title file.
        const int configRequests = rig.requestsFor("/app-config.php");
        const int statesNow = static_cast<int>(rig.states.size());
        const qsizetype requests = rig.server.requests().size();
        quietFor(600ms); // negative check: nothing within the retry delay
        QCOMPARE(rig.requestsFor("/app-config.php"), configRequests);
        QCOMPARE(rig.states.size(), statesNow);
        QCOMPARE(rig.server.requests().size(), requests);
    }

    // `init` added while a run is under way, or while its retry waits, joins that run: one
    // start-up at a time, one retry pending.
    void startUpsAddedMeanwhileJoinTheRunUnderWay() {
        HomeRig rig({60s, 600ms});
        HttpAnswer slowConfig = HttpAnswer::json(station::config());
        slowConfig.delayMs = 200;
        rig.server.setAnswer("/app-config.php", slowConfig);
        for (int i = 0; i < 3; ++i)
            rig.bloc->add(HomeEvents::Init{});
        QTRY_VERIFY(rig.bloc->state().isInited());
        QVERIFY(rig.settledAfterStartUp());
        quietFor(300ms); // negative check: the start-ups sent meanwhile request nothing more
        QCOMPARE(rig.requestsFor("/app-config.php"), 1);
        QCOMPARE(rig.requestsFor("/days/day2.txt"), 1);
        QCOMPARE(rig.audio.calls.count(QStringLiteral("pause")), 2); // one run: step 1 and 5

        // Offline, with a retry pending: more `init` events wait for it.
        rig.server.setAnswer("/app-config.php", HttpAnswer::error(503));
        rig.bloc->add(HomeEvents::Init{});
        QTRY_VERIFY(rig.bloc->state().isOffline());
        const int failed = rig.requestsFor("/app-config.php");
        for (int i = 0; i < 3; ++i)
            rig.bloc->add(HomeEvents::Init{});
        quietFor(300ms); // negative check: the start-ups sent meanwhile request nothing
        QCOMPARE(rig.requestsFor("/app-config.php"), failed);
        // One retry every period, not one for every event.
        QTRY_COMPARE(rig.requestsFor("/app-config.php"), failed + 1);
        quietFor(200ms); // negative check: one retry, not one for every event
        QCOMPARE(rig.requestsFor("/app-config.php"), failed + 1);
    }

    // A server that accepts connections and never answers, for what stands for two minutes:
    // every period a tenth of the real one, the transfer time-out too (the requests really time
    // out). While it hangs: one start-up run at a time with one retry loop, the title read once
    // at a time and not at all while offline, the audio paused by each run and never started.
    // When it answers again: one run brings everything back once.
    void hangingServer() {
        const std::chrono::milliseconds transfer = 3s;
        const auto retry = 300ms;
        HomeRig rig({400ms, retry}, std::nullopt, transfer);
        QVERIFY(rig.startUpAndSettle());
        rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        quietFor(150ms); // negative check: nothing the press does comes after the clear
        rig.audio.calls.clear();

        QElapsedTimer clock;
        clock.start();
        QList<QPair<qint64, QByteArray>> arrivals;
        qint64 offlineAt = -1;
        // Both watchers end with this test function, before the rig goes.
        QObject watching;
        QObject::connect(&rig.server, &HttpTestServer::requestReceived, &watching,
                         [&](const HttpRequestRecord& r) {
                             arrivals.append({clock.elapsed(), r.target});
                         });
        const int subscription = rig.bloc->subscribe([&](const HomeState& s) {
            if (s.isOffline() && offlineAt < 0)
                offlineAt = clock.elapsed();
        });
        const auto unsubscribe =
            qScopeGuard([&rig, subscription] { rig.bloc->unsubscribe(subscription); });
        for (const QByteArray target : {"/app-config.php", "/meta.json", "/days/day2.txt"})
            rig.server.setAnswer(target, HttpAnswer::hang());
        rig.server.setFallback(HttpAnswer::hang());
        QTest::qWait(12000); // the time observed: what the runs do within it is judged below

        QVERIFY(rig.bloc->state().isOffline());
        QList<qint64> configAt, titleAt;
        for (const auto& [at, target] : arrivals) {
            if (target == "/app-config.php")
                configAt << at;
            else if (target == "/meta.json")
                titleAt << at;
            else
                QFAIL(target.constData());
        }
        const auto describe = [&] {
            QStringList out;
            for (const auto& [at, target] : arrivals)
                out << QStringLiteral("%1 ms %2").arg(at).arg(QString::fromUtf8(target));
            return out.join(QStringLiteral(", "));
        };
        // A run's configuration request hangs for the whole time-out before the next run can
        // ask: about one every time-out and retry delay, and never two within a time-out (less
        // the time-out's own leeway).
        const qint64 apart = transfer.count() * 9 / 10;
        QVERIFY2(configAt.size() >= 2 && configAt.size() <= 4, qPrintable(describe()));
        for (qsizetype i = 1; i < configAt.size(); ++i)
            QVERIFY2(configAt[i] - configAt[i - 1] >= apart, qPrintable(describe()));
        // The title: one reading at a time, none once offline.
        QVERIFY2(!titleAt.isEmpty() && titleAt.size() <= 3, qPrintable(describe()));
        for (qsizetype i = 1; i < titleAt.size(); ++i)
            QVERIFY2(titleAt[i] - titleAt[i - 1] >= apart, qPrintable(describe()));
        QVERIFY(offlineAt > 0);
        QVERIFY2(titleAt.constLast() < offlineAt, qPrintable(describe()));
        // Each run paused the audio once (the last one may have paused just before its request);
        // nothing started or loaded it.
        QVERIFY2(rig.audio.calls.count(QStringLiteral("pause")) == rig.audio.calls.size(),
                 qPrintable(rig.audio.calls.join(' ')));
        QVERIFY(rig.audio.calls.size() >= configAt.size() &&
                rig.audio.calls.size() <= configAt.size() + 1);

        // The server answers again: one run reloads the stream that played and starts it, and
        // fetches the day once.
        rig.audio.calls.clear();
        const int days = rig.requestsFor("/days/day2.txt");
        rig.server.setAnswer("/app-config.php", HttpAnswer::json(station::config()));
        rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        rig.server.setAnswer("/days/day2.txt", HttpAnswer::text(station::day2));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.bloc->state().isOffline(), int(2 * transfer.count()));
        QTRY_VERIFY(rig.bloc->state().timelineInfo().timeline() != nullptr);
        quietFor(1000ms); // negative check: nothing more is called or requested
        const QString hi = "loadStream(" + QString::fromUtf8(station::urlHi) + ")";
        QStringList calls = rig.audio.calls;
        calls.removeAll(QStringLiteral("pause")); // the run under way at the fix paused earlier
        QCOMPARE(calls, (QStringList{hi, "play", hi}));
        QCOMPARE(rig.audio.calls.indexOf("pause", rig.audio.calls.indexOf("play")), -1);
        QCOMPARE(rig.requestsFor("/days/day2.txt"), days + 1);
        QCOMPARE(rig.bloc->state().playInfo(), PlayInfo(QStringLiteral("Song B"), true, true));
    }

    // The state machine may go while one of its handlers waits; nothing may touch it after that
    // (the sanitizer run catches a write to freed memory).
    void destroyedWhileAHandlerWaits_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<HttpAnswer>("answer");
        QTest::addColumn<QString>("event");
        HttpAnswer failing = HttpAnswer::error(500);
        failing.delayMs = 150;
        HttpAnswer config = HttpAnswer::json(station::config());
        config.delayMs = 150;
        HttpAnswer title = HttpAnswer::json(R"({"meta": 5})");
        title.delayMs = 150;
        HttpAnswer day = HttpAnswer::text(station::day1);
        day.delayMs = 150;
        QTest::newRow("configuration request that fails")
            << QByteArray("/app-config.php") << failing << "init";
        QTest::newRow("configuration request that succeeds")
            << QByteArray("/app-config.php") << config << "init";
        QTest::newRow("broken title") << QByteArray("/meta.json") << title << "init";
        QTest::newRow("day request") << QByteArray("/days/day1.txt") << day << "day";
        QTest::newRow("audio under a press") << QByteArray() << HttpAnswer() << "press";
    }
    void destroyedWhileAHandlerWaits() {
        QFETCH(QByteArray, target);
        QFETCH(HttpAnswer, answer);
        QFETCH(QString, event);
        HomeRig rig({60s, 50ms});
        if (event != QLatin1String("init")) {
            QVERIFY(rig.startUpAndSettle());
            quietFor(150ms); // negative check: nothing more comes before the snapshot
        }
        if (!target.isEmpty())
            rig.server.setAnswer(target, answer);
        rig.audio.wait = 150ms;
        const int requests = rig.requestsFor(target);
        const qsizetype calls = rig.audio.calls.size();
        if (event == QLatin1String("init"))
            rig.bloc->add(HomeEvents::Init{});
        else if (event == QLatin1String("day"))
            rig.bloc->add(HomeEvents::SelectDay{0, QString()});
        else
            rig.bloc->add(HomeEvents::TogglePlay{});
        if (target.isEmpty())
            QTRY_VERIFY(rig.audio.calls.size() > calls);
        else
            QTRY_COMPARE(rig.requestsFor(target), requests + 1);
        const qsizetype published = rig.states.size();
        rig.bloc.reset();
        quietFor(500ms); // negative check: the answer comes, and nothing follows it
        QCOMPARE(rig.states.size(), published);
    }

    // Who may play or pause, and when: one rule for the view, the tray and the desktop's media
    // controls.
    void whoMayTogglePlay_data() {
        QTest::addColumn<PlaySource>("source");
        QTest::addColumn<PlayRequest>("request");
        QTest::addColumn<QString>("state"); // "before init", "offline", "paused" or "playing"
        QTest::addColumn<bool>("toggles");
        const auto view = PlaySource::View, tray = PlaySource::Tray,
                   controls = PlaySource::MediaControls;
        const auto toggle = PlayRequest::Toggle, play = PlayRequest::Play,
                   pause = PlayRequest::Pause;
        QTest::newRow("view, offline") << view << toggle << "offline" << true;
        QTest::newRow("view, before init") << view << toggle << "before init" << true;
        QTest::newRow("view, pause while paused") << view << pause << "paused" << false;
        QTest::newRow("view, pause while playing") << view << pause << "playing" << true;
        QTest::newRow("view, play while playing") << view << play << "playing" << false;
        QTest::newRow("tray, offline") << tray << toggle << "offline" << false;
        QTest::newRow("tray, before init") << tray << toggle << "before init" << true;
        QTest::newRow("tray, playing") << tray << toggle << "playing" << true;
        QTest::newRow("controls, offline") << controls << toggle << "offline" << false;
        QTest::newRow("controls, before init") << controls << toggle << "before init" << false;
        QTest::newRow("controls, paused") << controls << toggle << "paused" << true;
        QTest::newRow("controls, play while paused") << controls << play << "paused" << true;
        QTest::newRow("controls, play while playing") << controls << play << "playing" << false;
        QTest::newRow("controls, pause while playing") << controls << pause << "playing" << true;
        QTest::newRow("controls, pause while paused") << controls << pause << "paused" << false;
    }
    void whoMayTogglePlay() {
        QFETCH(PlaySource, source);
        QFETCH(PlayRequest, request);
        QFETCH(QString, state);
        QFETCH(bool, toggles);
        const HomeState shown =
            HomeState().copyWith({.playInfo = PlayInfo(QString(), state == u"playing", true),
                                  .isInited = state != u"before init",
                                  .isOffline = state == u"offline"});
        QCOMPARE(HomeBloc::mayTogglePlay(shown, source, request), toggles);
    }

    void trayTogglePlay() {
        HomeRig rig;
        QVERIFY(rig.startUpAndSettle());
        rig.audio.calls.clear();

        rig.click(CustomTrayListener::TogglePlay);
        QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        QCOMPARE(rig.audio.calls, QStringList{"play"});
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPause);

        rig.click(CustomTrayListener::TogglePlay);
        QTRY_VERIFY(!rig.bloc->state().playInfo().isPlaying());
        QCOMPARE(rig.audio.calls, (QStringList{"play", "pause"}));
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPlay);
        QVERIFY(rig.tray.installedMenu.at(CustomTrayListener::TogglePlay).label == kPlay);
    }

    void trayTogglePlayIsIgnoredOffline() {
        HomeRig rig({60s, 60s});
        rig.server.stop();
        rig.startUp();
        QVERIFY(rig.bloc->state().isOffline());
        const int published = static_cast<int>(rig.states.size());
        rig.click(CustomTrayListener::TogglePlay);
        quietFor(150ms); // negative check: nothing plays, nothing is published
        QVERIFY(!rig.audio.calls.contains(QStringLiteral("play")));
        QCOMPARE(rig.states.size(), published);
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPlay);
    }

    void failingPlayChangesNothing() {
        LogRecorder log;
        HomeRig rig;
        QVERIFY(rig.startUpAndSettle());
        rig.audio.failing << QStringLiteral("play");
        rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        quietFor(150ms); // negative check: nothing more is published
        QCOMPARE(rig.states.size(), 5);
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), kPlay);
    }

    // Presses that come while the earlier ones still wait for the audio act on what was asked
    // last, whoever sends them: each one undoes the one before it, and the state, the audio and
    // the tray label end where the last press put them.
    void quickPressesActOnTheLastRequest_data() {
        QTest::addColumn<QStringList>("senders");
        QTest::addColumn<QStringList>("audio");
        QTest::newRow("two") << QStringList{"view", "view"} << QStringList{"play", "pause"};
        QTest::newRow("three, the tray between")
            << QStringList{"view", "tray", "view"} << QStringList{"play", "pause", "play"};
    }
    void quickPressesActOnTheLastRequest() {
        QFETCH(QStringList, senders);
        QFETCH(QStringList, audio);
        HomeRig rig;
        QVERIFY(rig.startUpAndSettle());
        quietFor(150ms); // negative check: nothing more comes before the clear
        rig.audio.calls.clear();
        rig.audio.wait = 100ms; // the next press comes while the audio still works on this one
        LogRecorder log;
        for (const QString& sender : senders) {
            if (sender == QLatin1String("tray"))
                rig.tray.clickKey(QStringLiteral("toggle_play"));
            else
                rig.bloc->add(HomeEvents::TogglePlay{});
            QTest::qWait(20); // the next press while the audio still works on this one
        }
        QTRY_COMPARE(rig.audio.calls, audio);
        quietFor(300ms); // negative check: no more audio calls
        QCOMPARE(rig.audio.calls, audio);
        // Every press, from the view or the tray, prints its "1" for the log's readers.
        QCOMPARE(log.count(LogLevel::Info, "1"), senders.size());
        const bool playing = audio.constLast() == QLatin1String("play");
        QCOMPARE(rig.bloc->state().playInfo().isPlaying(), playing);
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay), playing ? kPause : kPlay);
        // Each press was shown in turn.
        QStringList shown;
        for (const HomeState& state : rig.states.mid(5))
            shown << (state.playInfo().isPlaying() ? "play" : "pause");
        QCOMPARE(shown, audio);
    }

    // The same over the real audio repository, its player holding every load until the test
    // lets it go, so that the second press or switch comes while the first one still loads.
    // What the player does, the state and the tray agree at the end: two quality switches while
    // playing end on the first quality, playing; two play presses after a long pause end paused.
    void quickPressesOverTheRealAudioRepository_data() {
        QTest::addColumn<bool>("qualitySwitches");
        QTest::newRow("two quality switches while playing") << true;
        QTest::newRow("two play presses after a long pause") << false;
    }
    void quickPressesOverTheRealAudioRepository() {
        QFETCH(bool, qualitySwitches);
        const auto marker = 200ms;
        HomeRig rig({60s, 60s}, AudioRepositoryTimings{marker, 20ms});
        QVERIFY(rig.startUpAndSettle());
        const QString setHi = "setUrl " + QString::fromUtf8(station::urlHi);
        QTRY_COMPARE(rig.player->count(setHi), 1);
        quietFor(150ms); // negative check: nothing more is loaded
        rig.bloc->add(HomeEvents::TogglePlay{});
        QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        QTRY_VERIFY(rig.player->playing());
        if (!qualitySwitches) {
            rig.bloc->add(HomeEvents::TogglePlay{});
            QTRY_VERIFY(!rig.bloc->state().playInfo().isPlaying());
            QTest::qWait(int(2 * marker.count())); // a pause past the marker: the next play reloads
        }
        quietFor(150ms); // negative check: nothing more is loaded before the count
        const int loads = rig.player->countStartingWith("setUrl");

        rig.player->holdLoads = true;
        if (qualitySwitches) {
            rig.bloc->add(HomeEvents::ToggleQuality{false});
            rig.bloc->add(HomeEvents::ToggleQuality{true});
        } else {
            rig.bloc->add(HomeEvents::TogglePlay{});
            rig.bloc->add(HomeEvents::TogglePlay{});
        }
        QTRY_VERIFY(rig.player->countStartingWith("setUrl") > loads);
        quietFor(150ms); // whatever else would start meanwhile has started (held)
        rig.player->holdLoads = false;
        rig.player->releaseLoads();
        // The player, the state and the tray come to rest where the last request put them...
        QTRY_VERIFY_WITH_TIMEOUT(
            rig.player->playing() == qualitySwitches &&
                rig.bloc->state().playInfo().isPlaying() == qualitySwitches &&
                rig.listener->label(CustomTrayListener::TogglePlay) ==
                    (qualitySwitches ? kPause : kPlay) &&
                rig.player->calls.filter(QStringLiteral("setUrl")).constLast() == setHi,
            HomeRig::kSettleWithinMs);
        quietFor(300ms); // ...and stay there: negative check

        QCOMPARE(rig.player->playing(), qualitySwitches);
        QCOMPARE(rig.bloc->state().playInfo().isPlaying(), qualitySwitches);
        QCOMPARE(rig.listener->label(CustomTrayListener::TogglePlay),
                 qualitySwitches ? kPause : kPlay);
        QVERIFY(rig.bloc->state().playInfo().isBestQuality());
        QCOMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kLowQuality);
        QCOMPARE(rig.windowsAudio->url(), QString::fromUtf8(station::urlHi));
        QCOMPARE(rig.player->calls.filter(QStringLiteral("setUrl")).constLast(), setHi);
    }

    void toggleQuality_data() {
        QTest::addColumn<bool>("offline");
        QTest::newRow("online") << false;
        QTest::newRow("offline") << true;
    }
    void toggleQuality() {
        QFETCH(bool, offline);
        HomeRig rig({60s, 60s});
        if (offline)
            rig.server.stop();
        rig.startUp();
        quietFor(150ms); // negative check: nothing more comes before the clear
        rig.audio.calls.clear();
        const QString low = offline ? QString() : QString::fromUtf8(station::urlLow);
        const QString hi = offline ? QString() : QString::fromUtf8(station::urlHi);

        // From the tray: the opposite of the quality shown.
        rig.click(CustomTrayListener::ToggleQuality);
        QTRY_VERIFY(!rig.bloc->state().playInfo().isBestQuality());
        QCOMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kHighQuality);
        QTRY_COMPARE(rig.audio.calls, QStringList{"loadStream(" + low + ")"});
        QVERIFY(rig.tray.installedMenu.at(CustomTrayListener::ToggleQuality).label == kHighQuality);

        rig.click(CustomTrayListener::ToggleQuality);
        QTRY_VERIFY(rig.bloc->state().playInfo().isBestQuality());
        QCOMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kLowQuality);
        QTRY_COMPARE(rig.audio.calls,
                     (QStringList{"loadStream(" + low + ")", "loadStream(" + hi + ")"}));
    }

    void toggleQualityWithoutConfigurationChangesNothing() {
        LogRecorder log;
        HomeRig rig;
        rig.bloc->add(HomeEvents::ToggleQuality{false});
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        quietFor(150ms); // negative check: nothing is published or called
        QVERIFY(rig.states.isEmpty());
        QCOMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kLowQuality);
        QVERIFY(rig.audio.calls.isEmpty());
    }

    // `notLoaded`: how the info line that gives a failure's reason begins; empty: no such line.
    void selectDay_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<HttpAnswer>("dayFile");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("notLoaded");
        QTest::newRow("first day")
            << 0 << HttpAnswer::text(station::day1)
            << QStringList{"loading:true day:0/entries:none", "loading:false day:0/entries:1"}
            << QString();
        QTest::newRow("beyond the list")
            << 2 << HttpAnswer::text(station::day1)
            << QStringList{"loading:true day:2/entries:none"} << QString();
        QTest::newRow("negative") << -1 << HttpAnswer::text(station::day1)
                                  << QStringList{"loading:true day:-1/entries:none"} << QString();
        QTest::newRow("day file missing")
            << 0 << HttpAnswer::error(404) << QStringList{"loading:true day:0/entries:none"}
            << "Schedule of day 0 not loaded: TransportError: ";
        QTest::newRow("broken day file") << 0 << HttpAnswer::text("{\"meta\": \"x\"}\n")
                                         << QStringList{"loading:true day:0/entries:none"}
                                         << "Schedule of day 0 not loaded: FormatError: ";
        QTest::newRow("empty day file")
            << 0 << HttpAnswer::text("")
            << QStringList{"loading:true day:0/entries:none", "loading:false day:0/entries:0"}
            << QString();
    }
    void selectDay() {
        QFETCH(int, index);
        QFETCH(HttpAnswer, dayFile);
        QFETCH(QStringList, changes);
        QFETCH(QString, notLoaded);
        LogRecorder log;
        HomeRig rig;
        QVERIFY(rig.startUpAndSettle());
        rig.server.setAnswer("/days/day1.txt", dayFile);
        rig.bloc->add(HomeEvents::SelectDay{index, QString()});
        QTRY_COMPARE(rig.states.size(), 5 + changes.size());
        quietFor(150ms); // negative check: nothing more is published
        QCOMPARE(describeChanges(rig.states.mid(5), rig.states.at(4)), changes);
        // A failure after the loading state is no error: its reason is one info line.
        QVERIFY(log.lines(LogLevel::Error).isEmpty());
        const QStringList reasons =
            log.lines(LogLevel::Info).filter(QStringLiteral("Schedule of day "));
        if (notLoaded.isEmpty()) {
            QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join(u'\n')));
        } else {
            QCOMPARE(reasons.size(), 1);
            QVERIFY2(reasons.first().startsWith(notLoaded), qPrintable(reasons.first()));
        }
    }

    void slowDayDoesNotOverwriteALaterSelection() {
        HomeRig rig;
        QVERIFY(rig.startUpAndSettle());
        HttpAnswer slow = HttpAnswer::text(station::day1);
        slow.delayMs = 300;
        rig.server.setAnswer("/days/day1.txt", slow);
        rig.bloc->add(HomeEvents::SelectDay{0, QString()});
        rig.bloc->add(HomeEvents::SelectDay{1, QString()});
        QTRY_COMPARE(rig.requestsFor("/days/day1.txt"), 1);
        QTRY_VERIFY(rig.bloc->state().timelineInfo().selectedDayIndex() == 1 &&
                    !rig.bloc->state().isLoadingTimeline());
        quietFor(500ms); // negative check: the slow answer (300 ms) comes and changes nothing
        const TimelineInfo& shown = rig.bloc->state().timelineInfo();
        QCOMPARE(shown.selectedDayIndex(), 1);
        QCOMPARE(shown.timeline()->size(), 2);
        QVERIFY(!rig.bloc->state().isLoadingTimeline());
        for (const HomeState& s : rig.states)
            QVERIFY(!(s.timelineInfo().selectedDayIndex() == 1 && s.timelineInfo().timeline() &&
                      s.timelineInfo().timeline()->size() == 1));
    }

    void repeatedStartUpShowsTheHighQualityStream_data() {
        QTest::addColumn<bool>("playing");
        QTest::newRow("paused") << false;
        QTest::newRow("playing") << true;
    }
    void repeatedStartUpShowsTheHighQualityStream() {
        QFETCH(bool, playing);
        HomeRig rig;
        QVERIFY(rig.startUpAndSettle());
        if (playing) {
            rig.bloc->add(HomeEvents::TogglePlay{});
            QTRY_VERIFY(rig.bloc->state().playInfo().isPlaying());
        }
        rig.bloc->add(HomeEvents::ToggleQuality{false});
        QTRY_VERIFY(!rig.bloc->state().playInfo().isBestQuality());
        QCOMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kHighQuality);
        QTRY_VERIFY(rig.audio.calls.constLast().startsWith(QStringLiteral("loadStream")));

        rig.audio.calls.clear();
        const qsizetype before = rig.states.size();
        rig.bloc->add(HomeEvents::Init{});
        QTRY_COMPARE(rig.listener->label(CustomTrayListener::ToggleQuality), kLowQuality);
        quietFor(150ms); // negative check: nothing more is published or called
        QCOMPARE(rig.states.at(before).config()->urlHi(), QString::fromUtf8(station::urlHi));
        QVERIFY(rig.states.at(before).config() != rig.states.at(before - 1).config());
        const QString hi = QString::fromUtf8(station::urlHi);
        QCOMPARE(rig.audio.calls.constLast(), "loadStream(" + hi + ")");
        QVERIFY(rig.bloc->state().playInfo().isBestQuality());
        QCOMPARE(rig.bloc->state().playInfo().isPlaying(), playing);
        if (playing) // the stream that played is reloaded and played on
            QCOMPARE(rig.audio.calls.mid(0, 3),
                     (QStringList{"pause", "loadStream(" + QString::fromUtf8(station::urlLow) + ")",
                                  "play"}));
    }

    void twoStartUpsLeaveOneTitlePoll() {
        const auto period = 50ms;
        HomeRig rig({period, 60s});
        QVERIFY(rig.startUpAndSettle());
        rig.bloc->add(HomeEvents::Init{});
        // The second run publishes its own configuration (a new instance, so a new state).
        QTRY_VERIFY(rig.states.size() >= 6 &&
                    rig.states.at(5).config() != rig.states.at(4).config());
        quietFor(100ms); // the second run's own readings have begun before the count

        const int before = rig.requestsFor("/meta.json");
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(1000); // the time the readings are counted over
        const int readings = rig.requestsFor("/meta.json") - before;
        const qint64 elapsed = clock.elapsed();
        // One poll reads at most once a period; two would read about twice as often.
        QVERIFY2(readings <= elapsed / period.count() + 2,
                 qPrintable(QStringLiteral("%1 readings in %2 ms").arg(readings).arg(elapsed)));
        QVERIFY(readings >= 3);
    }

    void closeStopsEverything() {
        HomeRig rig({30ms, 30ms});
        QVERIFY(rig.startUpAndSettle());
        rig.bloc->close();
        quietFor(50ms); // a reading that started before the close reaches the server
        const int readings = rig.requestsFor("/meta.json");
        rig.server.setAnswer("/meta.json", HttpAnswer::json(station::title("Song B")));
        rig.bloc->add(HomeEvents::TogglePlay{});
        rig.click(CustomTrayListener::ToggleQuality);
        quietFor(300ms); // negative check: nothing is requested, published or played
        QCOMPARE(rig.requestsFor("/meta.json"), readings);
        QCOMPARE(rig.states.size(), 5);
        QCOMPARE(rig.audio.calls.count(QStringLiteral("play")), 1); // the start-up's own
    }

    void hideInTrayKeyRunsTheToggle() {
        HomeRig rig;
        rig.click(CustomTrayListener::HideInTray);
        QTRY_VERIFY(rig.window.preventClose);
        QTRY_COMPARE(rig.preferences.values.value(QStringLiteral("hide_in_tray")), true);
        QCOMPARE(rig.listener->label(CustomTrayListener::HideInTray),
                 QStringLiteral("Не згортати в трей"));
        QVERIFY(rig.states.isEmpty());
    }
};

QTEST_MAIN(TestHomeBloc)
#include "test_home_bloc.moc"
