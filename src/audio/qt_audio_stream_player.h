#pragma once

#include "audio/audio_stream_player.h"
#include "audio/media_message_pump.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

// The real audio stream player: QMediaPlayer playing into a QAudioOutput on the default device.
// How Qt 6.4's media player behaves on a live HTTP stream, measured here and expected of the
// Windows backend, is written up once, in src/audio/README.md; what follows is what this adapter
// does about it.
//
// Processing state, from QMediaPlayer::MediaStatus:
//   NoMedia                          -> idle
//   InvalidMedia                     -> idle       (a failed load; setUrl fails)
//   LoadingMedia                     -> loading
//   StalledMedia                     -> buffering  (playback waits for data)
//   BufferingMedia                   -> buffering  until the source has been loaded once,
//                                       ready      after that
//   LoadedMedia, BufferedMedia       -> ready
//   EndOfMedia                       -> completed  (e.g. the server went away)
// Once loaded, BufferingMedia counts as ready: a playing live stream reports it while sound plays
// on (README), and reporting those flips as changes would cancel the repository's unmute each
// time and could leave the stream playing at volume 0. A real stall is StalledMedia.
// `playing` is the listener's wish (true from play() until pause()); a change of either value
// is one `stateChanged`, posted to the event loop.
//
// What the adapter does, rule by rule of the README:
// - setUrl clears the source first (an equal source is ignored), so that it really reconnects.
// - setUrl completes at buffering, loaded or buffered (a live stream is loaded only once it
//   plays) and fails on errorOccurred or InvalidMedia; it is also bounded by its own time-out,
//   since a server that never answers fails late.
// - play() sets the source afresh first whenever the current source has ended or failed.
// - A source loaded and paused before it ever played is let go 250 ms after the pause (its
//   connection closed, the address kept, the processing state idle), and play() then connects
//   afresh; a play within those 250 ms (the audio repository's pause, load, pause, play when it
//   switches addresses while playing) starts it as it is. A pause that comes while setUrl is
//   loading ends that load the same way: setUrl completes, and play() connects. A stream that
//   has played is paused as it is: it resumes at once (what the sound server still holds plays
//   on), and a long pause reloads it anyway (the audio repository's rule).
// - Now and then (seen about once in 40 starts on a loaded machine) a loaded stream never
//   reaches the audio sink: play() reports playing and nothing is heard. A stream whose server
//   stops sending without closing the connection sounds the same. So while the listener wants
//   sound, a position that has not moved for `stallLimit` counts as a stall, and the player
//   connects to the same address again (logged); it retries after every further
//   `stallLimit` until the stream plays.
// - Waiting for sound (`waitingForSound`): from play() (and each reconnection, and a position
//   that has stood still for `stallLimit` / 5 while playing) until the position moves on; the
//   moving position is the one sure sign that sound comes out, as the stall guard has it.
// - The addresses come from the station's server: setUrl refuses (logs one line and fails) any
//   that streamAddressRefusal (common/address_rules.h) refuses against the station's base
//   address, before the media player sees it.
// - Starting the media backend (the first QMediaPlayer and QAudioOutput of the process: device
//   enumeration, sound-server connections, plugin loading) takes from a few hundred ms to
//   seconds, all on this thread. So the constructor starts nothing: the backend starts with the
//   first setUrl, once the first page is on screen (FirstPageLatch) and the station has
//   answered; until then pause() has nothing to pause, play() nothing to start, and the volume
//   is kept for later.
//   Starting it logs which media backend Qt loaded.
// - The backend's messages reach this thread through a MediaMessagePump (media_message_pump.h):
//   quickly for a while after each setUrl, play and pause, in batches otherwise. A message can
//   so come after a call that cleared the source (Qt then reports "buffering" for no source at
//   all): without a source the player counts as idle, whatever Qt reports.
class QtAudioStreamPlayer : public AudioStreamPlayer {
    Q_OBJECT
public:
    explicit QtAudioStreamPlayer(std::chrono::milliseconds loadTimeout = std::chrono::seconds(20),
                                 std::chrono::milliseconds stallLimit = std::chrono::seconds(10),
                                 MediaMessagePump::Beats beats = {}, QObject* parent = nullptr);
    ~QtAudioStreamPlayer() override;

    bool playing() const override { return playing_; }
    ProcessingState processingState() const override;

    QCoro::Task<void> setUrl(QString url) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    void setVolume(double volume) override;
    bool waitingForSound() const override { return playing_ && !sounding_; }

