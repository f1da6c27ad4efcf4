#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <cstdint>
#include <optional>
#include <vector>

// Keeps the PulseAudio null sink running with a silent stream (an idle null sink's monitor
// delivers nothing, which would hide time) and records its monitor with parec (mono, 16 bit, 44.1
// kHz) and notes when each piece arrived, on the caller's clock. A sample that arrived at time T
// was played at T or earlier, so arrival times are upper bounds for when sound came out.
class SinkRecorder {
public:
    static constexpr int kRate = 44100;
    static constexpr int kSilence = 300; // |sample| at or below: silent (about -40 dBFS)

    explicit SinkRecorder(const QElapsedTimer& clock);
    ~SinkRecorder();

    bool start(const QString& source = QStringLiteral("velmora_null.monitor"));
    qint64 now() const { return clock_.elapsed(); }

    // The arrival time of the first non-silent sample that arrived after `afterMs`.
    std::optional<qint64> firstSoundAfter(qint64 afterMs);
    // Peak |sample| and RMS (measured by sox) of what arrived between two times.
    int peakBetween(qint64 fromMs, qint64 toMs);
    double rmsBetween(qint64 fromMs, qint64 toMs);
    // The longest run of silence, in ms, among what arrived between two times.
    qint64 longestSilenceBetween(qint64 fromMs, qint64 toMs);
    // How much audio, in ms, arrived between two times (less than the time while parec lags).
    qint64 arrivedMsBetween(qint64 fromMs, qint64 toMs);
    // The arrival time of the latest piece; -1 before the first.
    qint64 lastArrival();
    qint64 sampleCount() { return qint64(samples().size()); }

private:
    const std::vector<int16_t>& samples();
    std::pair<qint64, qint64> range(qint64 fromMs, qint64 toMs); // sample indexes

    const QElapsedTimer& clock_;
    QProcess process_;
    QProcess keeper_; // plays silence into the sink
    std::vector<int16_t> samples_;
    std::vector<std::pair<qint64, qint64>> chunks_; // (samples so far, arrival ms)
    QByteArray partial_;
};
