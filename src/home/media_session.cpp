/*
 * Mirrors the player's state and the listener's volume to the desktop's media controls, and
 * carries the controls' presses back. Outward there is one path: a change of either source runs
 * publish, which rebuilds the whole picture with describe and hands it to the controls. Inward,
 * commands and volume requests are passed on to the state machine, the tray listener or the volume
 * control without touching what is shown. What a request changes reaches the controls through the
 * next change signal.
 */
#include "home/media_session.h"

#include "common/custom_tray_listener.h"
#include "common/desktop_text.h"
#include "generated/l10n.h"
#include "home/bloc.h"
#include "home/volume_control.h"

#include <algorithm>
#include <cmath>

MediaSession::MediaSession(HomeBloc& bloc, CustomTrayListener& trayListener,
                           std::unique_ptr<MediaControls> controls, VolumeControl* volume,
                           QObject* parent)
    : QObject(parent)
    , bloc_(&bloc)
    , trayListener_(trayListener)
    , controls_(std::move(controls))
    , volume_(volume) {
    // Texts outside the views come from the texts' locale.
    station_ = AppLocalizations::loadNow(AppLocalizations::textsLocale()).mediaItemAlbum();
    connect(controls_.get(), &MediaControls::commandReceived, this, &MediaSession::onCommand);
    connect(controls_.get(), &MediaControls::volumeRequested, this,
            &MediaSession::onVolumeRequested);
    // State and volume changes lead to the same slot, which reads both sources afresh, so the
    // order in which they arrive does not matter.
    connect(&bloc, &HomeBloc::stateChanged, this, &MediaSession::publish);
    if (volume)
        connect(volume, &VolumeControl::changed, this, &MediaSession::publish);
    // The signals report later changes only, so the present state has to be handed over once here.
    publish();
}

void MediaSession::publish() {
    // The pointer turns null when the state machine is destroyed; the controls then keep the last
    // state they were given.
    if (!bloc_)
        return;
    const ListenerVolume volume = volume_ ? volume_->volume() : ListenerVolume{};
    controls_->publish(describe(bloc_->state(), station_, volume));
}

MediaControlsState MediaSession::describe(const HomeState& state, const QString& station,
                                          ListenerVolume volume) {
    MediaControlsState shown = describe(state, station);
    // The desktop counts from 0.0 to 1.0: 35 % becomes 0.35. Without the cast the integer division
    // would give 0 for each level below the top.
    shown.volume = volume.muted ? 0.0 : double(volume.percent) / ListenerVolume::kMaxPercent;
    return shown;
}

void MediaSession::onVolumeRequested(double volume) {
    // NaN has to go before the clamp: its comparisons are all false, so it would pass through and
    // reach lround, which has no defined result for it. Other values become whole percents: 0.357
    // gives 36, and 1.7 gives 100.
    if (!volume_ || std::isnan(volume))
        return;
    // Negative means 0, as the desktop's interface asks; above the top is the top.
    volume_->setPercent(int(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0)));
}

MediaSession::~MediaSession() = default;

MediaControlsState MediaSession::describe(const HomeState& state, const QString& station) {
    using Status = MediaControlsState::Status;
    MediaControlsState shown;
    // Offered while the controls may play or pause at all (HomeBloc::mayTogglePlay).
    const bool online =
        HomeBloc::mayTogglePlay(state, PlaySource::MediaControls, PlayRequest::Toggle);
    if (!online)
        shown.status = Status::Stopped;
    else
        shown.status = state.playInfo().isPlaying() ? Status::Playing : Status::Paused;
    // The station's text leaves the window here: on one line, with nothing hidden in it.
    const QString& title = state.playInfo().title();
    shown.title = desktopText(title.isEmpty() ? station : title);
    shown.station = desktopText(station);
    // Both buttons follow `online` and not whether the player plays; which one has an effect at
    // the moment is decided when the request is made.
    shown.canPlay = online;
    shown.canPause = online;
    return shown;
}

void MediaSession::onCommand(MediaControls::Command command) {
    using Command = MediaControls::Command;
    // Raise and Quit come before the check of the state machine, so they work even when it is
    // gone.
    if (command == Command::Raise) {
        trayListener_.showWindow();
        return;
    }
    if (command == Command::Quit) {
        trayListener_.exitApp();
        return;
    }
    if (!bloc_)
        return;
    // A live stream has no stop of its own: it pauses.
    PlayRequest request = PlayRequest::Toggle;
    // PlayPause matches neither branch and keeps the Toggle set above.
    if (command == Command::Play)
        request = PlayRequest::Play;
    else if (command == Command::Pause || command == Command::Stop)
        request = PlayRequest::Pause;
    bloc_->requestPlay(PlaySource::MediaControls, request);
}
