/*
 * Steps the listener's volume, turns it into the player's factor, and loads and saves its two
 * preferences one after the other. Both coroutines hold the store by reference across their
 * awaits, so it must outlive them.
 */
#include "audio/listener_volume.h"

#include "common/log.h"

#include <QAudio>
#include <algorithm>

ListenerVolume ListenerVolume::stepped(int notches) const {
    ListenerVolume next = *this;
    // Clamped after the step: 98 and one notch up gives 103, kept as 100.
    next.percent = std::clamp(percent + notches * kStepPercent, 0, kMaxPercent);
    return next;
}

double ListenerVolume::linear() const {
    if (muted)
        return 0.0;
    // The field is public and may hold any number, so it is clamped again; dividing as floats
    // keeps 50 of 100 at 0.5, which becomes about 0.15 linear.
    const float level = float(std::clamp(percent, 0, kMaxPercent)) / float(kMaxPercent);
    return double(
        QAudio::convertVolume(level, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale));
}

QCoro::Task<ListenerVolume> readStoredListenerVolume(PreferenceStore& preferences) {
    ListenerVolume volume;
    const QString levelKey = volumePreference();
    const std::optional<int> percent = co_await preferences.getInt(levelKey);
    // A stored 101 is logged and leaves the default in place; a missing value does so silently.
    if (percent && *percent >= 0 && *percent <= ListenerVolume::kMaxPercent)
        volume.percent = *percent;
    else if (percent)
        Log::error(QStringLiteral("Preference \"%1\" out of range (%2): read as %3 %")
                       .arg(levelKey)
                       .arg(*percent)
                       .arg(ListenerVolume::kMaxPercent));
    const QString mutedKey = mutedPreference();
    const std::optional<bool> muted = co_await preferences.getBool(mutedKey);
    volume.muted = muted.value_or(false);
    co_return volume;
}

QCoro::Task<void> storeListenerVolume(PreferenceStore& preferences, ListenerVolume volume) {
    const QString levelKey = volumePreference();
    // Two separate writes: if this one throws, the mute isn't written; if the second throws, the
    // new level stays beside the old mute.
    co_await preferences.setInt(levelKey, volume.percent);
    const QString mutedKey = mutedPreference();
    co_await preferences.setBool(mutedKey, volume.muted);
}
