#pragma once

#include <QtGlobal>

// The desktop media controls on Windows.
//
// WindowsMediaControls: the system media transport controls, the overlay that media keys, the
// volume flyout and the lock screen show (Windows 10 and later). It is reached without C++/WinRT,
// through the ABI interfaces declared in winrt_media_abi.h:
//   - set up on the GUI thread with the main window's native handle: the activation factory of
//     `Windows.Media.SystemMediaTransportControls`, its interop interface, GetForWindow(hwnd)
//     (a desktop program has no CoreWindow, so GetForCurrentView() does not work for it); then
//     IsEnabled true, Next and Previous off, the display's type Music;
//   - publish(state) tells the controls only what changed (media_transport.h decides what they
//     show): PlaybackStatus; IsPlayEnabled, IsPauseEnabled and IsStopEnabled; the title and,
//     as artist and album, the station, then one Update() of the display;
//   - presses: ButtonPressed arrives on a thread of the system's pool, never the GUI thread. The
//     handler only maps the button (Play, Pause, Stop) to a Command and posts it to the event
//     loop, where it is emitted if the adapter still exists; everything else happens on the
//     loop, as with every other input. The keyboard's play/pause key arrives as Play or Pause
//     according to the status last published. There is no Raise or Quit button: a click on the
//     overlay activates the window through the taskbar;
//   - torn down: the ButtonPressed registration is revoked first, then IsEnabled set false.
//
// MediaHotKeys: where the transport controls can't be had (Wine, a Windows without them), the
// play/pause and stop keys are registered as hot keys of the GUI thread (RegisterHotKey), so
// that they work while the window is hidden; a native event filter on the GUI thread turns
// WM_HOTKEY into commands. It shows nothing. While it holds them, the keys reach no other
// program: it is the fallback only. (A press while a modal loop of the system runs, such as a
// window being dragged, is lost: that loop drops the messages that belong to no window.)

#if defined(Q_OS_WIN)

#include "platform/media_controls.h"
#include "platform/media_transport.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QWindow>
#include <memory>
#include <optional>

namespace winrt_media {
struct IButtonPressedHandler;
}

class WindowsMediaControls : public MediaControls {
    Q_OBJECT
public:
    // The controls of `window`, the player's main window, which must keep its native handle
    // while the adapter lives. Throws Error, naming the step and its HRESULT, when the system
    // offers no transport controls for the window.
    explicit WindowsMediaControls(QWindow& window, QObject* parent = nullptr);
    ~WindowsMediaControls() override;

    void publish(const MediaControlsState& state) override;

    // What the controls were last told; none before the first publish.
    const std::optional<media_transport::Display>& shown() const { return shown_; }

private:
    // The ABI objects (the controls, their display, the ButtonPressed token) stay out of this
    // header so that the rest of the program never sees the Windows Runtime headers.
    struct Transport;
    std::unique_ptr<Transport> transport_;
    std::optional<media_transport::Display> shown_;
};

class MediaHotKeys : public MediaControls, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Registers every key of media_transport::kHotKeys that no other program holds. Throws Error
    // when none could be registered.
    explicit MediaHotKeys(QObject* parent = nullptr);
    ~MediaHotKeys() override;

    // The hot keys show nothing.
    void publish(const MediaControlsState& state) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The virtual keys held, in the order of media_transport::kHotKeys.
    const QList<unsigned>& heldKeys() const { return heldKeys_; }

private:
    QList<int> ids_;
    QList<unsigned> heldKeys_;
};

// The transport controls of `window`, else the media keys as hot keys, else null; one info line
// says which (and why the better ones could not be had).
std::unique_ptr<MediaControls> createWindowsMediaControls(QWindow* window);

// The handler that WindowsMediaControls registers for ButtonPressed, posting to `target`; a new
// object with one reference, for the caller to release. Its Invoke may be called on any thread.
winrt_media::IButtonPressedHandler* newButtonPressedHandler(MediaControls* target);

#endif