    double volume() const;
    // The address the media player holds (none before the backend starts). Looks odd, keep it:
    // test_audio_playback checks through it that a refused address never reached the player.
    QUrl mediaSource() const { return player_ ? player_->source() : QUrl(); }
    // What the media player reports now (NoMedia before the backend starts). Looks odd, keep it:
    // test_audio_playback reads it to tell the backend's buffering from the adapter's state.
    QMediaPlayer::MediaStatus mediaStatus() const {
        return player_ ? player_->mediaStatus() : QMediaPlayer::NoMedia;
    }
    // Where the backend's messages come through. Looks odd, keep it: test_audio_playback
    // dispatches it by hand to show that the backend's messages wait for it.
    MediaMessagePump& messagePump() { return pump_; }

    // The media backend Qt loaded into this process ("gstreamer", "ffmpeg", ...), or what is
    // known about it where the loaded libraries can't be listed.
    static QString loadedMediaBackend();

signals:
    // A load in progress has come to an end: loaded, or failed (then the source state says why).
    void loadSettled();

private:
    // What has become of the current source, and what it takes to play it. It changes only
    // through its transitions, which are defined together in qt_audio_stream_player.cpp.
    class SourceState {
    public:
        enum class Stage {
            none,     // no source set yet
            opening,  // set (by setUrl or a reconnection), not loaded yet
            loaded,   // has reached LoadedMedia or BufferedMedia: buffering counts as ready now
            ended,    // reached EndOfMedia or InvalidMedia, or its load ran out of time: it plays
                      // nothing, so play() sets it afresh
            released, // paused before it ever played: its connection let go, the address kept
        };
        // Why the source starts over (resetSource).
        enum class Restart {
            newAddress,   // setUrl: a new load, opening
            reconnection, // the same address afresh, played at once: opening
            release,      // a prepared source let go while paused: no source, released
            timeout,      // its load had no answer in time: no source, ended
        };

        Stage stage() const { return stage_; }
        // As it stands the source plays nothing: play() must set it afresh.
        bool needsNewConnection() const {
            return stage_ == Stage::ended || stage_ == Stage::released;
        }
        // The current connection has been asked to play: a pause then pauses it as it is,
        // never lets it go.
        bool played() const { return played_; }
        // The number of the latest setUrl: a load whose number is no longer this was superseded.
        quint64 load() const { return load_; }
        // Why the latest load failed, once the media player said so.
        const std::optional<QString>& failure() const { return failure_; }

        // The source was cleared; what comes next starts here.
        void startOver(Restart why);
        // play() asked the current connection to play.
        void playRequested() { played_ = true; }
        // The media player reports `status` on the current source (`error`: its error text).
        void reported(QMediaPlayer::MediaStatus status, const QString& error);
        // The media player reports an error.
        void failed(QString why) { failure_ = std::move(why); }

    private:
        Stage stage_ = Stage::none;
        bool played_ = false;
        quint64 load_ = 0;
        std::optional<QString> failure_;
    };

    // Creates the media player and its output, once.
    void startBackend();
    ProcessingState stateOf(QMediaPlayer::MediaStatus status) const;
    void notifyIfChanged();
    // Clears the media player's source and starts its state over; a new address or a
    // reconnection then sets source_. Qt ignores a source equal to the one it holds, so clearing
    // it first is what really connects to the same address again.
    void resetSource(SourceState::Restart why);
    // Sets the current source afresh (a new connection) and plays it; only while playing.
    void reconnect();
    // Lets go of a prepared live source's connection while paused; the address stays in source_.
    void release();
    void watchProgress();
    void progressMade();
    // The stream is (not) sounding from the position it stands at now on; tells who listens.
    void setSounding(bool sounding);
    void notifyWaitingIfChanged();

    MediaMessagePump pump_;                // made before the player, gone after it
    std::unique_ptr<QAudioOutput> output_; // from the first setUrl on
    std::unique_ptr<QMediaPlayer> player_;
    double volume_ = 1.0;
    QUrl stationBase_; // stream addresses are judged against it
    QUrl source_;      // the address of the last setUrl, also while released
    std::chrono::milliseconds loadTimeout_;
    std::chrono::milliseconds stallLimit_;
    QTimer stallCheck_;
    QTimer releaseLater_; // lets go of a prepared, paused source
    QElapsedTimer sinceProgress_;
    qint64 lastPosition_ = -1;
    bool playing_ = false;
    SourceState sourceState_;
    std::pair<bool, ProcessingState> notified_{false, ProcessingState::idle};
    // The position has moved on from `silentAt_` since the last start, reconnection or stall.
    bool sounding_ = false;
    qint64 silentAt_ = 0;
    bool waitingNotified_ = false;
};
