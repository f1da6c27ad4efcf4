/*
 * Brings up a stream server and a recorder of the sink on one shared clock, then judges spans of
 * that clock as sound or silence. start() has to succeed first, because the two judging functions
 * use the recorder it creates. Both turn the event loop while they wait, which lets further audio
 * arrive.
 */
#include "support/real_player_fixture.h"

#include "common/log.h"
#include "support/test_env.h"

#include <QFileInfo>
#include <QTest>

QString RealPlayerFixture::mp3File() {
    return QStringLiteral(VELMORA_STREAM_AUDIO_DIR "/stream.mp3");
}

void RealPlayerFixture::start(const QByteArrayList& mp3Paths, const QByteArrayList& oggPaths) {
    useTestStandardPaths();
    Log::openCaptureRegion();
    clock.start();
    QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"),
             "needs the null sink: run inside scripts/with-desktop");
    const QString mp3 = mp3File();
    const QString ogg = QStringLiteral(VELMORA_STREAM_AUDIO_DIR "/stream.ogg");
    for (const QByteArray& path : mp3Paths)
        QVERIFY(streams.addMountFromFile(path, mp3, "audio/mpeg", 128000.0 / 8));
    for (const QByteArray& path : oggPaths)
        QVERIFY(streams.addMountFromFile(path, ogg, "audio/ogg",
                                         StreamServer::rateOf(QFileInfo(ogg).size(), 10.0), true));
    QVERIFY(streams.listen());
    sink = std::make_unique<SinkRecorder>(clock);
    QVERIFY(sink->start());
    // The recorder takes a moment before the monitor's data flows: until then nothing arrives,
    // and a span without data must not pass for silence.
    QVERIFY2(
        QTest::qWaitFor([this] { return sink->sampleCount() >= SinkRecorder::kRate / 2; }, 10000),
        "the null sink's monitor delivers nothing");
}

bool RealPlayerFixture::silentBetween(qint64 fromMs, qint64 toMs) {
    (void)QTest::qWaitFor([&] { return sink->lastArrival() > toMs; }, 5000);
    // Audio comes in pieces that don't line up with the span, so half of it is enough: 500 ms need
    // at least 250 ms of data. Silent means a peak of exactly 0 here, stricter than the recorder's
    // kSilence.
    return sink->arrivedMsBetween(fromMs, toMs) >= (toMs - fromMs) / 2 &&
           sink->peakBetween(fromMs, toMs) == 0;
}

bool RealPlayerFixture::soundAfter(qint64 afterMs) {
    return QTest::qWaitFor([&] { return sink->firstSoundAfter(afterMs).has_value(); },
                           kHearWithinMs);
}
