#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

// The platform's audio stream player, as the audio repository uses it. One real adapter
// (QtAudioStreamPlayer) and, in tests, a recording fake.
//
// Notifications: `stateChanged` once for every change of the pair (playing, processingState),
// delivered in order on the event loop (never from inside the call that caused the change).
// `playing` is the listener's wish: true from `play()` until `pause()`, whether or not sound is
// coming out at the moment (while loading or buffering it stays true).
class AudioStreamPlayer : public QObject {
    Q_OBJECT
public:
    enum class ProcessingState { idle, loading, buffering, ready, completed };
    Q_ENUM(ProcessingState)

    using QObject::QObject;
    ~AudioStreamPlayer() override = default;

    virtual bool playing() const = 0;
    virtual ProcessingState processingState() const = 0;

    // Parses `url` and loads it at once, without extra request headers; setting the address the
    // player already holds loads it afresh. Completes when the source is loaded, fails with
    // `Error` when it can't be loaded (bad address, refused, not found, not audio, time-out).
    virtual QCoro::Task<void> setUrl(QString url) = 0;
    // Begins playback of the loaded source; completes once playback has been requested.
    virtual QCoro::Task<void> play() = 0;
    // Completes when the player has paused.
    virtual QCoro::Task<void> pause() = 0;
    // 0.0 (silent) to 1.0; takes effect at once.
    virtual void setVolume(double volume) = 0;
    // Whether the listener wants sound and the stream is not sounding: connecting, buffering, or
    // stalled (until the stream moves again). False while paused. `waitingForSoundChanged`
    // follows it, posted like `stateChanged`. A player that can't tell says false.
    virtual bool waitingForSound() const { return false; }

signals:
    void stateChanged(bool playing, AudioStreamPlayer::ProcessingState processingState);
    void waitingForSoundChanged(bool waiting);
};

// "idle", "loading", "buffering", "ready", "completed".
QString toString(AudioStreamPlayer::ProcessingState state);
