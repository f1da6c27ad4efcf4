/*
 * Holds the listener's current volume and spreads each change to the audio, the tray's tooltip,
 * the store and the listeners of its signal. The public setters build a new value and pass it to
 * change, the one place that assigns the volume after construction. Storing is put off by a timer
 * that each change restarts.
 */
#include "home/volume_control.h"

#include "audio/audio_repository_impl.h"
#include "common/custom_tray_listener.h"
#include "common/spawn.h"
#include "generated/l10n.h"

#include <QCoreApplication>
#include <algorithm>

VolumeControl::VolumeControl(AudioRepositoryImpl& audio, CustomTrayListener& trayListener,
                             PreferenceStore& preferences, VolumeControlTimings timings,
                             QObject* parent)
    : QObject(parent)
    , audio_(audio)
    , trayListener_(trayListener)
    , preferences_(preferences)
    , volume_(audio.listenerVolume()) {
    storeTimer_.setSingleShot(true);
    storeTimer_.setInterval(timings.storeAfter);
    connect(&storeTimer_, &QTimer::timeout, this, [this] { spawn(store()); });
    // A change made just before the program ends has not rested yet: it is stored as it ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (storeTimer_.isActive()) {
            // Stopped first, so that the timeout cannot store the same value a second time. An
            // inactive timer means that no change is waiting.
            storeTimer_.stop();
            spawn(store());
        }
    });
    connect(&trayListener_, &CustomTrayListener::iconWheelTurned, this, &VolumeControl::step);
    // A mute taken over from the start has not passed through change, so its tooltip is set here.
    if (volume_.muted)
        showToolTip();
}

void VolumeControl::showToolTip() {
    trayListener_.setToolTip(
        toolTip(AppLocalizations::loadNow(AppLocalizations::textsLocale()), volume_));
}

QString VolumeControl::toolTip(const AppLocalizations& texts, ListenerVolume volume) {
    if (!volume.muted)
        return texts.mediaItemAlbum();
    return texts.mediaItemAlbum() + QStringLiteral(" (") +
           texts.mutedAtLevel().arg(volume.percent) + QStringLiteral(")");
}

void VolumeControl::step(int notches) {
    ListenerVolume next = volume_.stepped(notches);
    // Cleared even when the level cannot move: a notch up at 100 % while muted still unmutes.
    next.muted = false;
    change(next);
}

void VolumeControl::setPercent(int percent) {
    change(ListenerVolume{std::clamp(percent, 0, ListenerVolume::kMaxPercent), false});
}

void VolumeControl::setMuted(bool muted) {
    ListenerVolume next = volume_;
    next.muted = muted;
    change(next);
}

void VolumeControl::change(ListenerVolume volume) {
    if (volume == volume_)
        return;
    const ListenerVolume before = volume_;
    // Assigned before the calls below, because showToolTip and whoever answers the signal read the
    // new value from here.
    volume_ = volume;
    audio_.setListenerVolume(volume);
    // The level appears in the tooltip only while muted, so 40 % to 45 % unmuted leaves it alone;
    // looking at the old value too catches the unmuting.
    if (before.muted || volume.muted)
        showToolTip();
    storeTimer_.start(); // restarted by every change: stored once it rests
    emit changed(volume);
}

QCoro::Task<void> VolumeControl::store() {
    co_await storeListenerVolume(preferences_, volume_);
}
