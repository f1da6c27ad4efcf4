#pragma once

#include "stream_server.h"
#include "support/sink_recorder.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <memory>

// What a test case of the real media player shares between its functions: a live stream server
// on loopback with the test audio mounted, and the PulseAudio null sink's monitor recorded on the
// case's clock. Needs scripts/with-desktop (PULSE_SERVER).
//
//     RealPlayerFixture real_;
//     void initTestCase() { real_.start({"/hi.mp3", "/low.mp3"}); }
//     void cleanupTestCase() { real_.stop(); }
class RealPlayerFixture {
public:
    // Generous: the sink, the decoder and the stream's first burst vary on a loaded machine.
    static constexpr int kHearWithinMs = 15000;

    // For initTestCase: private standard paths, the crash capture region open, the clock
    // started; the mp3 test stream (paced at 128 kbit/s) at each of `mp3Paths` and the Ogg Vorbis
    // one (from its start) at each of `oggPaths`; the server listening and the sink recorded.
    // Fails the test when any of it can't be had. Returns once the recorder's data flows.
    void start(const QByteArrayList& mp3Paths, const QByteArrayList& oggPaths = {});
    // The mp3 test stream's file, for a server of a test's own.
    static QString mp3File();
    // For cleanupTestCase: the recorder ends.
    void stop() { sink.reset(); }

    qint64 now() const { return clock.elapsed(); }
    // Whether the sink played nothing between two times. It first waits (up to 5 s) until the
    // recorder has delivered what came after `toMs`, and counts a span the recorder did not
    // deliver as not silent: a recorder that lags is never taken for silence.
    bool silentBetween(qint64 fromMs, qint64 toMs);
    // Silent over the last `ms`.
    bool quietNow(qint64 ms = 500) { return silentBetween(now() - ms, now()); }
    // Whether sound reached the sink after `afterMs`, waiting up to kHearWithinMs for it.
    bool soundAfter(qint64 afterMs);

    StreamServer streams;
    QElapsedTimer clock;
    std::unique_ptr<SinkRecorder> sink;
};
