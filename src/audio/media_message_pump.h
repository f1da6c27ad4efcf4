#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// When the media backend's messages reach the GUI thread.
//
// On Linux, Qt 6.4's backend (GStreamer) watches each pipeline's message bus through the GLib
// main context that is the thread's default when the player is made; on the GUI thread that is
// the context Qt's event loop runs, so every message wakes the GUI thread as it comes. A live
// stream whose buffer never fills (the server sends a new listener less than the buffer holds,
// and playback starts at once) posts a "buffering" message at every percent the buffer moves:
// about a hundred a second for as long as it plays, most of the program's CPU while it played.
//
// Players made inside `adopt` get a context of the pump's own instead, which nobody else runs:
// the pump dispatches what has come every `quick` while the player is busy (for `hurryFor` after
// each `hurry`: a load, a play, a pause), so that a load or a first sound is reported as soon as
// before, and every `calm` otherwise. Where Qt runs no GLib loop (Windows, or QT_NO_GLIB) the
// backend delivers its messages its own way, and the pump does nothing.
class MediaMessagePump : public QObject {
    Q_OBJECT
public:
    struct Beats {
        std::chrono::milliseconds quick{20};
        // Qt puts a 500 ms timer on the ticks of the backend's 100 ms position timer; 250 ms
        // would wake the thread twice a second on its own.
        std::chrono::milliseconds calm{500};
        std::chrono::milliseconds hurryFor{3000};
    };

    explicit MediaMessagePump(Beats beats, QObject* parent = nullptr);

    // Runs `make` (which makes the media player and its output) with the pump's context as the
    // thread's default, and starts beating.
    void adopt(const std::function<void()>& make);
    // Beats quickly for the next `hurryFor`. Not a dispatch: messages are dispatched only from
    // the event loop, never inside a call to the player (Qt applies some of their effects later,
    // through the loop, which would then land after that call).
    void hurry();
    // Dispatches what has come, now.
    void dispatch();

private:
    void beat();

    Beats beats_;
    QTimer timer_; // at `quick` only after a hurry, so `hurried_` has started then
    QElapsedTimer hurried_;
};
