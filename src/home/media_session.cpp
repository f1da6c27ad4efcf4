#include "home/media_session.h"

#include "common/custom_tray_listener.h"
#include "common/desktop_text.h"
#include "generated/l10n.h"
#include "home/bloc.h"

namespace {

bool reachesStation(const HomeState& state) {
    return state.isInited() && !state.isOffline();
}

} // namespace

MediaSession::MediaSession(HomeBloc& bloc, CustomTrayListener& trayListener,
                           std::unique_ptr<MediaControls> controls, QObject* parent)
    : QObject(parent)
    , bloc_(&bloc)
    , trayListener_(trayListener)
    , controls_(std::move(controls)) {
    // Texts outside the views come from the texts' locale.
    station_ = AppLocalizations::loadNow(AppLocalizations::textsLocale()).mediaItemAlbum();
    connect(controls_.get(), &MediaControls::commandReceived, this, &MediaSession::onCommand);
    connect(&bloc, &HomeBloc::stateChanged, this,
            [this](const HomeState& state) { controls_->publish(describe(state, station_)); });
    controls_->publish(describe(bloc.state(), station_));
}

MediaSession::~MediaSession() = default;

MediaControlsState MediaSession::describe(const HomeState& state, const QString& station) {
    using Status = MediaControlsState::Status;
    MediaControlsState shown;
    const bool online = reachesStation(state);
    if (!online)
        shown.status = Status::Stopped;
    else
        shown.status = state.playInfo().isPlaying() ? Status::Playing : Status::Paused;
    // The station's text leaves the window here: on one line, with nothing hidden in it.
    const QString& title = state.playInfo().title();
    shown.title = desktopText(title.isEmpty() ? station : title);
    shown.station = desktopText(station);
    shown.canPlay = online;
    shown.canPause = online;
    return shown;
}

void MediaSession::onCommand(MediaControls::Command command) {
    using Command = MediaControls::Command;
    if (command == Command::Raise) {
        trayListener_.showWindow();
        return;
    }
    if (command == Command::Quit) {
        trayListener_.exitApp();
        return;
    }
    if (!bloc_ || !reachesStation(bloc_->state()))
        return;
    const bool playing = bloc_->state().playInfo().isPlaying();
    const bool toggle = command == Command::PlayPause || (command == Command::Play && !playing) ||
                        ((command == Command::Pause || command == Command::Stop) && playing);
    if (toggle)
        bloc_->add(HomeEvents::TogglePlay{});
}
