#pragma once

#include "audio/play_info.h"
#include "home/api.h"

#include <QList>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

struct TimelineInfoChanges;
struct HomeStateChanges;

// Which day of the schedule is shown and its entries. An immutable value.
class TimelineInfo {
public:
    // The entries of a day, shared read-only between copies; null stands for "not loaded".
    using Entries = std::shared_ptr<const QList<Timeline>>;

    TimelineInfo(int selectedDayIndex, int nextProgramsCount,
                 std::optional<QList<Timeline>> timeline);

    // Position of the selected day in the configuration's `timeline.elements`.
    int selectedDayIndex() const { return selectedDayIndex_; }
    int nextProgramsCount() const { return nextProgramsCount_; }
    // The selected day's entries in file order, or null while none were loaded. Copies of this
    // value hand out the very same list.
    const Entries& timeline() const { return timeline_; }

    // A copy with the named fields replaced; `.timeline = std::optional<QList<Timeline>>()`
    // clears the entries, an unnamed field keeps its value (and the list stays shared).
    TimelineInfo copyWith(const TimelineInfoChanges& changes) const;

    // "TimelineInfo(selectedDayIndex: ..., nextProgramsCount: ..., timeline: [...] or null)"
    QString toString() const;

    // The entries compare element by element; no list differs from an empty one.
    friend bool operator==(const TimelineInfo& a, const TimelineInfo& b);

private:
    int selectedDayIndex_;
    int nextProgramsCount_;
    Entries timeline_;
};

struct TimelineInfoChanges {
    std::optional<int> selectedDayIndex = {};
    std::optional<int> nextProgramsCount = {};
    // Named with an empty inner value: no entries.
    std::optional<std::optional<QList<Timeline>>> timeline = {};
};

size_t qHash(const TimelineInfo& info, size_t seed = 0);

// The whole state of the player as the views see it. An immutable value; only the home state
// machine creates states.
// Looks odd, keep it: `lenght` is spelled so in the text form fixed for the logs, which
// test_home_state compares; it is carried and never changes.
class HomeState {
public:
    // The initial state: no configuration, an empty title, not playing, high quality, the first
    // day selected with nothing loaded, neither inited nor offline.
    HomeState();
    HomeState(std::optional<AppConfig> config, PlayInfo playInfo, bool isLoadingTimeline,
              int lenght, bool isInited, bool isOffline, TimelineInfo timelineInfo);

    const std::optional<AppConfig>& config() const { return config_; }
    const PlayInfo& playInfo() const { return playInfo_; }
    bool isLoadingTimeline() const { return isLoadingTimeline_; }
    int lenght() const { return lenght_; }
    bool isInited() const { return isInited_; }
    bool isOffline() const { return isOffline_; }
    const TimelineInfo& timelineInfo() const { return timelineInfo_; }

    // A copy with the named fields replaced: `state.copyWith({.isOffline = true})`;
    // `.config = std::optional<AppConfig>()` clears the configuration.
    HomeState copyWith(const HomeStateChanges& changes) const;

    // "HomeState(config: ..., playInfo: PlayInfo(...), isLoadingTimeline: ..., lenght: ...,
    // isInited: ..., isOffline: ..., timelineInfo: TimelineInfo(...))".
    // Looks odd, keep it: nothing in the program prints a state yet; this is the text form fixed
    // for the logs, field for field, and test_home_state compares it whole. The records' own
    // toString functions are reached through this one.
    QString toString() const;

    friend bool operator==(const HomeState&, const HomeState&) = default;

private:
    std::optional<AppConfig> config_;
    PlayInfo playInfo_;
    bool isLoadingTimeline_;
    int lenght_;
    bool isInited_;
    bool isOffline_;
    TimelineInfo timelineInfo_;
};

struct HomeStateChanges {
    // Named with an empty inner value: no configuration.
    std::optional<std::optional<AppConfig>> config = {};
    std::optional<PlayInfo> playInfo = {};
    std::optional<bool> isLoadingTimeline = {};
    std::optional<int> lenght = {};
    std::optional<bool> isInited = {};
    std::optional<bool> isOffline = {};
    std::optional<TimelineInfo> timelineInfo = {};
};

// Consistent with ==, like every record's (so a state can key a QHash or QSet), from the records'
// own qHash functions. Looks odd, keep it: nothing in the program hashes a state;
// test_home_state checks that equal states hash alike.
size_t qHash(const HomeState& state, size_t seed = 0);

// The events of the home state machine, one type per variant. Text forms read
// "HomeEvent.<variant>(<field>: <value>, ...)".
namespace HomeEvents {

// Start-up, and the retries after a start-up that found the server unreachable.
struct Init {
    QString toString() const;
    friend bool operator==(const Init&, const Init&) = default;
};

// Play when paused, pause when playing.
struct TogglePlay {
    QString toString() const;
    friend bool operator==(const TogglePlay&, const TogglePlay&) = default;
};

// Switch to the high-quality (true) or the low-quality (false) stream.
struct ToggleQuality {
    bool isBestQuality;
    QString toString() const;
    friend bool operator==(const ToggleQuality&, const ToggleQuality&) = default;
};

// Show the day at `index` of the configuration's `timeline.elements`. Every sender passes an
// empty `timelineFileName`; the day's file is found by `index`.
struct SelectDay {
    int index;
    QString timelineFileName;
    QString toString() const;
    friend bool operator==(const SelectDay&, const SelectDay&) = default;
};

// Replace the whole now-playing record.
struct UpdatePlayingInfo {
    PlayInfo playingInfo;
    QString toString() const;
    friend bool operator==(const UpdatePlayingInfo&, const UpdatePlayingInfo&) = default;
};

} // namespace HomeEvents

using HomeEvent = std::variant<HomeEvents::Init, HomeEvents::TogglePlay, HomeEvents::ToggleQuality,
                               HomeEvents::SelectDay, HomeEvents::UpdatePlayingInfo>;

namespace HomeEvents {
// Declared here so that lookup by argument finds them for a HomeEvent.
// Looks odd, keep it: nothing in the program prints an event yet, but "HomeEvent.togglePlay()"
// and the rest are the text forms fixed for the logs; test_home_state pins each one and hashes
// them.
QString toString(const HomeEvent& event);
size_t qHash(const HomeEvent& event, size_t seed = 0);
} // namespace HomeEvents
