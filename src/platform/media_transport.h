#pragma once

#include "platform/media_controls.h"

#include <QString>
#include <array>
#include <optional>

// How the player meets the Windows media overlay (the system media transport controls) and the
// keyboard's media keys, as plain values: the Windows adapter (windows_media_controls.h) only
// carries them to and from the system, so what they decide is checked on every platform. The
// numbers are the system's own (Windows.Media's enumerations, the virtual-key codes), so the
// adapter hands them over as they are.
namespace media_transport {

// Windows.Media.MediaPlaybackStatus, the values the player uses.
enum class PlaybackStatus { Stopped = 2, Playing = 3, Paused = 4 };

// What the overlay shows of a published state.
struct Display {
    PlaybackStatus status = PlaybackStatus::Stopped;
    QString title;      // the title on air (the station's name while there is none)
    QString artist;     // the station, where a music player shows the artist
    QString albumTitle; // and the album
    bool playEnabled = false;
    bool pauseEnabled = false;
    // Stop pauses, as on Linux: offered whenever pause is.
    bool stopEnabled = false;

    friend bool operator==(const Display&, const Display&) = default;
};

Display displayOf(const MediaControlsState& state);

// What the overlay must be told again to go from `shown` to `next`: every part when nothing was
// shown yet, else the parts that differ. The texts go together, with one update of the display.
struct Changes {
    bool status = false;
    bool texts = false;
    bool buttons = false;

    bool any() const { return status || texts || buttons; }
    friend bool operator==(const Changes&, const Changes&) = default;
};

Changes changesBetween(const std::optional<Display>& shown, const Display& next);

// The command of a press on the overlay's button `systemButton` (a
// Windows.Media.SystemMediaTransportControlsButton): Play, Pause and Stop; none for the buttons
// a live stream doesn't offer (next, previous, record, seeking, channels) or doesn't know.
std::optional<MediaControls::Command> commandForButton(int systemButton);

// Where the overlay can't be had, the media keys are taken as hot keys of the program, which
// reach it while its window is hidden. Each has the id `index + 1` in this list.
struct HotKey {
    unsigned virtualKey;
    MediaControls::Command command;
};
inline constexpr std::array<HotKey, 2> kHotKeys{{
    {0xB3, MediaControls::Command::PlayPause}, // VK_MEDIA_PLAY_PAUSE
    {0xB2, MediaControls::Command::Stop},      // VK_MEDIA_STOP
}};

// The command of the hot key with id `id` (WM_HOTKEY's wParam), or none for another id.
std::optional<MediaControls::Command> commandForHotKey(qintptr id);

} // namespace media_transport
