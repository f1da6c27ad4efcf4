#pragma once

#include <QString>
#include <cstddef>
#include <optional>

struct PlayInfoChanges;

// What is on air and how it is played: the title read from the station's title file (empty
// until one has been read), whether the listener asked for playback, and whether the
// high-quality stream is chosen. An immutable value.
class PlayInfo {
public:
    PlayInfo(QString title, bool isPlaying, bool isBestQuality);

    const QString& title() const { return title_; }
    bool isPlaying() const { return isPlaying_; }
    bool isBestQuality() const { return isBestQuality_; }

    // A copy with the named fields replaced: `info.copyWith({.isPlaying = true})`.
    PlayInfo copyWith(const PlayInfoChanges& changes) const;

    // "PlayInfo(title: ..., isPlaying: ..., isBestQuality: ...)"
    QString toString() const;

    friend bool operator==(const PlayInfo&, const PlayInfo&) = default;

private:
    QString title_;
    bool isPlaying_;
    bool isBestQuality_;
};

// The fields to replace in `PlayInfo::copyWith`; an unnamed field keeps its value.
struct PlayInfoChanges {
    std::optional<QString> title = {};
    std::optional<bool> isPlaying = {};
    std::optional<bool> isBestQuality = {};
};

size_t qHash(const PlayInfo& info, size_t seed = 0);
