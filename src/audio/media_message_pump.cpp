#include "audio/media_message_pump.h"

#if defined(VELMORA_GLIB_MEDIA_MESSAGES)
#include <glib.h>
#endif

namespace {
#if defined(VELMORA_GLIB_MEDIA_MESSAGES)
// One context for the process: watches made in it may belong to objects that outlive any one
// player (the backend's device monitor), so it is never freed.
GMainContext* mediaContext() {
    static GMainContext* const context = g_main_context_new();
    return context;
}

// The pump's context is the thread's default while it lives.
struct MediaContextAsDefault {
    MediaContextAsDefault() { g_main_context_push_thread_default(mediaContext()); }
    ~MediaContextAsDefault() { g_main_context_pop_thread_default(mediaContext()); }
    MediaContextAsDefault(const MediaContextAsDefault&) = delete;
    MediaContextAsDefault& operator=(const MediaContextAsDefault&) = delete;
};
#endif
// A bus posts faster than any beat; what is left waits for the next one.
constexpr int kMostPerBeat = 512;
} // namespace

MediaMessagePump::MediaMessagePump(Beats beats, QObject* parent)
    : QObject(parent)
    , beats_(beats) {
    timer_.setInterval(beats_.calm);
    connect(&timer_, &QTimer::timeout, this, &MediaMessagePump::beat);
}

void MediaMessagePump::adopt(const std::function<void()>& make) {
#if defined(VELMORA_GLIB_MEDIA_MESSAGES)
    {
        const MediaContextAsDefault asDefault;
        make();
    }
    hurry();
#else
    make();
#endif
}

void MediaMessagePump::hurry() {
#if defined(VELMORA_GLIB_MEDIA_MESSAGES)
    hurried_.start();
    timer_.start(beats_.quick);
#endif
}

void MediaMessagePump::beat() {
    dispatch();
    if (timer_.interval() != beats_.calm.count() && hurried_.elapsed() >= beats_.hurryFor.count())
        timer_.start(beats_.calm);
}

void MediaMessagePump::dispatch() {
#if defined(VELMORA_GLIB_MEDIA_MESSAGES)
    for (int i = 0; i < kMostPerBeat && g_main_context_iteration(mediaContext(), FALSE); ++i) {
    }
#endif
}
