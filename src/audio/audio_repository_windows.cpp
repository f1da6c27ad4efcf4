#include "audio/audio_repository_windows.h"

#include "audio/qt_audio_stream_player.h"
#include "common/errors.h"
#include "common/log.h"
#include "common/spawn.h"

AudioRepositoryWindows::AudioRepositoryWindows()
    : AudioRepositoryWindows(std::make_unique<QtAudioStreamPlayer>()) {}

AudioRepositoryWindows::AudioRepositoryWindows(ListenerVolume volume)
    : AudioRepositoryWindows(std::make_unique<QtAudioStreamPlayer>(), {}, volume) {}

AudioRepositoryWindows::AudioRepositoryWindows(std::unique_ptr<AudioStreamPlayer> player,
                                               AudioRepositoryTimings timings,
                                               ListenerVolume volume)
    : timings_(timings)
    , api_(std::move(player))
    , listener_(volume) {
    // A new player plays at full volume.
    if (listener_.linear() != 1.0)
        api_->setVolume(listener_.linear());
    pauseTimer_.setSingleShot(true); // its expiry does nothing: it only marks a long pause
    unmuteTimer_.setSingleShot(true);
    QObject::connect(&unmuteTimer_, &QTimer::timeout, &unmuteTimer_, [this] { _unmute(); });
    // One subscription for the repository's whole life.
    QObject::connect(api_.get(), &AudioStreamPlayer::stateChanged, api_.get(),
                     [this](bool playing, AudioStreamPlayer::ProcessingState state) {
                         _onPlayerState(playing, state);
                     });
}

QString AudioRepositoryWindows::url() const {
    if (!url_)
        throw Error(QStringLiteral("No stream address yet: loadStream has not run"));
    return *url_;
}

bool AudioRepositoryWindows::isWaitingForSound() const {
    return api_->waitingForSound();
}

QMetaObject::Connection
AudioRepositoryWindows::watchWaitingForSound(QObject* context, std::function<void()> onChange) {
    return QObject::connect(api_.get(), &AudioStreamPlayer::waitingForSoundChanged, context,
                            [onChange = std::move(onChange)](bool) { onChange(); });
}

void AudioRepositoryWindows::_onPlayerState(bool, AudioStreamPlayer::ProcessingState state) {
    unmuteTimer_.stop(); // every notification cancels a pending unmute, ready or not
    print(toString(state));
    if (state != AudioStreamPlayer::ProcessingState::ready)
        return;
    api_->setVolume(0.0);
    silenced_ = true;
    // Looks odd, keep it: "setting volume" and the bare "true" (the value of isPaused_) are
    // read by log readers and by test_audio_repository, in this order after the state's line.
    print(QStringLiteral("setting volume"));
    if (isPaused_) {
        spawn(api_->pause());
        print(QStringLiteral("true"));
    } else {
        unmuteTimer_.start(timings_.unmuteDelay);
    }
}

void AudioRepositoryWindows::setListenerVolume(ListenerVolume volume) {
    listener_ = volume;
    if (!silenced_)
        api_->setVolume(listener_.linear());
}

void AudioRepositoryWindows::_unmute() {
    silenced_ = false;
    api_->setVolume(listener_.linear());
    if (!api_->playing())
        spawn(api_->play());
}

QCoro::Task<void> AudioRepositoryWindows::loadStream(QString url) {
    url_ = url;
    const quint64 number = turns_.take();
    lastLoadTurn_ = number;
    const TurnQueue::Turn turn = co_await turns_.waitFor(number);
    if (number != lastLoadTurn_)
        co_return; // a later load replaced this one before its turn: only the last one counts
    co_await _load(url);
}

QCoro::Task<void> AudioRepositoryWindows::_load(QString url) {
    try {
        const bool wasPlaying = api_->playing();
        co_await api_->pause();
        co_await api_->setUrl(url);
        co_await api_->pause();
        if (wasPlaying && !isPaused_) {
            spawn(api_->play());
            Log::info(QStringLiteral("PLAYING"));
        }
    } catch (...) {
        // A load that fails ends the sequence; the caller never sees it, the log does (the
        // reason may quote the server: the logger bounds the line).
        Log::info(QStringLiteral("Stream not loaded: ") +
                  describeFailure(std::current_exception()).line());
    }
    print(QStringLiteral("stream loaded"));
}

QCoro::Task<void> AudioRepositoryWindows::play() {
    isPaused_ = false;
    const quint64 number = turns_.take();
    const TurnQueue::Turn turn = co_await turns_.waitFor(number);
    if (hasPauseTimer_ && !pauseTimer_.isActive()) {
        // The last pause is older than the marker: load the stream afresh. The marker is left
        // as it is, so every further play before the next pause reloads again.
        pauseTimer_.stop();
        const QString address = url(); // throws before the first loadStream
        co_await _load(address);
    }
    if (isPaused_)
        co_return; // a pause was asked for after this play: it wins
    print(QStringLiteral("called play"));
    co_await api_->play();
}

QCoro::Task<void> AudioRepositoryWindows::pause() {
    isPaused_ = true;
    pauseTimer_.stop();
    pauseTimer_.start(timings_.pauseMarker);
    hasPauseTimer_ = true;
    const quint64 number = turns_.take();
    const TurnQueue::Turn turn = co_await turns_.waitFor(number);
    co_await api_->pause();
    print(QStringLiteral("called pause"));
    co_await api_->pause();
}
