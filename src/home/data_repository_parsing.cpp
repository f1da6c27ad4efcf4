// The pure parsing steps of DataRepository (kept apart from the network code so that the
// parsers can be built and fuzzed on their own).
#include "common/errors.h"
#include "home/data_repository.h"

#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

using Json = nlohmann::json;

// A decimal integer: an optional sign and at least one ASCII digit, nothing else.
std::optional<qint64> decimalInteger(QStringView text) {
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Reached with an empty text or a lone sign: there is no digit to read.
    if (i == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong also accepts white space around the number, so " 7" would
    // pass.
    for (qsizetype j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone are not enough: a number too big for 64 bits fails here.
    if (!ok)
        return std::nullopt;
    return value;
}

// Piece `index` (0: hours, 1: minutes) of a time of day "HH:MM[:SS...]".
qint64 timePiece(const QString& time, int index) {
    const char* what = index == 0 ? "hour" : "minute";
    // "21:30:00" gives "21", "30" and "00". An empty time still gives one empty piece, so its hour
    // is reported as not an integer rather than as absent. The range isn't checked: an hour of 25
    // passes.
    const QList<QStringView> pieces = QStringView(time).split(u':');
    if (index >= pieces.size())
        throw FormatError(
            QStringLiteral("the time \"%1\" has no %2").arg(time, QLatin1String(what)));
    const std::optional<qint64> value = decimalInteger(pieces.at(index));
    if (!value)
        throw FormatError(QStringLiteral("the %1 of the time \"%2\" is not an integer")
                              .arg(QLatin1String(what), time));
    return *value;
}

qint64 hourOf(const QString& time) {
    return timePiece(time, 0);
}
qint64 minuteOf(const QString& time) {
    return timePiece(time, 1);
}

// The text between the first and the second blank, or after the first blank to the end.
QString afterFirstBlank(const QString& text, const char* what) {
    // Each single blank separates, so "Mon 21:00 CET" gives "21:00". Two blanks in a row give an
    // empty text, which passes here and fails once its hour is read.
    const QList<QStringView> pieces = QStringView(text).split(u' ');
    if (pieces.size() < 2)
        throw FormatError(QStringLiteral("the programme's %1 \"%2\" has no blank")
                              .arg(QLatin1String(what), text));
    return pieces.at(1).toString();
}

} // namespace

// Names only the counters above zero, so the text is empty exactly when any() is false.
QString DataRepository::Cuts::toString() const {
    QStringList parts;
    if (days > 0)
        parts << QStringLiteral("days left out: %1 (the last %2 kept)").arg(days).arg(kMaxDays);
    if (entries > 0)
        parts << QStringLiteral("entries left out: %1 (the first %2 kept)")
                     .arg(entries)
                     .arg(kMaxDayEntries);
    if (texts > 0)
        parts << QStringLiteral("texts shortened to %1 characters: %2")
                     .arg(kMaxTextLength)
                     .arg(texts);
    return parts.join(QStringLiteral(", "));
}

QString DataRepository::limitText(const QString& text, Cuts* cuts) {
    if (text.size() <= kMaxTextLength)
        return text;
    if (cuts)
        ++cuts->texts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The cut may fall inside a character. With a surrogate pair at units 999 and 1000, position
    // 1000 is no boundary and the text ends at 999 instead.
    finder.setPosition(kMaxTextLength);
    const qsizetype end = finder.isAtBoundary() ? kMaxTextLength : finder.toPreviousBoundary();
    // A negative length would make left() return the whole text, so it is raised to 0. A single
    // character longer than the limit at the start leaves an empty text.
    return text.left(std::max<qsizetype>(end, 0));
}

AppConfig DataRepository::limitForViews(const AppConfig& config, Cuts* cuts) {
    const QList<TimelineDay>& days = config.timeline().elements();
    // With 250 days this is 150, so days 150 to 249 stay; with 100 or fewer it is 0.
    const qsizetype from = std::max<qsizetype>(days.size() - kMaxDays, 0);
    // Only the days that stay are looked at; a long label among the dropped ones is neither
    // shortened nor counted.
    bool shortened = false;
    for (qsizetype i = from; i < days.size() && !shortened; ++i)
        shortened = days.at(i).date().size() > kMaxTextLength;
    if (from == 0 && !shortened)
        return config; // the very same day list
    if (cuts)
        cuts->days += from;
    QList<TimelineDay> kept;
    kept.reserve(days.size() - from);
    for (qsizetype i = from; i < days.size(); ++i)
        kept.append(TimelineDay(limitText(days.at(i).date(), cuts), days.at(i).url()));
    return AppConfig(config.subPath(), config.urlHi(), config.urlLow(), config.programs(),
                     config.meta(), config.social(),
                     TimelineIndex(std::move(kept), config.timeline().path()), config.send());
}

Timeline DataRepository::limitForViews(const Timeline& entry, Cuts* cuts) {
    // An absent text stays absent instead of becoming an empty one.
    const auto limit = [cuts](const std::optional<QString>& text) -> std::optional<QString> {
        if (!text)
            return std::nullopt;
        return limitText(*text, cuts);
    };
    if (entry.kind() == Timeline::Kind::Program)
        return Program(limit(entry.name()), limit(entry.startTime()), limit(entry.endTime()));
    return Timeline(limit(entry.name()), limit(entry.startTime()), limit(entry.endTime()));
}

AppConfig DataRepository::toModel(const AppConfig& config, const QString& baseUrl) {
    QString programs = config.programs();
    // -1 means there is nothing to remove. For a base "B", the text "B/list?from=B" becomes
    // "/list?from=B": the second occurrence stays.
    const qsizetype at = baseUrl.isEmpty() ? -1 : programs.indexOf(baseUrl);
    if (at >= 0)
        programs.remove(at, baseUrl.size());
    return AppConfig(config.subPath(), config.urlHi(), config.urlLow(), programs, config.meta(),
                     config.social(), config.timeline(), config.send());
}

QString DataRepository::firstGraphemes(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        // The finder starts at 0, so each call gives the end of one more character; -1 means the
        // text ran out before `count`. For "21:30:00" and 5 the result is "21:30".
        end = finder.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

QList<Timeline> DataRepository::parseDayFile(const QString& body, Cuts* cuts) {
    // The pieces are views into `body`, which must stay alive and unchanged while they are used.
    // Even an empty body gives one piece, so removeLast() has something to remove, and a body
    // without a line feed yields no entries.
    QList<QStringView> lines = QStringView(body).split(u'\n');
    lines.removeLast(); // the text after the final line feed
    // Capped before parsing, so a broken line beyond the cap doesn't fail the file.
    if (lines.size() > kMaxDayEntries) {
        if (cuts)
            cuts->entries += lines.size() - kMaxDayEntries;
        lines.resize(kMaxDayEntries);
    }
    QList<Timeline> entries;
    entries.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The parser reads UTF-8, and the array must outlive the parse because the iterators point
        // into it. A blank line is not skipped: it fails as invalid JSON.
        const QByteArray line = lines.at(i).toUtf8();
        Json json;
        try {
            json = Json::parse(line.constBegin(), line.constEnd());
        } catch (const nlohmann::json::exception& e) {
            throw FormatError(QStringLiteral("day schedule line %1 is not valid JSON: %2")
                                  .arg(i + 1)
                                  .arg(QString::fromUtf8(e.what())));
        }
        if (!json.is_object())
            throw FormatError(
                QStringLiteral("day schedule line %1 is not a JSON object").arg(i + 1));
        const Timeline entry = Timeline::fromJson(json);
        // Must come before the start time is dereferenced below.
        if (!entry.startTime())
            throw FormatError(QStringLiteral("day schedule line %1 has no start time").arg(i + 1));
        // Five characters can still be long when each carries many combining marks, so the
        // shortened time goes through the cap as well.
        entries.append(limitForViews(
            Timeline(entry.name(), firstGraphemes(*entry.startTime(), 5), std::nullopt), cuts));
    }
    return entries;
}

QList<Program> DataRepository::selectPrograms(const std::optional<Json>& value, const QString& key,
                                              const QString& cutOff) {
    if (!value || !value->is_object())
        throw FormatError(QStringLiteral("the programme document is not a JSON object"));
    const auto list = value->find(key.toStdString());
    if (list == value->end())
        throw FormatError(QStringLiteral("the programme document has no \"%1\"").arg(key));
    if (!list->is_array())
        throw FormatError(
            QStringLiteral("\"%1\" of the programme document is not an array").arg(key));
    QList<Program> programs;
    for (const Json& item : *list) {
        if (!item.is_object())
            throw FormatError(QStringLiteral("a programme is not a JSON object"));
        const Program read = Program::fromJson(item);
        // A missing time becomes "null", which has no blank, so afterFirstBlank throws for it as
        // for any other misshapen time.
        const QString start =
            afterFirstBlank(read.startTime().value_or(QStringLiteral("null")), "start");
        const QString end = afterFirstBlank(read.endTime().value_or(QStringLiteral("null")), "end");
        // `cutOff` is first read in this call, so a malformed one goes unnoticed when the list is
        // empty or when every programme runs past midnight.
        if (_isProgramNotEnded(start, end, cutOff))
            programs.append(Program(read.name(), start, end));
    }
    return programs;
}

bool DataRepository::_isProgramNotEnded(const QString& start, const QString& end,
                                        const QString& now) {
    // Both hours are read before any decision, so a bad one throws whatever `now` is. For 20:00 to
    // 21:30, 21:15 gives true (30 > 15) and 21:30 gives false; 22:00 to 02:00 is true at any time.
    const qint64 startHour = hourOf(start);
    const qint64 endHour = hourOf(end);
    if (startHour > endHour)
        return true; // runs past midnight
    const qint64 nowHour = hourOf(now);
    if (endHour > nowHour)
        return true;
    if (endHour != nowHour)
        return false;
    return minuteOf(end) > minuteOf(now);
}
