// The real media player (QMediaPlayer through QtAudioStreamPlayer) on a loopback stream that the
// backend can't play: a page that is not audio, and a missing one. Needs no sound, so it also
// runs where the backend plays nothing at all (under Wine). The backend names itself in the log,
// its error leaves the player idle, and while the listener wants sound the stall guard connects
// again once per stall limit, never in a tight loop.
#include "audio/qt_audio_stream_player.h"
#include "common/first_page_latch.h"
#include "support/http_test_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
constexpr auto kStallLimit = 1s;
constexpr int kPlayingMs = 4500;

#if defined(Q_OS_WIN)
const QString kBackend = QStringLiteral("windows");
#else
const QString kBackend = QStringLiteral("gstreamer");
#endif
} // namespace

class TestMediaError : public QObject {
    Q_OBJECT
    HttpTestServer server_;

private slots:
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion();
        FirstPageLatch::instance()->open();
        server_.setAnswer("/not-audio",
                          HttpAnswer::text("<html>no stream here</html>", "text/html"));
        QVERIFY(server_.listen());
    }

    void aStreamTheBackendCannotPlay_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("not audio") << QByteArray("/not-audio");
        QTest::newRow("missing") << QByteArray("/missing.mp3");
    }

    void aStreamTheBackendCannotPlay() {
        QFETCH(QByteArray, path);
        LogRecorder log;
        QtAudioStreamPlayer player(5s, kStallLimit);
        const QString url = server_.baseUrl() + QString::fromLatin1(path);

        const auto load = runTask(player.setUrl(url), 10000);
        // The load fails, or settles and the backend's error follows (one that buffers before it
        // knows what it got): either way the player ends idle.
        QVERIFY(load.done);
        QCOMPARE(log.count(LogLevel::Info, QStringLiteral("Media backend: %1").arg(kBackend)), 1);
        QTRY_VERIFY(player.processingState() == AudioStreamPlayer::ProcessingState::idle);

        // The listener presses play and waits: the guard tries again, once per stall limit.
        server_.clearRequests();
        QVERIFY(runTask(player.play()).succeeded());
        QTest::qWait(kPlayingMs); // the time the reconnections are counted over
        const int reconnects = int(
            std::count_if(log.messages().cbegin(), log.messages().cend(), [](const LogMessage& m) {
                return m.message.startsWith(QStringLiteral("No sound for "));
            }));
        const int most = kPlayingMs / int(std::chrono::milliseconds(kStallLimit).count()) + 1;
        QVERIFY2(reconnects >= 1 && reconnects <= most, qPrintable(QString::number(reconnects)));
        QVERIFY2(server_.requests().size() <= 2 * (most + 1),
                 qPrintable(QString::number(server_.requests().size())));
        QVERIFY2(log.messages().size() < 50, qPrintable(log.lines().join(u'\n')));
        QVERIFY(player.playing());

        // A pause stops the guard.
        QVERIFY(runTask(player.pause()).succeeded());
        const int lines = int(log.messages().size());
        QTest::qWait(2500); // negative check: nothing more is logged
        QCOMPARE(int(log.messages().size()), lines);
    }
};

QTEST_MAIN(TestMediaError)
#include "test_media_error.moc"
