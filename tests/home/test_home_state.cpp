/*
 * Checks the home state and event types as plain values: their text forms, partial copies through
 * copyWith, equality and hashing. Two helpers build the sample entry and configuration that the
 * tests reuse. Table-driven tests come in pairs: a slot ending in _data fills the rows, and Qt
 * Test then runs the slot of the same name once per row, which reads the columns back by name. No
 * slot leaves anything behind for another, so they can run alone or in any order. Texts are
 * compared in full, so renaming or reordering a printed field fails here.
 */
#include "home/home_state.h"

#include <QTest>
#include <type_traits>

namespace {

// The third argument stays empty, which the text form shows as "endTime: null".
Timeline entry(const QString& name, const QString& start) {
    return Timeline(name, start, {});
}

// Each call builds a new day list, so two results have equal texts but compare unequal. A test
// that needs equal configurations must keep one result and copy it.
AppConfig sampleConfig() {
    return AppConfig(QStringLiteral("sub"), QStringLiteral("http://s/hi"),
                     QStringLiteral("http://s/low"), QStringLiteral("/programs.json"),
                     QStringLiteral("meta.json"),
                     Social(QStringLiteral("tg://x"), QStringLiteral("viber://y"),
                            QStringLiteral("whatsapp://z")),
                     TimelineIndex(QList<TimelineDay>{TimelineDay(QStringLiteral("01.02"),
                                                                  QStringLiteral("d1.json"))},
                                   QStringLiteral("/days/")),
                     QStringLiteral("send"));
}

} // namespace

class TestHomeState : public QObject {
    Q_OBJECT
private slots:
    // Pins the defaults: best quality starts as true, and the missing configuration and entries
    // print as null. The spelling "lenght" is part of the text form and has to match here.
    void initialStatePrintsItsFields() {
        QCOMPARE(HomeState().toString(),
                 QStringLiteral(
                     "HomeState(config: null, playInfo: PlayInfo(title: , isPlaying: false, "
                     "isBestQuality: true), isLoadingTimeline: false, lenght: 0, isInited: false, "
                     "isOffline: false, timelineInfo: TimelineInfo(selectedDayIndex: 0, "
                     "nextProgramsCount: 0, timeline: null))"));
    }

