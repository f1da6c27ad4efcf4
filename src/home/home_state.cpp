/*
 * Builds, copies, compares, prints and hashes the values that make up the player's state, and
 * prints and hashes the events that drive it. Every copyWith starts from a full copy and
 * overwrites just the fields its changes struct names, so the source value stays as it was. The
 * entries of a day sit behind a shared pointer, so copying a state copies a pointer to them and
 * not the list. Equality looks through that pointer at the entries, and the hash functions follow
 * the same reading so that equal values hash alike.
 */
#include "home/home_state.h"

#include <QHashFunctions>
#include <QStringList>
#include <utility>

namespace {

// QString::number would show a bool as 1 or 0; the text forms need the words.
QString flag(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps "not loaded" apart from "loaded but empty": no value becomes a null pointer, while an
// empty list becomes a pointer to an empty list. The list is const from here on, because several
// copies may point to it.
TimelineInfo::Entries share(std::optional<QList<Timeline>> entries) {
    if (!entries)
        return nullptr;
    return std::make_shared<const QList<Timeline>>(std::move(*entries));
}

} // namespace

TimelineInfo::TimelineInfo(int selectedDayIndex, int nextProgramsCount,
                           std::optional<QList<Timeline>> timeline)
    : selectedDayIndex_(selectedDayIndex)
    , nextProgramsCount_(nextProgramsCount)
    , timeline_(share(std::move(timeline))) {}

TimelineInfo TimelineInfo::copyWith(const TimelineInfoChanges& changes) const {
    TimelineInfo copy = *this;
    if (changes.selectedDayIndex)
        copy.selectedDayIndex_ = *changes.selectedDayIndex;
    if (changes.nextProgramsCount)
        copy.nextProgramsCount_ = *changes.nextProgramsCount;
    // The outer optional says whether the field was named and the inner one whether there are
    // entries, so a named empty value reaches share as nullopt and clears the pointer. A named
    // list gets a shared pointer of its own and leaves the source's entries untouched.
    if (changes.timeline)
        copy.timeline_ = share(*changes.timeline);
    return copy;
}

QString TimelineInfo::toString() const {
    // "null" stays for entries that were not loaded; a loaded list without entries prints as "[]".
    QString entries = QStringLiteral("null");
    if (timeline_) {
        QStringList parts;
        for (const Timeline& t : *timeline_)
            parts << t.toString();
        entries = QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    return QStringLiteral("TimelineInfo(selectedDayIndex: ") + QString::number(selectedDayIndex_) +
           QStringLiteral(", nextProgramsCount: ") + QString::number(nextProgramsCount_) +
           QStringLiteral(", timeline: ") + entries + QStringLiteral(")");
}

bool operator==(const TimelineInfo& a, const TimelineInfo& b) {
    if (a.selectedDayIndex_ != b.selectedDayIndex_ || a.nextProgramsCount_ != b.nextProgramsCount_)
        return false;
    // With either pointer null the values are equal only if both are. This has to come before the
    // dereference below.
    if (!a.timeline_ || !b.timeline_)
        return !a.timeline_ && !b.timeline_;
    // Compares contents and not pointers, so two separate loads of the same entries are equal.
    return *a.timeline_ == *b.timeline_;
}

// The flag for a present list separates null from an empty list, which otherwise would both add
// nothing. Entries are folded into the running seed one after the other, so their order counts.
size_t qHash(const TimelineInfo& info, size_t seed) {
    seed = qHashMulti(seed, QStringLiteral("TimelineInfo"), info.selectedDayIndex(),
                      info.nextProgramsCount(), info.timeline() != nullptr);
    if (info.timeline())
        for (const Timeline& t : *info.timeline())
            seed = qHashMulti(seed, t);
    return seed;
}

HomeState::HomeState()
    : HomeState(std::nullopt, PlayInfo(QString(), false, true), false, 0, false, false,
                TimelineInfo(0, 0, std::nullopt)) {}

HomeState::HomeState(std::optional<AppConfig> config, PlayInfo playInfo, bool isLoadingTimeline,
                     int lenght, bool isInited, bool isOffline, TimelineInfo timelineInfo)
    : config_(std::move(config))
    , playInfo_(std::move(playInfo))
    , isLoadingTimeline_(isLoadingTimeline)
    , lenght_(lenght)
    , isInited_(isInited)
    , isOffline_(isOffline)
    , timelineInfo_(std::move(timelineInfo)) {}

HomeState HomeState::copyWith(const HomeStateChanges& changes) const {
    HomeState copy = *this;
    // Same double optional as for the entries: unnamed keeps the configuration, named with an
    // empty inner value removes it.
    if (changes.config)
        copy.config_ = *changes.config;
    if (changes.playInfo)
        copy.playInfo_ = *changes.playInfo;
    if (changes.isLoadingTimeline)
        copy.isLoadingTimeline_ = *changes.isLoadingTimeline;
    if (changes.lenght)
        copy.lenght_ = *changes.lenght;
    if (changes.isInited)
        copy.isInited_ = *changes.isInited;
    if (changes.isOffline)
        copy.isOffline_ = *changes.isOffline;
    // Replaces the whole record. To change one part of it, derive the new record from the old:
    // with state.timelineInfo().copyWith({.selectedDayIndex = 2}) passed here, the index becomes 2
    // while the count and the shared entries stay.
    if (changes.timelineInfo)
        copy.timelineInfo_ = *changes.timelineInfo;
    return copy;
}

QString HomeState::toString() const {
    const QString config = config_ ? config_->toString() : QStringLiteral("null");
    return QStringLiteral("HomeState(config: ") + config + QStringLiteral(", playInfo: ") +
           playInfo_.toString() + QStringLiteral(", isLoadingTimeline: ") +
           flag(isLoadingTimeline_) + QStringLiteral(", lenght: ") + QString::number(lenght_) +
           QStringLiteral(", isInited: ") + flag(isInited_) + QStringLiteral(", isOffline: ") +
           flag(isOffline_) + QStringLiteral(", timelineInfo: ") + timelineInfo_.toString() +
           QStringLiteral(")");
}

// Covers the same seven fields as the defaulted equality. Leaving one out would merely add
// collisions, but mixing in something equality ignores would let equal states hash differently.
size_t qHash(const HomeState& state, size_t seed) {
    seed = qHashMulti(seed, QStringLiteral("HomeState"), state.config().has_value());
    if (state.config())
        seed = qHashMulti(seed, *state.config());
    return qHashMulti(seed, state.playInfo(), state.isLoadingTimeline(), state.lenght(),
                      state.isInited(), state.isOffline(), state.timelineInfo());
}

namespace HomeEvents {

QString Init::toString() const {
    return QStringLiteral("HomeEvent.init()");
}

QString TogglePlay::toString() const {
    return QStringLiteral("HomeEvent.togglePlay()");
}

QString ToggleQuality::toString() const {
    return QStringLiteral("HomeEvent.toggleQuality(isBestQuality: ") + flag(isBestQuality) +
           QStringLiteral(")");
}

// The file name is printed without quotes, so an empty one leaves nothing after the colon:
// "HomeEvent.selectDay(index: 2, timelineFileName: )".
QString SelectDay::toString() const {
    return QStringLiteral("HomeEvent.selectDay(index: ") + QString::number(index) +
           QStringLiteral(", timelineFileName: ") + timelineFileName + QStringLiteral(")");
}

QString UpdatePlayingInfo::toString() const {
    return QStringLiteral("HomeEvent.updatePlayingInfo(playingInfo: ") + playingInfo.toString() +
           QStringLiteral(")");
}

// Each alternative of the variant must have its own toString, or this visit does not compile.
QString toString(const HomeEvent& event) {
    return std::visit([](const auto& e) { return e.toString(); }, event);
}

size_t qHash(const HomeEvent& event, size_t seed) {
    // The index tells apart events whose fields would hash alike. Init and TogglePlay have no
    // fields at all and differ only by their indexes 0 and 1.
    seed = qHashMulti(seed, QStringLiteral("HomeEvent"), event.index());
    return std::visit(
        [seed](const auto& e) -> size_t {
            using E = std::decay_t<decltype(e)>;
            // E is the type without const and reference; with them the comparisons would never
            // match. An event type without a branch of its own falls to the last one and is hashed
            // by index alone, so a new event with fields needs a branch here.
            if constexpr (std::is_same_v<E, ToggleQuality>)
                return qHashMulti(seed, e.isBestQuality);
            else if constexpr (std::is_same_v<E, SelectDay>)
                return qHashMulti(seed, e.index, e.timelineFileName);
            else if constexpr (std::is_same_v<E, UpdatePlayingInfo>)
                return qHashMulti(seed, e.playingInfo);
            else
                return seed;
        },
        event);
}

} // namespace HomeEvents
