/*
 * Generates the JSON documents of a demo station from dates, times and addresses. Text goes from
 * QString through UTF-8 into an ordered JSON value, which keeps keys in the order they are set,
 * and out as compact bytes. The configuration takes its day list from the same helpers that name
 * and label the days. Only TitleRotation holds state that changes between calls.
 */
#include "station_content.h"

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace station {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// dump() without an indent writes no line breaks and escapes those inside strings, which the
// one-object-per-line schedule relies on.
QByteArray bytes(const Json& json) {
    const std::string text = json.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// QTime wraps at midnight, so 86400 would come out as 00:00:00; daySchedule keeps its values at
// 86399 or less.
QString clock(int secondsOfDay) {
    return QTime(0, 0).addSecs(secondsOfDay).toString(QStringLiteral("hh:mm:ss"));
}

// A small deterministic generator, so a day's schedule is the same on every request.
class DayRandom {
public:
    // The multiplier is odd, so different seeds give different states, and neighbouring days start
    // far apart.
    explicit DayRandom(qint64 seed)
        : state_(std::uint64_t(seed) * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {}
    // Returns 0 to n - 1; n must be positive. Each call moves the state on, so adding or dropping
    // a call in daySchedule changes the rest of that day.
    int below(int n) {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return int(state_ % std::uint64_t(n));
    }

private:
    std::uint64_t state_;
};

// The entries are picked by index and the array sizes bound the draw, so reordering or resizing
// either list changes the generated days.
const std::array<const char*, 12> kArtists = {
    "Ранкова Ріка", "Тиха Заводь",   "Сині Вітрила",    "Марта Вишня",
    "Гурт «Полин»", "Зоряна Лінія",  "Оркестр Велмори", "Дует «Ліхтарі»",
    "Олесь Верес",  "Кіт і Скрипка", "Галина Мрія",     "Ясен",
};
const std::array<const char*, 16> kSongs = {
    "Світло над містом",  "Осінній вальс",   "Там, де небо",       "Колискова для міста",
    "Зимовий ранок",      "Дорога до моря",  "Липневий дощ",       "Старий трамвай",
    "Тепло твоїх долонь", "Між двох мостів", "Кава на підвіконні", "Вечірній потяг",
    "Паперові кораблі",   "Сім нот тиші",    "Ліхтарі на Подолі",  "Усе буде добре",
};

} // namespace

const QList<QString>& TitleRotation::titles() {
    static const QList<QString> list = {
        QStringLiteral("Ранкова Ріка — Світло над містом"),
        QStringLiteral("Тиха Заводь — Осінній вальс"),
        QStringLiteral("Оркестр Велмори — Сюїта для довгої дороги додому, частина друга "
                       "(живий запис нічного концерту)"),
        QStringLiteral("Марта Вишня — Там, де небо"),
        QStringLiteral("Гурт «Полин» — Колискова для міста"),
        QStringLiteral("Зоряна Лінія — Зимовий ранок"),
        QStringLiteral("Сині Вітрила — Довга-довга пісня про море, маяк і тих, хто "
                       "повертається додому вночі"),
        QStringLiteral("Дует «Ліхтарі» — Кава на підвіконні"),
    };
    return list;
}

// index_ is declared before current_ and is therefore ready when current_ reads it. A start past
// the end wraps: with eight titles, 10 begins at index 2. `first` must not be negative, as % keeps
// the sign.
TitleRotation::TitleRotation(int first)
    : index_(first % int(titles().size()))
    , current_(titles().at(index_))
    , startedAt_(QTime::currentTime()) {}

void TitleRotation::next(const QTime& now) {
    index_ = (index_ + 1) % int(titles().size());
    current_ = titles().at(index_);
    startedAt_ = now;
}

// index_ stays where it was, so the next call of next() carries on with the list as if this title
// had not come between.
void TitleRotation::set(const QString& title, const QTime& now) {
    current_ = title;
    startedAt_ = now;
}

QByteArray titleDocument(const TitleRotation& rotation) {
    Json doc;
    doc["meta"] = utf8(rotation.current());
    doc["time"] = utf8(rotation.startedAt().toString(QStringLiteral("hh:mm:ss")));
    // The entry is still on air and has no known end; the key is kept with a null value.
    doc["end"] = nullptr;
    return bytes(doc);
}

QList<QDate> scheduleDays(const QDate& today) {
    QList<QDate> days;
    for (int back = 6; back >= 0; --back)
        days << today.addDays(-back);
    return days;
}

QString dayFileName(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

QString dayLabel(const QDate& day) {
    return day.toString(QStringLiteral("dd.MM"));
}

// Walks through the day in seconds, with `at` as the start of the next entry and `nextHour` as the
// next full hour to deal with. Names and lengths come from the date alone; `now` only decides
// where today's list stops, so a later request repeats the earlier lines and adds to them.
QByteArray daySchedule(const QDate& day, const QDateTime& now) {
    DayRandom random(day.toJulianDay());
    const bool isToday = day == now.date();
    const int nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
    constexpr int kDay = 24 * 3600;
    QByteArray body;
    int at = 0;
    int nextHour = 3600;
    while (at < kDay) {
        QString name;
        int length;
        // The news at the top of each daytime hour, music the rest of the time.
        if (at >= nextHour) {
            const int hour = nextHour / 3600;
            // Moved on before the `continue`, or a night hour would be met again forever. At
            // night, a song that ends at 3790 passes the hour at 3600, and the next song simply
            // starts at 3790.
            nextHour += 3600;
            if (hour < 7 || hour > 22)
                continue;
            at = (hour * 3600);
            name = QStringLiteral("Новини Велмори о %1:00").arg(hour);
            length = 300;
        } else {
            name = QString::fromUtf8(kArtists[std::size_t(random.below(int(kArtists.size())))]) +
                   QStringLiteral(" — ") +
                   QString::fromUtf8(kSongs[std::size_t(random.below(int(kSongs.size())))]);
            // From 150 to 329 seconds.
            length = 150 + random.below(180);
            // A song that runs into the news fades out at the top of the hour.
            const int hour = nextHour / 3600;
            // A song starting at 25100 (06:58:20) with 200 seconds would end at 25300; it is cut
            // to 100, so that the news starts at exactly 25200 (07:00).
            if (hour >= 7 && hour <= 22 && at + length > nextHour)
                length = nextHour - at;
        }
        // An entry that starts in this very second is still listed, so today's list has at least
        // the one starting at midnight.
        if (isToday && at > nowSeconds)
            break;
        // The last entry of the day ends at 23:59:59 at the latest, since 24:00:00 would be
        // written as 00:00:00, before its own start.
        const int end = std::min(at + length, kDay - 1);
        Json line;
        line["meta"] = utf8(name);
        line["time"] = utf8(clock(at));
        line["end"] = utf8(clock(end));
        body += bytes(line) + '\n';
        at += length;
    }
    return body;
}

QByteArray programmeDocument(const QDate& day) {
    struct Slot {
        const char* name;
        int startHour;
        int endHour; // may pass midnight
    };
    // Each slot begins where the one before ends, and together they cover 24 hours from 01:00. An
    // hour of 24 or more belongs to the next day.
    static constexpr std::array<Slot, 7> kSlots = {{
        {"Нічна хвиля", 1, 6},
        {"Добрий ранок, Велмора", 6, 10},
        {"Музика без слів", 10, 13},
        {"Обідня перерва", 13, 15},
        {"Пісні нашого міста", 15, 19},
        {"Вечірні розмови", 19, 23},
        {"Тиха година", 23, 25},
    }};
    Json list = Json::array();
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    for (const Slot& slot : kSlots) {
        const QDate endDay = slot.endHour >= 24 ? day.addDays(1) : day;
        Json item;
        item["name"] = slot.name;
        item["start"] =
            utf8(date + QStringLiteral(" %1:00:00").arg(slot.startHour, 2, 10, QChar('0')));
        // For 2026-12-15 the last slot, with end hour 25, ends at "2026-12-16 01:00:00".
        item["end"] = utf8(endDay.toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral(" %1:00:00").arg(slot.endHour % 24, 2, 10, QChar('0')));
        list.push_back(item);
    }
    Json doc;
    doc["programs"] = list;
    return bytes(doc);
}

QByteArray configDocument(const QString& baseUrl, const QString& hiUrl, const QString& lowUrl,
                          const QDate& today) {
    Json days = Json::array();
    for (const QDate& day : scheduleDays(today)) {
        Json entry;
        entry["date"] = utf8(dayLabel(day));
        entry["url"] = utf8(dayFileName(day));
        days.push_back(entry);
    }
    Json doc;
    doc["sub_path"] = "velmora";
    doc["url_hi"] = utf8(hiUrl);
    doc["url_low"] = utf8(lowUrl);
    // "programs" and "send" are full addresses with the base URL, while "meta" and the timeline's
    // "path" are paths without a host and each day's "url" is a bare file name.
    doc["programs"] = utf8(baseUrl + QLatin1String(kProgrammePath));
    doc["meta"] = kTitlePath;
    // The JSON library turns a braced list into an object when each element is a pair that starts
    // with a string; otherwise it would become an array.
    doc["social"] = {{"Telegram", "https://example.org/velmora/telegram"},
                     {"Viber", "https://example.org/velmora/viber"},
                     {"Whatsapp", "https://example.org/velmora/whatsapp"}};
    doc["timeline"] = {{"elements", days}, {"path", kSchedulePath}};
    doc["send"] = utf8(baseUrl + QStringLiteral("/send.php"));
    return bytes(doc);
}

} // namespace station
