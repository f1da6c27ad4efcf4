// Benchmark builds only (VELMORA_BENCH_HOOKS): lets bench/run see and drive the program from
// outside without touching its code.
//
// Reports on stderr, one line each, with the wall clock in ns (CLOCK_REALTIME, so the script can
// compare with the moment it started the process) or the monotonic clock in ms (the clock of the
// sink recorder):
//   velmora-bench first-frame REALTIME_NS WIDTHxHEIGHT   the window's first frame on screen
//   velmora-bench home-drawn REALTIME_NS                 the first frame rendered while an item of
//                                                        type HomeScreen was visible and not empty
//                                                        and the start-up cover was not
//   velmora-bench play-at X Y                            a "play" line found the play button here
//                                                        (global); the script clicks it
//   velmora-bench pressed MONOTONIC_MS                   that click arrived
//   velmora-bench no-play-button                         a "play" line found nothing to press
// Reads lines on stdin: "play" (where to click: the middle of the visible FishButtonWidget's
// button), "hide" and "show" (the main window, as hiding in the tray and showing again do).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long realtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

void report(const QByteArray& line) {
    std::fprintf(stderr, "velmora-bench %s\n", line.constData());
    std::fflush(stderr);
}

bool isOfType(const QObject* object, const char* type) {
    // Types compiled from QML carry their file's name, e.g. "HomeScreen_QMLTYPE_12".
    const QByteArray name = object->metaObject()->className();
    return name == type || name.startsWith(QByteArray(type) + "_QMLTYPE");
}

QQuickItem* findVisible(QQuickItem* item, const char* type) {
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return nullptr;
    if (isOfType(item, type) && item->width() > 0 && item->height() > 0)
        return item;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findVisible(child, type))
            return found;
    return nullptr;
}

// Whether an item of that object name is visible (the white start-up cover hides what is under it).
bool findVisibleNamed(QQuickItem* item, const char* name) {
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return false;
    if (item->objectName() == QLatin1String(name))
        return true;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (findVisibleNamed(child, name))
            return true;
    return false;
}

QQuickItem* findButton(QQuickItem* item) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits("QQuickAbstractButton") && item->width() > 0 && item->height() > 0)
        return item;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = findButton(child))
            return found;
    return nullptr;
}

class BenchHook : public QObject {
public:
    BenchHook()
        : QObject(qApp) {
        auto* finder = new QTimer(this);
        finder->setInterval(1);
        connect(finder, &QTimer::timeout, this, [this, finder] {
            const auto windows = QGuiApplication::topLevelWindows();
            for (QWindow* w : windows)
                if (auto* quick = qobject_cast<QQuickWindow*>(w)) {
                    finder->stop();
                    attach(quick);
                    return;
                }
        });
        finder->start();
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, this, [this, input] {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input->setEnabled(false);
                return;
            }
            pending_.append(buffer, n);
            for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
                command(pending_.left(end).trimmed());
                pending_.remove(0, end + 1);
            }
        });
    }

private:
    void attach(QQuickWindow* window) {
        window_ = window;
        // afterAnimating runs here just before the scene is handed to the renderer; the
        // synchronization that follows (on the render thread, with this thread blocked) fixes
        // what the frame it belongs to shows, and that frame is swapped next on that thread.
        connect(window, &QQuickWindow::afterAnimating, this, [this] {
            if (!homeSeen_)
                homeVisible_ = findVisible(window_->contentItem(), "HomeScreen") != nullptr &&
                               !findVisibleNamed(window_->contentItem(), "startupCover");
        });
        connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this] { homeInFrame_ = homeVisible_.load(); }, Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                // On the render thread when rendering is threaded: note the time there.
                const long long now = realtimeNs();
                const bool home = homeInFrame_.load();
                QMetaObject::invokeMethod(
                    this, [this, now, home] { frameShown(now, home); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }

    void frameShown(long long when, bool home) {
        if (!firstFrameSeen_ && window_) {
            firstFrameSeen_ = true;
            report(QByteArray("first-frame ") + QByteArray::number(when) + ' ' +
                   QByteArray::number(window_->width()) + 'x' +
                   QByteArray::number(window_->height()));
        }
        if (home && !homeSeen_) {
            homeSeen_ = true;
            report(QByteArray("home-drawn ") + QByteArray::number(when));
        }
    }

    void command(const QByteArray& line) {
        if (!window_)
            return report("no-window " + line);
        if (line == "hide") {
            window_->hide();
        } else if (line == "show") {
            // As the window service shows it: QWindow::show() would restore a maximized window.
            window_->setVisible(true);
            window_->raise();
        } else if (line == "play") {
            QQuickItem* fish = findVisible(window_->contentItem(), "FishButtonWidget");
            // The press goes to the middle of the button's face, which need not be the middle
            // of the whole drawing.
            QQuickItem* button = fish ? findButton(fish) : nullptr;
            if (!button)
                return report("no-play-button");
            const QPointF local(button->width() / 2, button->height() / 2);
            const QPoint global = window_->mapToGlobal(button->mapToScene(local).toPoint());
            // The script presses there with a real click (a synthesized event reaches no
            // button); the press is timed when it arrives.
            window_->installEventFilter(this); // installing it again changes nothing
            awaitingPress_ = true;
            report("play-at " + QByteArray::number(global.x()) + ' ' +
                   QByteArray::number(global.y()));
        } else {
            report("unknown-command " + line);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (awaitingPress_ && watched == window_ && event->type() == QEvent::MouseButtonPress) {
            awaitingPress_ = false;
            QElapsedTimer now; // started now: its reference is the monotonic clock's present
            now.start();
            report("pressed " + QByteArray::number(now.msecsSinceReference()));
        }
        return QObject::eventFilter(watched, event);
    }

    QPointer<QQuickWindow> window_;
    bool awaitingPress_ = false;
    QByteArray pending_;
    bool firstFrameSeen_ = false;
    bool homeSeen_ = false;
    std::atomic<bool> homeVisible_{false};
    std::atomic<bool> homeInFrame_{false};
};

void installBenchHook() {
    new BenchHook;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installBenchHook)
