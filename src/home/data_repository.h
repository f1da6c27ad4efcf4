#pragma once

// What the home state machine asks for server data. It calls HomeApi and shapes the answers:
// the configuration with the base address taken out of its `programs` field, the title on air,
// a day's schedule, and a programme list filtered by a cut-off time. It keeps no cache and
// retries nothing; calls may overlap freely.
//
// What it hands on reaches the views, so it is capped first (limitForViews): a hostile server
// must not make them build 100,000 buttons or lay out a text of megabytes. A document that a cap
// cut is logged at info level (the same cut of the same document once, not at every reading);
// nothing else is logged here.
//
// The parsing steps are pure static functions, usable without a network or an event loop.

#include "home/api.h"
#include "home/home_api.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class DataRepository {
public:
    // At most this many days of the schedule index reach the views: the last ones, which
    // include today.
    static constexpr qsizetype kMaxDays = 100;
    // At most this many entries of one day's schedule (the first ones).
    static constexpr qsizetype kMaxDayEntries = 5000;
    // At most this many characters (UTF-16 units, never splitting a user-perceived character)
    // of each text that is shown: a day's label, an entry's name and time, the title.
    static constexpr qsizetype kMaxTextLength = 1000;

    // What the caps cut from one document.
    struct Cuts {
        qsizetype days = 0;    // days left out at the front of the index
        qsizetype entries = 0; // entries left out at the end of a day
        qsizetype texts = 0;   // texts shortened
        bool any() const { return days > 0 || entries > 0 || texts > 0; }
        // "days left out: 150 (the last 100 kept), texts shortened to 1000 characters: 2"
        QString toString() const;
    };

    // `api` must outlive the repository. `baseUrl` is the station's base address, the same
    // setting HomeApi was built with; toModel removes it from the configuration.
    DataRepository(HomeApi& api, QString baseUrl);

    // HomeApi::fetchAppConfig passed through toModel, then limitForViews.
    QCoro::Task<AppConfig> fetchAppConfig();
    // The title file at `path`, as HomeApi::fetchMeta returns it, through limitForViews.
    QCoro::Task<Timeline> fetchMetaFromFile(QString path);
    // The day schedule file at `path` immediately followed by `url`, read by parseDayFile.
    QCoro::Task<QList<Timeline>> fetchTimeline(QString url, QString path);
    // The programme document at `path`, filtered by selectPrograms.
    // Looks odd, keep it: no caller in the program yet (the views show day files only); the
    // station serves the programme list its configuration names, and test_data_repository,
    // test_home_api and fuzz_programs hold this path to it.
    QCoro::Task<QList<Program>> fetchProgram(QString cutOff, QString key, QString path);

    // The configuration with the first occurrence of `baseUrl` in `programs` removed; every
    // other field (the day list instance too) is kept as it is.
    static AppConfig toModel(const AppConfig& config, const QString& baseUrl);

    // The configuration as the views may see it: the last kMaxDays days, each day's label
    // shortened to kMaxTextLength. Addresses are never shortened (a shortened address is another
    // address). Without a cut the very same day list is kept. Counts what it cut into `cuts`.
    static AppConfig limitForViews(const AppConfig& config, Cuts* cuts);
    // The entry with its texts shortened to kMaxTextLength.
    static Timeline limitForViews(const Timeline& entry, Cuts* cuts);
    // `text` shortened to kMaxTextLength, at a boundary between user-perceived characters.
    static QString limitText(const QString& text, Cuts* cuts);

    // A day schedule file: one JSON object per line, each line ending in "\n" (white space,
    // such as a "\r", may stand around the object). The text after the last "\n" is ignored.
    // Each entry keeps its name and the first five user-perceived characters of its start
    // time; its end time is dropped. Throws FormatError for the whole file when a line is not
    // a JSON object, is rejected by Timeline::fromJson or has no start time. Only the first
    // kMaxDayEntries lines are read (the rest are not looked at); the entries' texts go through
    // limitText. What was cut is counted into `cuts` when one is given.
    static QList<Timeline> parseDayFile(const QString& body, Cuts* cuts = nullptr);

    // The programmes of `value[key]` that have not ended by `cutOff`, in document order, each
    // with the text after the first blank of its start and end (up to the next blank) as its
    // times. Throws FormatError for the whole document when the value is not an object, the
    // list is missing or not an array, an item does not fit, a time text has no blank, or a
    // needed hour or minute is not an integer.
    static QList<Program> selectPrograms(const std::optional<nlohmann::json>& value,
                                         const QString& key, const QString& cutOff);

    // Whether a programme from `start` to `end` (times of day "HH:MM[...]") has not ended at
    // `now`. Reads each hour and minute only when a step needs it:
    //  1. start hour > end hour: it runs past midnight, true (the minutes are never read);
    //  2. end hour > now hour: true;  3. end hour != now hour: false;
    //  4. same hour: end minute > now minute (ending exactly at `now` means ended).
    static bool _isProgramNotEnded(const QString& start, const QString& end, const QString& now);

    // The first `count` grapheme clusters of `text` (all of it when it is shorter).
    static QString firstGraphemes(const QString& text, int count);

private:
    void _logCuts(const Cuts& cuts, const QString& path);

    HomeApi& api_;
    QString baseUrl_;
    QString lastCutLine_;
};
