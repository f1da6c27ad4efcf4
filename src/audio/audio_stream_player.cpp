/*
 * Maps a processing state to fixed lower-case text; the switch has no default, so a value outside
 * the five enumerators ends at "unknown".
 */
#include "audio/audio_stream_player.h"

QString toString(AudioStreamPlayer::ProcessingState state) {
    using S = AudioStreamPlayer::ProcessingState;
    switch (state) {
    case S::idle:
        return QStringLiteral("idle");
    case S::loading:
        return QStringLiteral("loading");
    case S::buffering:
        return QStringLiteral("buffering");
    case S::ready:
        return QStringLiteral("ready");
    case S::completed:
        return QStringLiteral("completed");
    }
    return QStringLiteral("unknown");
}
