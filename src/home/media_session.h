#pragma once

#include "audio/listener_volume.h"
#include "home/home_state.h"
#include "platform/media_controls.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CustomTrayListener;
class HomeBloc;
class VolumeControl;

// Keeps the desktop's media controls in step with the player, and turns their presses into what
// the player's own controls do:
//
// - PlayPause, Play, Pause and Stop are requests to play or pause from the media controls
//   (Stop pauses: a live stream has no stop of its own); HomeBloc::mayTogglePlay decides
//   whether they send `togglePlay`.
// - Raise shows the window as the tray's "show_window" does; Quit ends the program as its
//   "exit_app" does.
//
// - The desktop's volume sets the listener's level (and unmutes), as the wheel over the play
//   face does; the controls show the level, 0 while muted.
//
// What the controls show follows every published state and every volume change: see
// `describe`.
class MediaSession : public QObject {
    Q_OBJECT
public:
    // The state machine and the tray listener must outlive the session; it owns the controls.
    // `volume`, when given, must outlive the session too.
    MediaSession(HomeBloc& bloc, CustomTrayListener& trayListener,
                 std::unique_ptr<MediaControls> controls, VolumeControl* volume = nullptr,
                 QObject* parent = nullptr);
    ~MediaSession() override;

    // What the controls show of `state`: Stopped until the player reaches the station and
    // while it is offline, else Playing or Paused; the title on air (the station's name while
    // there is none) as `desktopText` makes it; play and pause offered while the player can
    // answer them. Every platform's controls take the title from here and from nowhere else.
    static MediaControlsState describe(const HomeState& state, const QString& station);
    // The same, with the level the desktop shows for `volume`.
    static MediaControlsState describe(const HomeState& state, const QString& station,
                                       ListenerVolume volume);

private:
    void onCommand(MediaControls::Command command);
    void onVolumeRequested(double volume);
    void publish();

    QPointer<HomeBloc> bloc_;
    CustomTrayListener& trayListener_;
    std::unique_ptr<MediaControls> controls_;
    QString station_;
    QPointer<VolumeControl> volume_;
};
