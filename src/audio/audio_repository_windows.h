#pragma once

#include "audio/audio_repository_impl.h"
#include "audio/audio_stream_player.h"

#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

// The durations of the repository's two timing rules.
struct AudioRepositoryTimings {
    // A pause older than this makes the next play load the stream again from its address.
    std::chrono::milliseconds pauseMarker{4000};
    // After each "ready" report the volume stays 0 this long before it returns to 1.
    std::chrono::milliseconds unmuteDelay{200};
};

// The audio repository over the platform's audio stream player.
//
// Two rules of its own:
// - a stream that stayed paused longer than the pause marker is loaded again from `url` before
//   it plays again, so that playback after a long pause starts live instead of resuming an old,
//   possibly dropped, connection;
// - every "ready" report of the player sets the volume to 0; unless the repository is paused the
//   volume returns to 1 after the unmute delay (and the player is started if it is not playing),
//   so the first moments after each such report are silent. While paused, a ready player is
//   paused again.
// `isPaused_` (the caller's last request) arbitrates between overlapping requests: a pause that
// arrives while play or loadStream waits wins, and neither starts the player afterwards.
//
// Lives for the whole run: its coroutines touch it after each wait.
class AudioRepositoryWindows : public AudioRepositoryImpl {
public:
    // The real player (QtAudioStreamPlayer) and the real durations.
    AudioRepositoryWindows();
    // Any player, any durations (tests).
    explicit AudioRepositoryWindows(std::unique_ptr<AudioStreamPlayer> player,
                                    AudioRepositoryTimings timings = {});
    AudioRepositoryWindows(const AudioRepositoryWindows&) = delete;
    AudioRepositoryWindows& operator=(const AudioRepositoryWindows&) = delete;

    QString url() const override;
    QCoro::Task<void> loadStream(QString url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;

    // No caller in the program; tests use it.
    AudioStreamPlayer& player() const { return *api_; }

private:
    void _onPlayerState(bool playing, AudioStreamPlayer::ProcessingState state);
    void _unmute();

    AudioRepositoryTimings timings_;
    std::optional<QString> url_;
    std::unique_ptr<AudioStreamPlayer> api_;
    bool isPaused_ = true;
    // The pause marker: exists once the first pause has started it; active for pauseMarker
    // after the last pause; a marker that has run out stays, inactive, until the next pause.
    bool hasPauseTimer_ = false;
    QTimer pauseTimer_;
    QTimer unmuteTimer_;
};
