#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

// The documents of the demo station: what the station's web server publishes, made up on the
// spot from the clock. Every document depends only on its inputs, so the same day always has
// the same schedule.
namespace station {

// The title on air and the rotation of titles.
class TitleRotation {
public:
    // Titles follow a fixed list; some of them are long enough to scroll on the home screen.
    static const QList<QString>& titles();

    explicit TitleRotation(int first = 0);
    QString current() const { return current_; }
    QTime startedAt() const { return startedAt_; }
    // Moves on to the next title of the list; `now` is when it went on air.
    void next(const QTime& now);
    // Puts a given title on air (for tests that need to know what to expect).
    void set(const QString& title, const QTime& now);

private:
    int index_;
    QString current_;
    QTime startedAt_;
};

// "/meta/now.json": the title on air as a schedule entry.
QByteArray titleDocument(const TitleRotation& rotation);

// The seven days the index lists, oldest first; the last one is `today`.
QList<QDate> scheduleDays(const QDate& today);
// The file name of a day's schedule ("2026-12-15.txt") and the label of its day button.
QString dayFileName(const QDate& day);
QString dayLabel(const QDate& day);
// A day's schedule: one JSON object per line, "time" and "end" as hh:mm:ss. For today only the
// entries that have started by `now` are listed, so its last line is the one on air.
QByteArray daySchedule(const QDate& day, const QDateTime& now);

// The programme list of `day` under the key "programs"; "start" and "end" are "yyyy-MM-dd
// hh:mm:ss".
QByteArray programmeDocument(const QDate& day);

// The configuration document. `baseUrl` is the station's own address (scheme, host and port),
// `hiUrl` and `lowUrl` the addresses of the two streams.
QByteArray configDocument(const QString& baseUrl, const QString& hiUrl, const QString& lowUrl,
                          const QDate& today);

// Paths the station serves.
inline constexpr const char* kConfigPath = "/app-config.php";
inline constexpr const char* kTitlePath = "/meta/now.json";
inline constexpr const char* kSchedulePath = "/schedule/";
inline constexpr const char* kProgrammePath = "/programs.json";
inline constexpr const char* kStreamHiPath = "/stream/hi.mp3";
inline constexpr const char* kStreamLowPath = "/stream/low.mp3";

} // namespace station
