/*
 * Turns the state machine's published states into change signals for the views, and their presses
 * into requests back to it. Each new state is kept whole and compared with the last one, so a
 * signal goes out only for a value that differs. Presses change nothing here: the result comes
 * back as a later state. Waiting for sound and the listener's volume reach it by paths of their
 * own, outside the state.
 */
#include "home/home_view_model.h"

#include "audio/audio_repository_impl.h"
#include "home/bloc.h"

namespace {

// Empty both without a configuration and with the offline one, which has no days, so going from
// one to the other announces no change of dates.
QStringList datesOf(const HomeState& state) {
    QStringList dates;
    if (!state.config())
        return dates;
    for (const TimelineDay& day : state.config()->timeline().elements())
        dates.append(day.date());
    return dates;
}

const Social& noSocial() {
    static const Social none{QString(), QString(), QString()};
    return none;
}

} // namespace

HomeViewModel::HomeViewModel(HomeBloc& bloc, QObject* parent)
    : HomeViewModel(bloc, nullptr, parent) {}

HomeViewModel::HomeViewModel(HomeBloc& bloc, VolumeControl* volume, QObject* parent)
    : QObject(parent)
    , bloc_(&bloc)
    , volumeControl_(volume) {
    // Read before the first `show`, which already works out `isConnecting`. `stateChanged` reports
    // only later states, so the current one is shown by hand.
    waitingForSound_ = bloc.audioRepository().isWaitingForSound();
    show(bloc.state());
    connect(&bloc, &HomeBloc::stateChanged, this, &HomeViewModel::show);
    bloc.audioRepository().watchWaitingForSound(this, [this] { waitingForSoundChanged(); });
    if (volume) {
        volume_ = volume->volume();
        connect(volume, &VolumeControl::changed, this, &HomeViewModel::showVolume);
    }
}

// Without the state machine the last known value stays.
void HomeViewModel::waitingForSoundChanged() {
    const bool before = isConnecting();
    if (bloc_)
        waitingForSound_ = bloc_->audioRepository().isWaitingForSound();
    if (before != isConnecting())
        emit isConnectingChanged();
}

// Stored before either signal, so a slot reads the new pair. Going from 40 muted to 40 unmuted
// emits `mutedChanged` alone.
void HomeViewModel::showVolume(ListenerVolume volume) {
    const ListenerVolume before = volume_;
    volume_ = volume;
    if (before.percent != volume.percent)
        emit volumeChanged();
    if (before.muted != volume.muted)
        emit mutedChanged();
}

void HomeViewModel::stepVolume(int notches) {
    if (volumeControl_)
        volumeControl_->step(notches);
}

void HomeViewModel::toggleMute() {
    if (volumeControl_)
        volumeControl_->toggleMute();
}

Social HomeViewModel::social() const {
    return shown_.config() ? shown_.config()->social() : noSocial();
}

void HomeViewModel::show(const HomeState& state) {
    // The old values must be taken before `shown_` is replaced, because `social()` reads it.
    const HomeState before = shown_;
    const bool connectingBefore = isConnecting();
    const Social socialBefore = social();
    shown_ = state;
    schedule_.setEntries(state.timelineInfo().timeline());
    QStringList dates = datesOf(state);
    // Compared before the move on the next line empties `dates`.
    const bool datesChange = dates != dayDates_;
    dayDates_ = std::move(dates);

    // In the order the views are laid out by them: what decides whether the pages exist first.
    if (before.isInited() != state.isInited())
        emit isInitedChanged();
    if (before.isOffline() != state.isOffline())
        emit isOfflineChanged();
    if (before.isLoadingTimeline() != state.isLoadingTimeline())
        emit isLoadingTimelineChanged();
    if (before.playInfo().title() != state.playInfo().title())
        emit titleChanged();
    if (before.playInfo().isPlaying() != state.playInfo().isPlaying())
        emit isPlayingChanged();
    if (before.playInfo().isBestQuality() != state.playInfo().isBestQuality())
        emit isBestQualityChanged();
    if (connectingBefore != isConnecting())
        emit isConnectingChanged();
    if (socialBefore != social())
        emit socialChanged();
    if (datesChange)
        emit dayDatesChanged();
    if (before.timelineInfo().selectedDayIndex() != state.timelineInfo().selectedDayIndex())
        emit selectedDayIndexChanged();
}

void HomeViewModel::togglePlay() {
    if (bloc_)
        bloc_->requestPlay(PlaySource::View, PlayRequest::Toggle);
}

// Unlike a toggle, this sends nothing when the current state is already paused.
void HomeViewModel::pausePlay() {
    if (bloc_)
        bloc_->requestPlay(PlaySource::View, PlayRequest::Pause);
}

void HomeViewModel::toggleQuality(bool isBestQuality) {
    if (bloc_)
        bloc_->add(HomeEvents::ToggleQuality{isBestQuality});
}

void HomeViewModel::selectDay(int index) {
    if (bloc_)
        bloc_->add(HomeEvents::SelectDay{index, QString()});
}
