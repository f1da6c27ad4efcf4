/*
 * Translates between the player's published state and the plain values of a system overlay, and
 * maps button and hot-key numbers back to commands. A published state goes through displayOf, and
 * changesBetween then tells which parts differ from the last display. Nothing here keeps state, so
 * the caller holds what was last shown.
 */
#include "platform/media_transport.h"

namespace media_transport {

Display displayOf(const MediaControlsState& state) {
    Display display;
    // There is no default case: a status added without a case here would show as Stopped, the
    // initial value.
    switch (state.status) {
    case MediaControlsState::Status::Playing:
        display.status = PlaybackStatus::Playing;
        break;
    case MediaControlsState::Status::Paused:
        display.status = PlaybackStatus::Paused;
        break;
    case MediaControlsState::Status::Stopped:
        display.status = PlaybackStatus::Stopped;
        break;
    }
    display.title = state.title;
    display.artist = state.station;
    display.albumTitle = state.station;
    display.playEnabled = state.canPlay;
    display.pauseEnabled = state.canPause;
    display.stopEnabled = state.canPause;
    return display;
}

Changes changesBetween(const std::optional<Display>& shown, const Display& next) {
    if (!shown)
        return {true, true, true};
    Changes changes;
    changes.status = shown->status != next.status;
    changes.texts = shown->title != next.title || shown->artist != next.artist ||
                    shown->albumTitle != next.albumTitle;
    changes.buttons = shown->playEnabled != next.playEnabled ||
                      shown->pauseEnabled != next.pauseEnabled ||
                      shown->stopEnabled != next.stopEnabled;
    return changes;
}

std::optional<MediaControls::Command> commandForButton(int systemButton) {
    switch (systemButton) {
    case 0: // Play
        return MediaControls::Command::Play;
    case 1: // Pause
        return MediaControls::Command::Pause;
    case 2: // Stop
        return MediaControls::Command::Stop;
    default: // Record, FastForward, Rewind, Next, Previous, ChannelUp, ChannelDown, or unknown
        return std::nullopt;
    }
}

std::optional<MediaControls::Command> commandForHotKey(qintptr id) {
    // The range is checked while the id is still signed, because 0 - 1 cast to size_t would become
    // a huge index. Id 2 gives index 1, the Stop key.
    if (id < 1 || id > qintptr(kHotKeys.size()))
        return std::nullopt;
    return kHotKeys[std::size_t(id - 1)].command;
}

} // namespace media_transport
