/*
 * Turns the output of a recording process into answers about time. A second process feeds zeros to
 * the sink, while the recorded bytes become samples and each batch is stamped with the clock's
 * time when it is read. Queries first drain what has been delivered, then use the stamps to find
 * the samples of a span. Times are therefore only as fine as the batches, and the event loop has
 * to turn for batches to be stamped soon after they arrive.
 */
#include "support/sink_recorder.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdlib>

SinkRecorder::SinkRecorder(const QElapsedTimer& clock)
    : clock_(clock) {
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_,
                     [this] { samples(); });
}

SinkRecorder::~SinkRecorder() {
    // Neither program ends by itself while its stream goes on, so both are killed; the waits let
    // them exit before the QProcess members are destroyed.
    process_.kill();
    process_.waitForFinished(2000);
    keeper_.kill();
    keeper_.waitForFinished(2000);
}

bool SinkRecorder::start(const QString& source) {
    keeper_.setStandardInputFile(QStringLiteral("/dev/zero"));
    // No device is named, so PulseAudio picks the sink; it has to be the one whose monitor
    // `source` names.
    keeper_.start(QStringLiteral("pacat"),
                  {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                   QStringLiteral("--latency-msec=20"), QStringLiteral("--client-name=silence")});
    if (!keeper_.waitForStarted(5000))
        return false;
    process_.start(QStringLiteral("parec"),
                   {QStringLiteral("-d"), source, QStringLiteral("--raw"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                    QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    return process_.waitForStarted(5000);
}

const std::vector<int16_t>& SinkRecorder::samples() {
    // A read can end in the middle of a 16-bit sample, so the odd byte is kept and put before the
    // next read. With 5 bytes, `whole` is 4: two samples are appended and one byte stays in
    // partial_. Dropping it would shift every later sample by a byte.
    const QByteArray bytes = partial_ + process_.readAllStandardOutput();
    const qsizetype whole = bytes.size() / 2 * 2;
    const auto* data = reinterpret_cast<const int16_t*>(bytes.constData());
    samples_.insert(samples_.end(), data, data + whole / 2);
    partial_ = bytes.mid(whole);
    // A drain that brought no whole sample leaves no stamp, so the counts in chunks_ strictly grow
    // and lastArrival() moves only with new audio.
    if (whole > 0)
        chunks_.emplace_back(qint64(samples_.size()), clock_.elapsed());
    return samples_;
}

// Each chunk holds a running total, so its samples begin at the total of the chunk before. With
// chunks (100, 10), (250, 20) and (400, 30), the span 10 to 30 gives {100, 400}: fromMs is
// excluded, toMs included. A span without chunks gives the empty range {0, 0}.
std::pair<qint64, qint64> SinkRecorder::range(qint64 fromMs, qint64 toMs) {
    samples();
    qint64 begin = -1;
    qint64 end = 0;
    qint64 previousEnd = 0;
    for (const auto& [count, arrival] : chunks_) {
        if (arrival > fromMs && arrival <= toMs) {
            if (begin < 0)
                begin = previousEnd;
            end = count;
        }
        previousEnd = count;
    }
    return begin < 0 ? std::pair<qint64, qint64>{0, 0} : std::pair<qint64, qint64>{begin, end};
}

std::optional<qint64> SinkRecorder::firstSoundAfter(qint64 afterMs) {
    samples();
    qint64 previousEnd = 0;
    for (const auto& [count, arrival] : chunks_) {
        if (arrival > afterMs)
            for (qint64 i = previousEnd; i < count; ++i)
                if (std::abs(int(samples_[size_t(i)])) > kSilence)
                    return arrival;
        previousEnd = count;
    }
    return std::nullopt;
}

int SinkRecorder::peakBetween(qint64 fromMs, qint64 toMs) {
    const auto [begin, end] = range(fromMs, toMs);
    int peak = 0;
    for (qint64 i = begin; i < end; ++i)
        peak = std::max(peak, std::abs(int(samples_[size_t(i)])));
    return peak;
}

double SinkRecorder::rmsBetween(qint64 fromMs, qint64 toMs) {
    const auto [begin, end] = range(fromMs, toMs);
    // -1 means that nothing was measured, which keeps it apart from 0, the RMS of pure silence.
    if (end <= begin)
        return -1;
    QTemporaryFile file;
    if (!file.open())
        return -1;
    file.write(reinterpret_cast<const char*>(samples_.data() + begin), (end - begin) * 2);
    // sox opens the file by name, so the samples must have left the write buffer before it starts.
    file.flush();
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-r"),
               QStringLiteral("44100"), QStringLiteral("-e"), QStringLiteral("signed-integer"),
               QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
               QStringLiteral("1"), file.fileName(), QStringLiteral("-n"), QStringLiteral("stat")});
    if (!sox.waitForFinished(10000))
        return -1;
    // sox stat writes "RMS     amplitude:     0.123456" to stderr.
    for (const QByteArray& line : sox.readAllStandardError().split('\n'))
        if (line.startsWith("RMS     amplitude:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    return -1;
}

qint64 SinkRecorder::longestSilenceBetween(qint64 fromMs, qint64 toMs) {
    const auto [begin, end] = range(fromMs, toMs);
    qint64 longest = 0;
    qint64 run = 0;
    for (qint64 i = begin; i < end; ++i) {
        run = std::abs(int(samples_[size_t(i)])) > kSilence ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    // The division rounds down: a run of 44100 samples is 1000 ms, one of 44 samples is 0.
    return longest * 1000 / kRate;
}

qint64 SinkRecorder::arrivedMsBetween(qint64 fromMs, qint64 toMs) {
    const auto [begin, end] = range(fromMs, toMs);
    return (end - begin) * 1000 / kRate;
}

qint64 SinkRecorder::lastArrival() {
    samples();
    return chunks_.empty() ? -1 : chunks_.back().second;
}
