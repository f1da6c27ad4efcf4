// Playback measurements with the program's own audio repository (not part of the test suite).
//
//   bench_audio_playback latency [TRIALS]
//       Serves the generated MP3 stream in-process and, per trial, loads it with a fresh
//       repository, calls play() and reports the time until the first non-silent sample reaches
//       the null sink's monitor ("velmora_null.monitor"); then pauses, waits 1 s, plays again
//       (within the pause marker) and reports that resume time too. Needs scripts/with-desktop.
//   bench_audio_playback play URL SECONDS
//       Loads and plays URL for SECONDS, then exits: the process whose CPU time and peak memory
//       run.sh compares with other players.
#include "audio/audio_repository_windows.h"
#include "common/await_signal.h"
#include "common/log.h"
#include "common/spawn.h"
#include "stream_server.h"
#include "support/sink_recorder.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
QCoro::Task<void> measureLatency(int trials, QCoreApplication* app) {
    StreamServer server;
    if (!server.addMountFromFile("/hi.mp3", QStringLiteral(VELMORA_STREAM_AUDIO_DIR "/stream.mp3"),
                                 "audio/mpeg", 128000.0 / 8) ||
        !server.listen()) {
        std::fprintf(stderr, "cannot serve the stream audio\n");
        app->exit(1);
        co_return;
    }
    QElapsedTimer clock;
    clock.start();
    SinkRecorder sink(clock);
    if (!sink.start()) {
        std::fprintf(stderr, "parec did not start\n");
        app->exit(1);
        co_return;
    }
    std::vector<qint64> firsts;
    std::vector<qint64> resumes;
    for (int i = 0; i < trials; ++i) {
        auto* repo = new AudioRepositoryWindows; // lives on: the repository is never released
        co_await repo->loadStream(server.url("/hi.mp3"));
        co_await delayFor(std::chrono::milliseconds(1000));
        const qint64 playAt = clock.elapsed();
        co_await repo->play();
        while (!sink.firstSoundAfter(playAt) && clock.elapsed() - playAt < 20000)
            co_await delayFor(std::chrono::milliseconds(5));
        const auto heard = sink.firstSoundAfter(playAt);
        co_await delayFor(std::chrono::milliseconds(1500));
        co_await repo->pause();
        co_await delayFor(std::chrono::milliseconds(1000));
        const qint64 resumeAt = clock.elapsed();
        co_await repo->play();
        while (!sink.firstSoundAfter(resumeAt) && clock.elapsed() - resumeAt < 20000)
            co_await delayFor(std::chrono::milliseconds(5));
        const auto resumed = sink.firstSoundAfter(resumeAt);
        co_await repo->pause();
        co_await delayFor(std::chrono::milliseconds(500));
        if (heard)
            firsts.push_back(*heard - playAt);
        if (resumed)
            resumes.push_back(*resumed - resumeAt);
        std::printf("trial %d: play->sound %lld ms, resume->sound %lld ms\n", i + 1,
                    heard ? static_cast<long long>(*heard - playAt) : -1LL,
                    resumed ? static_cast<long long>(*resumed - resumeAt) : -1LL);
        std::fflush(stdout);
    }
    auto median = [](std::vector<qint64> v) {
        if (v.empty())
            return qint64(-1);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("median play->first sound: %lld ms; resume->first sound: %lld ms (%zu trials)\n",
                static_cast<long long>(median(firsts)), static_cast<long long>(median(resumes)),
                firsts.size());
    app->exit(firsts.size() == size_t(trials) ? 0 : 2);
}

QCoro::Task<void> playFor(QString url, int seconds, QCoreApplication* app) {
    auto* repo = new AudioRepositoryWindows;
    co_await repo->loadStream(url);
    co_await repo->play();
    co_await delayFor(std::chrono::seconds(seconds));
    co_await repo->pause();
    app->exit(0);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == "latency") {
        const int trials = args.size() > 2 ? args[2].toInt() : 5;
        QTimer::singleShot(0, &app, [&] { spawn(measureLatency(trials, &app)); });
    } else if (args.size() >= 4 && args[1] == "play") {
        const QString url = args[2];
        const int seconds = args[3].toInt();
        QTimer::singleShot(0, &app, [&, url, seconds] { spawn(playFor(url, seconds, &app)); });
    } else {
        std::fprintf(stderr, "usage: %s latency [TRIALS] | play URL SECONDS\n", argv[0]);
        return 64;
    }
    return app.exec();
}
