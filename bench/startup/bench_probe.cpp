// The baselines of bench/run: what this toolkit costs with nothing of the program in it.
//
//   bench_probe window W H
//       A bare Qt Quick window of W x H (a QML Window, nothing in it); prints
//       "first-frame REALTIME_NS" on stderr at its first frame on screen, then stays open.
//   bench_probe player W H URL
//       The same window plus a bare QMediaPlayer + QAudioOutput playing URL, until killed.
//   bench_probe latency URL
//       A bare QMediaPlayer: sets the source, waits 1 s (as the program has its source set
//       before the press), plays, and prints "latency MS" for the first non-silent sample in the
//       null sink's monitor ("no-sound" after 20 s). Needs scripts/with-desktop.
//   bench_probe watch LOG [N]
//       For the program: waits for the Nth (default 1st) "velmora-bench pressed MONOTONIC_MS" line
//       in LOG (the bench hook's stderr), then prints "latency MS" from that press to the first
//       non-silent sample.
#include "support/sink_recorder.h"

#include <QAudioOutput>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

long long realtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

// The floor of this toolkit: a QML engine and one Window with nothing in it.
void bareWindow(int width, int height) {
    auto* engine = new QQmlApplicationEngine(qApp);
    engine->loadData(
        QByteArray("import QtQuick\nWindow { color: \"white\"; visible: true; width: ") +
        QByteArray::number(width) + "; height: " + QByteArray::number(height) + " }");
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
    if (!window) {
        std::fprintf(stderr, "the bare window did not load\n");
        std::exit(1);
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            static std::atomic<bool> reported{false};
            if (!reported.exchange(true)) {
                std::fprintf(stderr, "first-frame %lld\n", realtimeNs());
                std::fflush(stderr);
            }
        },
        Qt::DirectConnection);
}

QMediaPlayer* barePlayer(const QString& url) {
    auto* player = new QMediaPlayer;
    auto* output = new QAudioOutput(player);
    player->setAudioOutput(output);
    player->setSource(QUrl(url));
    return player;
}

// Polls until the first sound after `fromMs` (on the recorder's clock), then prints the delay.
void reportFirstSound(SinkRecorder* sink, qint64 fromMs) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, qApp, [sink, fromMs, poll] {
        if (const auto heard = sink->firstSoundAfter(fromMs)) {
            std::printf("latency %lld\n", static_cast<long long>(*heard - fromMs));
        } else if (sink->now() - fromMs < 20000) {
            return;
        } else {
            std::printf("no-sound\n");
        }
        std::fflush(stdout);
        poll->stop();
        QCoreApplication::exit(0);
    });
    poll->start();
}

int usage(const char* self) {
    std::fprintf(
        stderr, "usage: %s window W H | player W H URL | latency URL | watch HOOK_LOG [N]\n", self);
    return 64;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<SinkRecorder> sink;

    if ((mode == "window" && args.size() == 4) || (mode == "player" && args.size() == 5)) {
        bareWindow(args[2].toInt(), args[3].toInt());
        if (mode == "player")
            barePlayer(args[4])->play();
    } else if (mode == "latency" && args.size() == 3) {
        sink = std::make_unique<SinkRecorder>(clock);
        if (!sink->start()) {
            std::fprintf(stderr, "parec did not start\n");
            return 1;
        }
        QMediaPlayer* player = barePlayer(args[2]);
        QTimer::singleShot(1000, &app, [player, &sink] {
            const qint64 pressed = sink->now();
            player->play();
            reportFirstSound(sink.get(), pressed);
        });
    } else if (mode == "watch" && (args.size() == 3 || args.size() == 4)) {
        sink = std::make_unique<SinkRecorder>(clock);
        if (!sink->start()) {
            std::fprintf(stderr, "parec did not start\n");
            return 1;
        }
        const QString log = args[2];
        const int nth = args.size() == 4 ? args[3].toInt() : 1;
        if (nth < 1)
            return usage(argv[0]);
        auto* look = new QTimer(&app);
        look->setInterval(5);
        QObject::connect(look, &QTimer::timeout, &app, [log, nth, look, &sink, &clock] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QList<QByteArray> lines = file.readAll().split('\n');
            int seen = 0;
            for (const QByteArray& line : lines)
                if (line.startsWith("velmora-bench pressed ") && ++seen == nth) {
                    look->stop();
                    const qint64 pressedMono = line.mid(22).trimmed().toLongLong();
                    reportFirstSound(sink.get(), pressedMono - clock.msecsSinceReference());
                    return;
                }
        });
        look->start();
    } else {
        return usage(argv[0]);
    }
    return app.exec();
}
