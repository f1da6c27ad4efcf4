#pragma once

#include "audio/audio_repository_impl.h"
#include "audio/audio_stream_player.h"
#include "common/turn_queue.h"

#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

// The durations of the repository's two timing rules.
struct AudioRepositoryTimings {
    // A pause older than this makes the next play load the stream again from its address.
    std::chrono::milliseconds pauseMarker{4000};
    // After each "ready" report the volume stays 0 this long before it returns to the
    // listener's volume.
    std::chrono::milliseconds unmuteDelay{200};
};

// The audio repository over the platform's audio stream player.
//
// Two rules of its own:
// - a stream that stayed paused longer than the pause marker is loaded again from `url` before
//   it plays again, so that playback after a long pause starts live instead of resuming an old,
//   possibly dropped, connection;
// - every "ready" report of the player sets the volume to 0; unless the repository is paused the
//   volume returns to the listener's volume after the unmute delay (silent while muted), and the
//   player is started if it is not playing, so the first moments after each such report are
//   silent. While paused, a ready player is paused again.
// The listener's volume (ListenerVolume) is heard at once when it changes, except in those
// silent moments, which it does not cut short.
// Requests run one at a time, in the order they were made: each waits until the ones made
// before it have completed, so that it acts on the player as they left it (a load that finds
// the player paused by the load before it would otherwise not start it again). What a request
// asks for is noted when it is made: `isPaused` (the caller's last request) and `url` hold what
// was asked last, so a pause made while play or loadStream waits wins, and neither starts the
// player afterwards. A load replaced by a later one before its turn came is not made at all.
//
// Lives for the whole run: its coroutines touch it after each wait.
// Looks odd, keep it: the implementation on every platform, Linux too; its name is the start-up
// log line "Initialization | 5/5 (100%) | AudioRepositoryWindows" and the type the shell looks up.
class AudioRepositoryWindows : public AudioRepositoryImpl {
public:
    // The real player (QtAudioStreamPlayer) and the real durations, at full volume or at the
    // listener's stored one.
    AudioRepositoryWindows();
    explicit AudioRepositoryWindows(ListenerVolume volume);
    // Any player, any durations (tests).
    explicit AudioRepositoryWindows(std::unique_ptr<AudioStreamPlayer> player,
                                    AudioRepositoryTimings timings = {},
                                    ListenerVolume volume = {});
    AudioRepositoryWindows(const AudioRepositoryWindows&) = delete;
    AudioRepositoryWindows& operator=(const AudioRepositoryWindows&) = delete;

    QString url() const override;
    QCoro::Task<void> loadStream(QString url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    void setListenerVolume(ListenerVolume volume) override;
    ListenerVolume listenerVolume() const override { return listener_; }
    bool isWaitingForSound() const override;
    QMetaObject::Connection watchWaitingForSound(QObject* context,
                                                 std::function<void()> onChange) override;

private:
    QCoro::Task<void> _load(QString url);
    void _onPlayerState(bool playing, AudioStreamPlayer::ProcessingState state);
    void _unmute();

    AudioRepositoryTimings timings_;
    // Requests take turns here, in the order they were made.
    TurnQueue turns_;
    // The turn of the last loadStream request.
    quint64 lastLoadTurn_ = 0;
    std::optional<QString> url_;
    std::unique_ptr<AudioStreamPlayer> api_;
    bool isPaused_ = true;
    ListenerVolume listener_;
    // From a ready report until the unmute delay after it has run out: the player is held at 0.
    bool silenced_ = false;
    // The pause marker: exists once the first pause has started it; active for pauseMarker
    // after the last pause; a marker that has run out stays, inactive, until the next pause.
    bool hasPauseTimer_ = false;
    QTimer pauseTimer_;
    QTimer unmuteTimer_;
};
