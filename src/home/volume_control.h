#pragma once

#include "audio/listener_volume.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class AppLocalizations;
class AudioRepositoryImpl;
class CustomTrayListener;
class PreferenceStore;

struct VolumeControlTimings {
    // A change is stored once the volume has rested this long (not on every wheel notch).
    std::chrono::milliseconds storeAfter{1000};
};

// The listener's volume, as the wheel over the play face, the keys, the desktop's media controls
// and the wheel over the tray icon change it. Every change goes to the audio repository at once
// and is stored (keys "volume" and "muted") after it has rested, or as the program ends. A step or
// a level set from the desktop also unmutes: a listener who turns the volume wants to hear it.
// While muted, the tray icon's tooltip names the level.
//
// Starts from the audio repository's volume (read from the store at start).
class VolumeControl : public QObject {
    Q_OBJECT
public:
    // The collaborators must outlive the control.
    VolumeControl(AudioRepositoryImpl& audio, CustomTrayListener& trayListener,
                  PreferenceStore& preferences, VolumeControlTimings timings = {},
                  QObject* parent = nullptr);

    ListenerVolume volume() const { return volume_; }

    // `notches` steps of 5 % up (down for negative), within 0 to 100 %; unmutes.
    void step(int notches);
    // The level, 0 to 100 % (clamped); unmutes.
    void setPercent(int percent);
    void setMuted(bool muted);
    void toggleMute() { setMuted(!volume_.muted); }

    // The tray icon's tooltip for `volume`: the station's name, and while muted the level too.
    static QString toolTip(const AppLocalizations& texts, ListenerVolume volume);

signals:
    void changed(ListenerVolume volume);

private:
    void change(ListenerVolume volume);
    // The tray icon's tooltip for the current volume.
    void showToolTip();
    QCoro::Task<void> store();

    AudioRepositoryImpl& audio_;
    CustomTrayListener& trayListener_;
    PreferenceStore& preferences_;
    ListenerVolume volume_;
    QTimer storeTimer_;
};