    void textForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("play info")
            << PlayInfo(QStringLiteral("Song"), true, false).toString()
            << "PlayInfo(title: Song, isPlaying: true, isBestQuality: false)";
        // The second entry has no name and prints "name: null", so a missing name stays visible in
        // the text.
        QTest::newRow("timeline info with entries")
            << TimelineInfo(2, 0,
                            QList<Timeline>{entry("News", "08:00"), Timeline({}, "09:00", {})})
                   .toString()
            << "TimelineInfo(selectedDayIndex: 2, nextProgramsCount: 0, timeline: "
               "[Timeline(name: News, startTime: 08:00, endTime: null), "
               "Timeline(name: null, startTime: 09:00, endTime: null)])";
        // An empty list prints as [], while a missing one prints as null. The index -1 is printed
        // as given, without clamping.
        QTest::newRow("timeline info with no entries")
            << TimelineInfo(-1, 0, QList<Timeline>{}).toString()
            << "TimelineInfo(selectedDayIndex: -1, nextProgramsCount: 0, timeline: [])";
        // The configuration's text comes from its own toString(), so this row checks how it is
        // nested, not how it is formatted. Designated initialisers must follow the order in which
        // the fields are declared: config before isInited.
        QTest::newRow("state with a configuration")
            << HomeState().copyWith({.config = sampleConfig(), .isInited = true}).toString()
            << "HomeState(config: " + sampleConfig().toString() +
                   ", playInfo: PlayInfo(title: , isPlaying: false, isBestQuality: true), "
                   "isLoadingTimeline: false, lenght: 0, isInited: true, isOffline: false, "
                   "timelineInfo: TimelineInfo(selectedDayIndex: 0, nextProgramsCount: 0, "
                   "timeline: null))";
        QTest::newRow("init") << toString(HomeEvent{HomeEvents::Init{}}) << "HomeEvent.init()";
        QTest::newRow("togglePlay")
            << toString(HomeEvent{HomeEvents::TogglePlay{}}) << "HomeEvent.togglePlay()";
        QTest::newRow("toggleQuality") << toString(HomeEvent{HomeEvents::ToggleQuality{false}})
                                       << "HomeEvent.toggleQuality(isBestQuality: false)";
        QTest::newRow("selectDay") << toString(HomeEvent{HomeEvents::SelectDay{3, "d.json"}})
                                   << "HomeEvent.selectDay(index: 3, timelineFileName: d.json)";
        // A null file name prints as nothing at all, unlike the null name of a schedule entry,
        // which prints as null.
        QTest::newRow("selectDay with empty name")
            << toString(HomeEvent{HomeEvents::SelectDay{-1, QString()}})
            << "HomeEvent.selectDay(index: -1, timelineFileName: )";
        QTest::newRow("updatePlayingInfo")
            << toString(HomeEvent{HomeEvents::UpdatePlayingInfo{PlayInfo("T", false, true)}})
            << "HomeEvent.updatePlayingInfo(playingInfo: PlayInfo(title: T, isPlaying: false, "
               "isBestQuality: true))";
    }
    void textForms() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    // A field that isn't named in the braces keeps its value. For a field that may be absent,
    // naming it with an empty optional clears it, which is not the same as leaving it out.
    void copyWithReplacesOnlyNamedFields() {
        const AppConfig config = sampleConfig();
        // Apart from the two zero counts, these values differ from the defaults, so a copyWith
        // that fell back to a default instead of the base would fail the comparisons below.
        const HomeState base(config, PlayInfo("T", true, false), true, 0, true, true,
                             TimelineInfo(1, 0, QList<Timeline>{entry("a", "01:00")}));
        QCOMPARE(base.copyWith({}), base);

        const HomeState offline = base.copyWith({.isOffline = false});
        QCOMPARE(offline.isOffline(), false);
        // Switching the flag from true to false and back must give the base again, which shows
        // that no other field moved on the way.
        QCOMPARE(offline.copyWith({.isOffline = true}), base);
        QVERIFY(offline.config() == config); // unnamed: kept

        // The empty optional is written with its full type so that it reads as "replace with none"
        // and not as "keep".
        const HomeState cleared = base.copyWith({.config = std::optional<AppConfig>()});
        QVERIFY(!cleared.config().has_value());
        QCOMPARE(cleared.playInfo(), base.playInfo());
        QCOMPARE(cleared.timelineInfo(), base.timelineInfo());
        QVERIFY(cleared != base);

        // A null string is a real replacement too: the title goes from "T" to null while both
        // flags stay.
        const PlayInfo info = base.playInfo().copyWith({.title = QString()});
        QCOMPARE(info, PlayInfo(QString(), true, false));
        QCOMPARE(base.playInfo().copyWith({.isPlaying = false, .isBestQuality = true}),
                 PlayInfo("T", false, true));

        // Clearing the entries leaves a null pointer, not an empty list, and the selected day
        // stays 1.
        const TimelineInfo noEntries =
            base.timelineInfo().copyWith({.timeline = std::optional<QList<Timeline>>()});
        QVERIFY(noEntries.timeline() == nullptr);
        QCOMPARE(noEntries.selectedDayIndex(), 1);
        QCOMPARE(base.timelineInfo().copyWith({.selectedDayIndex = 4}).selectedDayIndex(), 4);
    }

    // Compares addresses, not contents: copies must point to the very same list, so copying a
    // state doesn't duplicate its entries. Sharing works only while nobody can change the list
    // through one copy, and the static_assert holds that at compile time.
    void entriesAreSharedReadOnlyBetweenCopies() {
        const TimelineInfo info(0, 0, QList<Timeline>{entry("a", "01:00"), entry("b", "02:00")});
        static_assert(std::is_const_v<TimelineInfo::Entries::element_type>);
        const TimelineInfo copy = info.copyWith({.selectedDayIndex = 3});
        QCOMPARE(copy.timeline().get(), info.timeline().get());
        const HomeState state = HomeState().copyWith({.timelineInfo = info});
        const HomeState next = state.copyWith({.isLoadingTimeline = true});
        // The pointer has now passed from the timeline info into a state, and from there into a
        // copy that names another field.
        QCOMPARE(next.timelineInfo().timeline().get(), info.timeline().get());
    }

    void timelineInfoEquality_data() {
        QTest::addColumn<TimelineInfo>("a");
        QTest::addColumn<TimelineInfo>("b");
        QTest::addColumn<bool>("equal");
        const QList<Timeline> ab{entry("a", "01:00"), entry("b", "02:00")};
        const QList<Timeline> ba{entry("b", "02:00"), entry("a", "01:00")};
        // The two values are built separately instead of copied from one another, so equality has
        // to look at the entries and can't rest on a shared pointer.
        QTest::newRow("two lists of equal entries")
            << TimelineInfo(1, 0, ab) << TimelineInfo(1, 0, QList<Timeline>(ab)) << true;
        QTest::newRow("same entries in another order")
            << TimelineInfo(1, 0, ab) << TimelineInfo(1, 0, ba) << false;
        // No list and an empty list are different values, just as they print differently as null
        // and [].
        QTest::newRow("none and empty")
            << TimelineInfo(0, 0, std::nullopt) << TimelineInfo(0, 0, QList<Timeline>{}) << false;
        QTest::newRow("none and none")
            << TimelineInfo(0, 0, std::nullopt) << TimelineInfo(0, 0, std::nullopt) << true;
        QTest::newRow("another day") << TimelineInfo(1, 0, ab) << TimelineInfo(2, 0, ab) << false;
        QTest::newRow("another count") << TimelineInfo(1, 0, ab) << TimelineInfo(1, 1, ab) << false;
        // Both sides have the same name and start time. Putting a Program into a list of Timeline
        // must therefore keep its kind, or the two would compare equal.
        QTest::newRow("a program is not a schedule entry")
            << TimelineInfo(0, 0, QList<Timeline>{Program("a", "01:00", {})})
            << TimelineInfo(0, 0, QList<Timeline>{entry("a", "01:00")}) << false;
    }
    void timelineInfoEquality() {
        QFETCH(TimelineInfo, a);
        QFETCH(TimelineInfo, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Asked both ways round, because a comparison that favours its left side could pass in one
        // direction only.
        QCOMPARE(b == a, equal);
        // Only equal values must hash alike. Unequal ones may collide, so nothing is asked of
        // their hashes.
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
        // Inside a state the same rule holds.
        QCOMPARE(HomeState().copyWith({.timelineInfo = a}) ==
                     HomeState().copyWith({.timelineInfo = b}),
                 equal);
    }

    // Each row changes one thing in a default state, so a field left out of the comparison fails
    // under its own name. A new field in the state needs a row here.
    void stateEquality_data() {
        QTest::addColumn<HomeState>("changed");
        const HomeState s;
        QTest::newRow("config") << s.copyWith({.config = sampleConfig()});
        QTest::newRow("title") << s.copyWith({.playInfo = PlayInfo("x", false, true)});
        // QString treats a null and an empty text as equal, so the "" here doesn't count as a
        // change and only the playing flag differs.
        QTest::newRow("playing") << s.copyWith({.playInfo = PlayInfo("", true, true)});
        QTest::newRow("quality") << s.copyWith({.playInfo = PlayInfo("", false, false)});
        QTest::newRow("loading") << s.copyWith({.isLoadingTimeline = true});
        QTest::newRow("lenght") << s.copyWith({.lenght = 1});
        QTest::newRow("inited") << s.copyWith({.isInited = true});
        QTest::newRow("offline") << s.copyWith({.isOffline = true});
        QTest::newRow("day") << s.copyWith({.timelineInfo = TimelineInfo(1, 0, std::nullopt)});
        // Day and count stay 0, so the only difference is an empty list where the initial state
        // has none.
        QTest::newRow("entries") << s.copyWith(
            {.timelineInfo = TimelineInfo(0, 0, QList<Timeline>{})});
    }
    void stateEquality() {
        QFETCH(HomeState, changed);
        const HomeState initial;
        QVERIFY(changed != initial);
        QVERIFY(changed != HomeState());
        // A state rebuilt field by field equals the original and hashes alike.
        const HomeState rebuilt(changed.config(), changed.playInfo(), changed.isLoadingTimeline(),
                                changed.lenght(), changed.isInited(), changed.isOffline(),
                                changed.timelineInfo());
        // In the "config" row this holds because the configuration is copied from the changed
        // state. A second sampleConfig() would compare unequal.
        QCOMPARE(rebuilt, changed);
        QCOMPARE(qHash(rebuilt), qHash(changed));
    }

    void configsFromTwoReadingsDiffer() {
        // Two configurations with equal texts but their own day lists are different values, so a
        // state holding a freshly read configuration is a new state.
        const HomeState a = HomeState().copyWith({.config = sampleConfig()});
        const HomeState b = HomeState().copyWith({.config = sampleConfig()});
        QVERIFY(a != b);
        // A copy keeps the day list of its source, so it stays equal to it.
        QCOMPARE(a.copyWith({}), a);
    }

    void eventEquality_data() {
        QTest::addColumn<HomeEvent>("a");
        QTest::addColumn<HomeEvent>("b");
        QTest::addColumn<bool>("equal");
        using namespace HomeEvents;
        QTest::newRow("init, init") << HomeEvent{Init{}} << HomeEvent{Init{}} << true;
        QTest::newRow("togglePlay, togglePlay")
            << HomeEvent{TogglePlay{}} << HomeEvent{TogglePlay{}} << true;
        // Neither event carries data, so the kind alone has to tell them apart.
        QTest::newRow("init, togglePlay") << HomeEvent{Init{}} << HomeEvent{TogglePlay{}} << false;
        QTest::newRow("quality true, false")
            << HomeEvent{ToggleQuality{true}} << HomeEvent{ToggleQuality{false}} << false;
        QTest::newRow("quality true, true")
            << HomeEvent{ToggleQuality{true}} << HomeEvent{ToggleQuality{true}} << true;
        // The three day rows vary one part at a time: nothing, then the index (2 against 3), then
        // the file name (null against "x").
        QTest::newRow("same day") << HomeEvent{SelectDay{2, QString()}}
                                  << HomeEvent{SelectDay{2, QString()}} << true;
        QTest::newRow("other day")
            << HomeEvent{SelectDay{2, QString()}} << HomeEvent{SelectDay{3, QString()}} << false;
        QTest::newRow("other file name") << HomeEvent{SelectDay{2, QString()}}
                                         << HomeEvent{SelectDay{2, QStringLiteral("x")}} << false;
        QTest::newRow("same playing info")
            << HomeEvent{UpdatePlayingInfo{PlayInfo("a", false, true)}}
            << HomeEvent{UpdatePlayingInfo{PlayInfo("a", false, true)}} << true;
        QTest::newRow("other playing info")
            << HomeEvent{UpdatePlayingInfo{PlayInfo("a", false, true)}}
            << HomeEvent{UpdatePlayingInfo{PlayInfo("b", false, true)}} << false;
    }
    void eventEquality() {
        QFETCH(HomeEvent, a);
        QFETCH(HomeEvent, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        if (equal)
            QCOMPARE(qHash(a), qHash(b));
    }

    // A set needs equality and hash to agree. Of the four events the second Init is dropped, while
    // the two quality events differ in their flag and both stay, which leaves 3.
    void valuesWorkAsHashKeys() {
        QSet<HomeEvent> events{HomeEvent{HomeEvents::Init{}}, HomeEvent{HomeEvents::Init{}},
                               HomeEvent{HomeEvents::ToggleQuality{true}},
                               HomeEvent{HomeEvents::ToggleQuality{false}}};
        QCOMPARE(events.size(), 3);
        // An empty copyWith equals the default state, so three values give two keys.
        QSet<HomeState> states{HomeState(), HomeState().copyWith({}),
                               HomeState().copyWith({.isInited = true})};
        QCOMPARE(states.size(), 2);
    }
};

// Supplies main(). The class is declared in a .cpp file, so the moc output has to be included
// after it for its slots to be found.
QTEST_MAIN(TestHomeState)
#include "test_home_state.moc"
