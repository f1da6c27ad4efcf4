/*
 * Derives changed copies, text and a hash from one immutable value, leaving the original
 * untouched.
 */
#include "audio/play_info.h"

#include <QHashFunctions>
#include <utility>

PlayInfo::PlayInfo(QString title, bool isPlaying, bool isBestQuality)
    : title_(std::move(title))
    , isPlaying_(isPlaying)
    , isBestQuality_(isBestQuality) {}

PlayInfo PlayInfo::copyWith(const PlayInfoChanges& changes) const {
    // value_or tests presence, not content: a given false or empty title still replaces the old
    // value.
    return PlayInfo(changes.title.value_or(title_), changes.isPlaying.value_or(isPlaying_),
                    changes.isBestQuality.value_or(isBestQuality_));
}

QString PlayInfo::toString() const {
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("PlayInfo(title: ") + title_ + QStringLiteral(", isPlaying: ") +
           flag(isPlaying_) + QStringLiteral(", isBestQuality: ") + flag(isBestQuality_) +
           QStringLiteral(")");
}

size_t qHash(const PlayInfo& info, size_t seed) {
    // Mixes in the three fields the defaulted == compares, so equal values hash alike under one
    // seed.
    return qHashMulti(seed, QStringLiteral("PlayInfo"), info.title(), info.isPlaying(),
                      info.isBestQuality());
}
