#pragma once

// What the home state machine asks for server data. It calls HomeApi and shapes the answers:
// the configuration with the base address taken out of its `programs` field, the title on air,
// a day's schedule, and a programme list filtered by a cut-off time. It keeps no cache,
// retries nothing and logs nothing; calls may overlap freely.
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
    // `api` must outlive the repository. `baseUrl` is the station's base address, the same
    // setting HomeApi was built with; toModel removes it from the configuration.
    DataRepository(HomeApi& api, QString baseUrl);

    // HomeApi::fetchAppConfig passed through toModel.
    QCoro::Task<AppConfig> fetchAppConfig();
    // The title file at `path`, as HomeApi::fetchMeta returns it.
    QCoro::Task<Timeline> fetchMetaFromFile(QString path);
    // The day schedule file at `path` immediately followed by `url`, read by parseDayFile.
    QCoro::Task<QList<Timeline>> fetchTimeline(QString url, QString path);
    // The programme document at `path`, filtered by selectPrograms.
    QCoro::Task<QList<Program>> fetchProgram(QString cutOff, QString key, QString path);

    // The configuration with the first occurrence of `baseUrl` in `programs` removed; every
    // other field (the day list instance too) is kept as it is.
    static AppConfig toModel(const AppConfig& config, const QString& baseUrl);

    // A day schedule file: one JSON object per line, each line ending in "\n" (white space,
    // such as a "\r", may stand around the object). The text after the last "\n" is ignored.
    // Each entry keeps its name and the first five user-perceived characters of its start
    // time; its end time is dropped. Throws FormatError for the whole file when a line is not
    // a JSON object, is rejected by Timeline::fromJson or has no start time.
    static QList<Timeline> parseDayFile(const QString& body);

    // The programmes of `value[key]` that have not ended by `cutOff`, in document order, each
    // with the text after the first blank of its start and end (up to the next blank) as its
    // times. Throws FormatError for the whole document when the value is not an object, the
    // list is missing or not an array, an item does not fit, a time text has no blank, or a
    // needed hour or minute is not an integer.
    static QList<Program> selectPrograms(const std::optional<nlohmann::ordered_json>& value,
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
    HomeApi& api_;
    QString baseUrl_;
};
