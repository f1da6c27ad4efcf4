#pragma once

#include "platform/preference_store.h"

#include <QCoro/QCoroTask>
#include <QString>

// The listener's volume: a level from 0 to 100 % on a scale that sounds even to the ear, and
// whether it is muted. Muting keeps the level, to come back to.
struct ListenerVolume {
    static constexpr int kMaxPercent = 100;
    // One wheel notch, one key press.
    static constexpr int kStepPercent = 5;

    int percent = kMaxPercent;
    bool muted = false;

    // The level `notches` steps up (down for negative), within 0 to 100 %; the mute stays.
    ListenerVolume stepped(int notches) const;
    // The player's volume (0.0 to 1.0, the factor on the samples) for this level: 0 while
    // muted, else the level turned from the perceptual scale to the linear one.
    double linear() const;

    friend bool operator==(const ListenerVolume&, const ListenerVolume&) = default;
};

// Where the level and the mute are stored, beside "hide_in_tray".
inline QString volumePreference() {
    return QStringLiteral("volume");
}
inline QString mutedPreference() {
    return QStringLiteral("muted");
}

// The stored volume. A value that is missing, damaged or out of range reads as its default:
// 100 % and not muted (each of the two on its own).
QCoro::Task<ListenerVolume> readStoredListenerVolume(PreferenceStore& preferences);
// Stores both values; a failure of the store is thrown.
QCoro::Task<void> storeListenerVolume(PreferenceStore& preferences, ListenerVolume volume);
