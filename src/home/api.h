#pragma once

// The records that the station's server publishes, with their JSON forms in both directions.
//
// All records are immutable values: equal when they are of the same kind and every field is
// equal, hashed consistently with that, and printed in a fixed text form for the logs (an absent
// value prints as "null"). Reading (`fromJson`) is pure and rejects the whole document with a
// FormatError on a missing or null required key or a value of the wrong JSON kind; unknown keys
// are ignored and empty texts are valid. Writing (`toJson`) puts the keys in a fixed order and
// writes an absent optional text as JSON null. Reading takes the ordinary JSON type (keys found
// in logarithmic time); only writing uses the insertion-ordered one.
//
// Looks odd, keep it: nothing in the program prints a record yet, but the text forms, their field
// names and spellings are the ones fixed for the logs, and test_records compares them.

#include <QList>
#include <QString>
#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

// One day of the schedule index: its label and the file name of its schedule.
class TimelineDay {
public:
    TimelineDay(QString date, QString url);

    const QString& date() const { return date_; }
    const QString& url() const { return url_; }

    static TimelineDay fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    // "TimelineDay(date: ..., url: ...)"
    QString toString() const;

    friend bool operator==(const TimelineDay&, const TimelineDay&) = default;

private:
    QString date_;
    QString url_;
};
size_t qHash(const TimelineDay& day, size_t seed = 0);

// The index of day schedule files. The days are held in one shared, immutable list; two indexes
// are equal only when their paths are equal and they hold the very same list instance (the days
// are not compared one by one), so two indexes read from two documents never compare equal.
class TimelineIndex {
public:
    using Days = std::shared_ptr<const QList<TimelineDay>>;

    // Takes the list as a new instance.
    TimelineIndex(QList<TimelineDay> elements, QString path);
    // Shares an existing list instance (a null pointer stands for a new empty list).
    TimelineIndex(Days elements, QString path);

    // The days, in the order of the document; the last one is the current day.
    const QList<TimelineDay>& elements() const { return *elements_; }
    // The list instance itself, for sharing it with another index.
    const Days& sharedElements() const { return elements_; }
    const QString& path() const { return path_; }

    static TimelineIndex fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    // "TimelineIndex(elements: [TimelineDay(...), ...], path: ...)"
    QString toString() const;
    // The form used inside AppConfig's text: "(elements: [(date: ..., url: ...), ...], path: ...)"
    // Looks odd, keep it: the configuration's text prints its index without the type names, as
    // test_records compares it.
    QString toBareString() const;

    friend bool operator==(const TimelineIndex& a, const TimelineIndex& b) {
        return a.elements_ == b.elements_ && a.path_ == b.path_;
    }

private:
    Days elements_;
    QString path_;
};
size_t qHash(const TimelineIndex& index, size_t seed = 0);

// The station's messenger links (JSON keys "Telegram", "Viber", "Whatsapp", matched exactly).
class Social {
public:
    Social(QString telegram, QString viber, QString whatsapp);

    const QString& telegram() const { return telegram_; }
    const QString& viber() const { return viber_; }
    const QString& whatsapp() const { return whatsapp_; }

    static Social fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    // "Social(telegram: ..., viber: ..., whatsapp: ...)"
    QString toString() const;

    friend bool operator==(const Social&, const Social&) = default;

private:
    QString telegram_;
    QString viber_;
    QString whatsapp_;
};
size_t qHash(const Social& social, size_t seed = 0);

// The configuration document "/app-config.php".
class AppConfig {
public:
    AppConfig(QString subPath, QString urlHi, QString urlLow, QString programs, QString meta,
              Social social, TimelineIndex timeline, QString send);

    const QString& subPath() const { return subPath_; }
    const QString& urlHi() const { return urlHi_; }
    const QString& urlLow() const { return urlLow_; }
    const QString& programs() const { return programs_; }
    const QString& meta() const { return meta_; }
    const Social& social() const { return social_; }
    const TimelineIndex& timeline() const { return timeline_; }
    const QString& send() const { return send_; }

    static AppConfig fromJson(const nlohmann::json& json);
    nlohmann::ordered_json toJson() const;
    // "AppConfig(subPath: ..., ..., social: Social(...), timeline: (elements: [...], path: ...),
    // send: ...)"
    QString toString() const;

    friend bool operator==(const AppConfig&, const AppConfig&) = default;

private:
    QString subPath_;
    QString urlHi_;
    QString urlLow_;
    QString programs_;
    QString meta_;
    Social social_;
    TimelineIndex timeline_;
    QString send_;
};
size_t qHash(const AppConfig& config, size_t seed = 0);

// One entry of a day's schedule; the same record carries the title on air. JSON keys: the name
// comes from "meta", the start from "time", the end from "end".
//
// `Program` is the other kind of this record. The kind is part of the value, not of the C++
// type alone: a Program copied into a Timeline (for example into a QList<Timeline>) keeps its
// kind, so it still prints, writes its JSON and compares as a Program. Equality and the hash take
// the kind into account: a Program never equals a Timeline with the same fields.
class Timeline {
public:
    enum class Kind { Timeline, Program };

    Timeline(std::optional<QString> name, std::optional<QString> startTime,
             std::optional<QString> endTime);

    Kind kind() const { return kind_; }
    const std::optional<QString>& name() const { return name_; }
    const std::optional<QString>& startTime() const { return startTime_; }
    const std::optional<QString>& endTime() const { return endTime_; }

    // Reads the keys "meta", "time", "end"; each may be missing, null or a text.
    static Timeline fromJson(const nlohmann::json& json);
    // Writes the keys of this value's kind.
    nlohmann::ordered_json toJson() const;
    // "Timeline(name: ..., startTime: ..., endTime: ...)" or "Program(...)" by kind.
    QString toString() const;

    friend bool operator==(const Timeline&, const Timeline&) = default;

protected:
    Timeline(Kind kind, std::optional<QString> name, std::optional<QString> startTime,
             std::optional<QString> endTime);

private:
    Kind kind_;
    std::optional<QString> name_;
    std::optional<QString> startTime_;
    std::optional<QString> endTime_;
};
size_t qHash(const Timeline& timeline, size_t seed = 0);

// One programme of a day's programme list. JSON keys "name", "start", "end".
class Program : public Timeline {
public:
    Program(std::optional<QString> name, std::optional<QString> startTime,
            std::optional<QString> endTime);

    // Reads the keys "name", "start", "end"; each may be missing, null or a text.
    static Program fromJson(const nlohmann::json& json);
};
