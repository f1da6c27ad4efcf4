#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWindow;

// What the desktop's media controls (media keys, the lock screen, the sound menu, command-line
// controllers) show of the player.
struct MediaControlsState {
    enum class Status { Playing, Paused, Stopped };

    Status status = Status::Stopped;
    QString title;   // the title on air; empty while none is known
    QString station; // the station's name, shown where a player shows artist and album
    bool canPlay = false;
    bool canPause = false;
    // The listener's level as the desktop shows it, 0.0 to 1.0 on the perceptual scale the
    // player's own controls use; 0.0 while muted.
    double volume = 1.0;

    friend bool operator==(const MediaControlsState&, const MediaControlsState&) = default;
};

// The desktop's media controls for the player: the platform publishes what `publish` was given
// and reports the listener's presses as commands. Commands arrive on the event loop; the adapter
// decides nothing itself (the player's logic decides what a press does in the state it is in).
class MediaControls : public QObject {
    Q_OBJECT
public:
    enum class Command { PlayPause, Play, Pause, Stop, Raise, Quit };
    Q_ENUM(Command)

    using QObject::QObject;

    // Shows `state`; the platform is told only what changed since the last call.
    virtual void publish(const MediaControlsState& state) = 0;

signals:
    void commandReceived(MediaControls::Command command);
    // The desktop asks for this level (0.0 to 1.0 on the same scale as `volume`; not clamped).
    void volumeRequested(double volume);
};

// The platform's media controls, or null when it offers none here: then one info line says why
// and the player runs without them.
//   Linux:   the freedesktop media-player interface on the session bus (MprisMediaControls).
//   Windows: the system media transport controls of `window` (WindowsMediaControls), or where
//            they can't be had the media keys as hot keys (MediaHotKeys); see
//            windows_media_controls.h.
// `identity` is the player's name as the desktop lists it; `desktopEntry` the name of its
// desktop entry without ".desktop"; `window` the player's main window (may be null; Linux
// does not use it).
std::unique_ptr<MediaControls> createMediaControls(const QString& identity,
                                                   const QString& desktopEntry, QWindow* window);
