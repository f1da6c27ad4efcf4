#pragma once

#include <QtGlobal>

// The desktop media controls on Windows: the system media transport controls (the overlay that
// media keys, the volume flyout and the lock screen show). Designed here, not built yet: no
// Windows build runs where this program is developed, and the adapter must be tried on a real
// Windows desktop before it replaces the "off" branch of createMediaControls.
//
// How it is meant to work (Windows 10 1607 and later, C++/WinRT from the Windows SDK, so MSVC
// only: MinGW has no C++/WinRT headers; compile the .cpp under `if(MSVC)` and keep the "off"
// branch for other Windows compilers):
//
// Setting up, on the GUI thread, once the main window has a native handle:
//   - `ISystemMediaTransportControlsInterop` from the activation factory of
//     `Windows.Media.SystemMediaTransportControls`, then `GetForWindow(hwnd, ...)` with the
//     main window's `winId()`: a desktop program has no CoreWindow, so GetForCurrentView()
//     does not work for it;
//   - IsEnabled true; IsPlayEnabled, IsPauseEnabled and IsStopEnabled from `canPlay` and
//     `canPause` (Stop pauses, as on Linux); IsNextEnabled, IsPreviousEnabled false.
//
// publish(state), on every change:
//   - PlaybackStatus: Playing, Paused, or Stopped for Status::Stopped;
//   - DisplayUpdater: Type Music; MusicProperties.Title = title, Artist and AlbumTitle =
//     station; Thumbnail from the application icon (a RandomAccessStreamReference over the
//     icon file beside the program); then Update().
//
// Presses: the ButtonPressed event arrives on a thread of the system's pool, never the GUI
// thread. The handler only maps the button (Play, Pause, Stop) to a Command and hands it to the
// event loop with QMetaObject::invokeMethod(this, ..., Qt::QueuedConnection); everything else
// happens on the loop, as with every other input. The hardware Play/Pause key arrives as Play or
// Pause according to the PlaybackStatus last published. There is no Raise or Quit button: the
// overlay's click activates the window through the taskbar.
//
// Tearing down: revoke the ButtonPressed token and set IsEnabled false before the window's
// handle goes.

#if defined(Q_OS_WIN)

#include "platform/media_controls.h"

#include <QWindow>
#include <memory>

class WindowsMediaControls : public MediaControls {
    Q_OBJECT
public:
    // `window` is the player's main window; it must outlive the adapter. Throws Error when the
    // system offers no transport controls for the window.
    explicit WindowsMediaControls(QWindow& window, QObject* parent = nullptr);
    ~WindowsMediaControls() override;

    void publish(const MediaControlsState& state) override;

private:
    // The C++/WinRT objects (the controls, the ButtonPressed token) stay out of this header so
    // that the rest of the program never sees the Windows Runtime headers.
    struct Transport;
    std::unique_ptr<Transport> transport_;
    MediaControlsState state_;
};

#endif
