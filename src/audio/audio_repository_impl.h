#pragma once

#include "audio/listener_volume.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

// The audio repository as the rest of the program sees it: loads the station's stream from an
// address, starts it and pauses it. The home state machine is its only caller. Requests complete
// in the order they were made, each acting on the player as the ones before it left it.
// Looks odd, keep it: "Impl" names the interface here; the start-up list and its tests
// (test_initialize_dependencies: no lookup by this type) use the two names as they are.
class AudioRepositoryImpl {
public:
    virtual ~AudioRepositoryImpl() = default;

    // The address last given to loadStream; throws Error when loadStream has not run yet.
    virtual QString url() const = 0;
    // Loads `url` into the player; never fails (a load that fails leaves the player unloaded).
    virtual QCoro::Task<void> loadStream(QString url) = 0;
    // Starts playback (reloading the stream first after a long pause).
    virtual QCoro::Task<void> play() = 0;
    // Pauses playback.
    virtual QCoro::Task<void> pause() = 0;
    // The listener's volume. Heard at once, except in the silent moments after the player
    // reported ready: those end at this volume.
    virtual void setListenerVolume(ListenerVolume volume) = 0;
    virtual ListenerVolume listenerVolume() const = 0;

    // Whether playback was asked for and no sound comes yet (connecting, buffering, or a stall
    // until the stream moves again); false while paused. A repository that can't tell says false.
    virtual bool isWaitingForSound() const { return false; }
    // Calls `onChange` on `context`'s thread, while `context` lives, after each change of
    // isWaitingForSound. A repository that can't tell never calls it.
    virtual QMetaObject::Connection watchWaitingForSound(QObject* context,
                                                         std::function<void()> onChange) {
        (void)context;
        (void)onChange;
        return {};
    }
};
