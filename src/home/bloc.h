#pragma once

#include "common/state_container.h"
#include "home/home_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

class AudioRepositoryImpl;
class CustomTrayListener;
class DataRepository;

// The periods of the state machine; tests pass shorter ones.
struct HomeBlocTimings {
    // Between two readings of the title; the first reading comes one period after the start.
    std::chrono::milliseconds titlePollPeriod{4000};
    // After a start-up run that found the server unreachable, until `init` runs again.
    std::chrono::milliseconds retryDelay{3000};
};

// Where a press of play or pause comes from.
enum class PlaySource {
    View,          // the play button and the window's keys (Space, the media keys)
    Tray,          // the tray menu's play entry
    MediaControls, // the desktop's media controls
};

// What a press asks for: flip playback, or only start it, or only stop it.
enum class PlayRequest { Toggle, Play, Pause };

// The player's state machine. It owns the HomeState and changes it in answer to the HomeEvents
// that the views, the tray menu, its timers and it itself send:
//
// - `init` pauses the audio, fetches the configuration, reads the title, prepares the
//   high-quality stream (playing it only when playback was asked for), selects the last day of
//   the schedule and starts the title poll. When the server can't be reached (a TransportError)
//   or serves a document of the wrong shape (a FormatError, reported once per offline spell),
//   it publishes the empty configuration and `isOffline`, and runs `init` again after the retry
//   delay, until a run succeeds. Any other failure ends the run and goes to the guarded region.
//   One run at a time, and at most one retry pending: an `init` that comes while a run is under
//   way or its retry waits joins it.
// - the title poll reads the title every period; a tick is skipped while the last reading is
//   still under way, and while offline (the empty configuration names no title file). A failed
//   reading sends `init` while online. One poll runs at a time: a new successful run replaces
//   the last one's.
// - `togglePlay` acts on what the listener asked for last: the shown `isPlaying`, flipped once
//   for every press still under way, so that quick presses undo each other in order whoever
//   sends them. The audio repository runs its requests in order, so the presses finish, relabel
//   the tray and publish in the order they came.
// - `toggleQuality`, `selectDay`, `updatePlayingInfo` as their handlers below say.
//
// Handlers run on the event loop and interleave where they wait; each reads the current state
// again after a wait, and every publication copies the state current at that moment. The tray
// menu's play/pause and quality labels follow what the handlers did.
//
// The collaborators must outlive the state machine; the state machine may go before them (its
// handlers stop at their next wait).
class HomeBloc : public QObject {
    Q_OBJECT
public:
    HomeBloc(AudioRepositoryImpl& audioRepository, DataRepository& dataRepository,
             CustomTrayListener& trayListener, HomeBlocTimings timings = {},
             QObject* parent = nullptr);
    ~HomeBloc() override;

    const HomeState& state() const { return container_.state(); }
    // The audio repository it drives; the view model reads whether sound is awaited from it.
    AudioRepositoryImpl& audioRepository() const { return audioRepository_; }
    // Queues an event; it is handled on a later turn of the event loop.
    void add(HomeEvent event);

    // Who may start or stop playback, and when; the one rule for every control that does:
    // - the view always, offline too (a play pressed on the offline face plays once the
    //   station is back); the tray not while offline; the desktop's media controls only while
    //   the player reaches the station (a start-up run has ended, and not offline), as they
    //   show play and pause offered;
    // - `Toggle` flips playback, `Play` acts only while paused, `Pause` only while playing.
    static bool mayTogglePlay(const HomeState& state, PlaySource source, PlayRequest request);
    // Sends `togglePlay` when mayTogglePlay allows it in the current state.
    void requestPlay(PlaySource source, PlayRequest request);

    // Tells `subscriber` every published state, at once, in order. `stateChanged` does the same.
    // Looks odd, keep it: the view model follows `stateChanged`; HomeRig (tests/support) and
    // test_home_bloc record every state through this, without a queued signal in between.
    int subscribe(std::function<void(const HomeState&)> subscriber);
    void unsubscribe(int id);

    // Stops the title poll and the state machine: nothing is handled or published afterwards.
    void close();
    bool isClosed() const { return container_.isClosed(); }

    // The configuration used while the server can't be reached: every text empty, no days.
    // Always the same value, so repeated failed runs publish nothing new.
    static const AppConfig& emptyConfig();

signals:
    void stateChanged(const HomeState& state);

private:
    QCoro::Task<void> dispatch(HomeEvent event);
    QCoro::Task<void> _handleInit();
    QCoro::Task<void> _handleTogglePlay();
    QCoro::Task<void> _handleToggleQuality(bool isBestQuality);
    QCoro::Task<void> _handleSelectDay(int index, QString timelineFileName);
    QCoro::Task<void> _handleUpdatePlayingInfo(PlayInfo playingInfo);

    void onTrayKey(const QString& key);

    void startTitlePoll();
    void cancelTitlePoll();
    QCoro::Task<void> readTitle();

    void publishWith(const HomeStateChanges& changes);

    AudioRepositoryImpl& audioRepository_;
    DataRepository& dataRepository_;
    CustomTrayListener& trayListener_;
    HomeBlocTimings timings_;
    StateContainer<HomeState, HomeEvent> container_;
    // The title poll of the last successful start-up run; null when none runs.
    QPointer<QTimer> fetchMetadataFromJsonSubscription_;
    // A reading of the title poll is under way.
    bool titleReadPending_ = false;
    // A start-up run is under way.
    bool initRunning_ = false;
    // Sends `init` once the retry delay after a run that went offline is over.
    QTimer retryTimer_;
    // A document of the wrong shape was reported since the last run that succeeded.
    bool brokenDocumentReported_ = false;
    // Presses of play whose audio request has not finished yet.
    int togglesUnderWay_ = 0;
};
