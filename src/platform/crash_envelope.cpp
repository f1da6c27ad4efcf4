/*
 * Builds the JSON and the bytes of crash-report envelopes, and works out from the server's answers
 * how long items must wait. Structs of facts go in; the payload functions turn them into JSON, and
 * envelopeBytes frames finished payloads with their headers. Free text passes through utf8, which
 * also hides the home directory, while ids and status words are copied as they are.
 * envelopeItemTypes reads the framing back. CrashRateLimits keeps the hold times between calls:
 * update records them, and heldUntil is asked with a category from rateLimitCategory.
 */
#include "platform/crash_envelope.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// Text that may hold a path has to go through here and not straight through toStdString, or the
// user's home directory would leave with the report.
std::string utf8(const QString& text) {
    return withoutHome(text).toStdString();
}

std::string hex(quint64 value) {
    return "0x" + QString::number(value, 16).toStdString();
}

std::string breadcrumbLevel(LogLevel level) {
    switch (level) {
    case LogLevel::Error:
        return "error";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Info:
        return "info";
    case LogLevel::Verbose6:
        return "debug";
    }
    return "info";
}

// Indent -1 keeps the JSON on one line. The envelope depends on it, since a header there ends at
// the first line break.
std::string dump(const Json& json) {
    // Text that isn't valid UTF-8 is replaced, never an exception.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

QString withoutHome(const QString& text) {
    static const QString home = QDir::homePath();
    static const QString nativeHome = QDir::toNativeSeparators(QDir::homePath());
    // With "/" as home, each slash would be replaced: "/usr/lib" would read "~usr~lib".
    if (home.isEmpty() || home == QLatin1String("/"))
        return text;
    QString result = text;
    result.replace(home, QStringLiteral("~"), Qt::CaseInsensitive);
    // Where the platform's own separator is not "/", paths may appear in either spelling, so both
    // are replaced.
    if (nativeHome != home)
        result.replace(nativeHome, QStringLiteral("~"), Qt::CaseInsensitive);
    return result;
}

std::string rfc3339(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QList<CrashFrame> framesOf(const QString& stackTrace) {
    // "#3 module(function+0x12) [0x7f...] file.cpp:42": the function part and the source place
    // are optional; a function name may hold parentheses of its own.
    static const QRegularExpression frameLine(
        QStringLiteral(R"(^#\d+ (.*?)(?:\((.*)\))? \[0x([0-9a-fA-F]+)\](?: (.+):(\d+))?$)"));
    QList<CrashFrame> frames;
    for (const QString& line : stackTrace.split(u'\n', Qt::SkipEmptyParts)) {
        CrashFrame frame;
        const auto match = frameLine.match(line.trimmed());
        if (match.hasMatch()) {
            frame.module = QFileInfo(match.captured(1)).fileName();
            QString function = match.captured(2);
            // The last "+0x" is the offset into the function, as a name may hold the same
            // characters earlier. A part that is an offset alone, "+0x12", leaves an empty name.
            const qsizetype offset = function.lastIndexOf(QStringLiteral("+0x"));
            if (offset >= 0)
                function.truncate(offset);
            frame.function = function;
            frame.address = match.captured(3).toULongLong(nullptr, 16);
            frame.file = QFileInfo(match.captured(4)).fileName();
            frame.line = match.captured(5).toInt();
        } else {
            // Another shape (the standard library's descriptions): the text as the function.
            static const QRegularExpression number(QStringLiteral(R"(^#\d+ )"));
            frame.function = line.trimmed().remove(number);
        }
        // The trace starts with the innermost call and the payload's list ends with it, so #0, #1,
        // #2 become #2, #1, #0.
        frames.prepend(frame);
    }
    return frames;
}

Json eventPayload(const CrashEventFacts& facts) {
    Json frames = Json::array();
    for (const CrashFrame& f : facts.frames) {
        Json frame = Json::object();
        if (!f.function.isEmpty())
            frame["function"] = utf8(f.function);
        if (!f.module.isEmpty())
            frame["package"] = utf8(f.module);
        if (!f.file.isEmpty())
            frame["filename"] = utf8(f.file);
        if (f.line > 0)
            frame["lineno"] = f.line;
        if (f.address != 0)
            frame["instruction_addr"] = hex(f.address);
        frames.push_back(frame);
    }
    Json exception = {{"type", utf8(facts.type)},
                      {"value", utf8(facts.value)},
                      {"mechanism", {{"type", utf8(facts.mechanism)}, {"handled", facts.handled}}}};
    // Signal 0 means that there is no signal to report, and the mechanism then goes without
    // "meta".
    if (facts.signal != 0)
        exception["mechanism"]["meta"] = {
            {"signal", {{"number", facts.signal}, {"name", utf8(facts.signalName)}}}};
    if (!frames.empty())
        exception["stacktrace"] = {{"frames", frames}};

    Json tags = Json::object();
    for (const auto& [key, value] : facts.tags)
        tags[utf8(key)] = utf8(value);
    Json crumbs = Json::array();
    for (const LogMessage& m : facts.breadcrumbs)
        crumbs.push_back({{"timestamp", rfc3339(m.time)},
                          {"level", breadcrumbLevel(m.level)},
                          {"category", "log"},
                          {"message", utf8(m.message)}});

    Json event;
    event["event_id"] = facts.eventId.toStdString();
    event["timestamp"] = rfc3339(facts.timestamp);
    event["platform"] = "native";
    event["level"] = facts.level.toStdString();
    event["logger"] = "velmora";
    event["release"] = utf8(facts.release);
    event["environment"] = utf8(facts.environment);
    event["sdk"] = {{"name", "velmora"}, {"version", utf8(facts.version)}};
    // The array is spelled out because a braced list with one element could be taken for the
    // element itself.
    event["exception"] = {{"values", Json::array({exception})}};
    event["contexts"] = {{"os",
                          {{"name", utf8(facts.osName)},
                           {"version", utf8(facts.osVersion)},
                           {"build", utf8(facts.osBuild)}}},
                         {"app",
                          {{"app_name", "Velmora"},
                           {"app_version", utf8(facts.version)},
                           {"app_start_time", rfc3339(facts.appStart)}}},
                         {"device", {{"arch", utf8(facts.arch)}}}};
    // For an invalid start time rfc3339 gave an empty text above, so the field is taken out again
    // instead of being sent empty.
    if (!facts.appStart.isValid()) // a crash of an earlier run
        event["contexts"]["app"].erase("app_start_time");
    event["tags"] = tags;
    event["breadcrumbs"] = {{"values", crumbs}};
    if (!facts.images.isEmpty()) {
        Json images = Json::array();
        for (const CrashImage& image : facts.images) {
            Json entry = {{"type", "elf"},
                          {"code_file", utf8(image.codeFile)},
                          {"image_addr", hex(image.address)},
                          {"image_size", image.size}};
            // An image without a debug id is still listed: its address and size tell which frames
            // lie in it.
            if (!image.debugId.isEmpty()) {
                entry["debug_id"] = image.debugId.toStdString();
                entry["code_id"] = image.codeId.toStdString();
            }
            images.push_back(entry);
        }
        event["debug_meta"] = {{"images", images}};
    }
    return event;
}

Json sessionPayload(const CrashSessionFacts& facts) {
    Json session;
    session["sid"] = facts.sid.toStdString();
    session["init"] = facts.init;
    session["started"] = rfc3339(facts.started);
    session["timestamp"] = rfc3339(facts.timestamp);
    session["status"] = facts.status.toStdString();
    session["errors"] = facts.errors;
    // A session that is still "ok" has no duration yet. For the others milliseconds become
    // seconds, 1500 giving 1.5, and a clock set back between the two times gives 0 instead of a
    // negative length.
    if (facts.status != QLatin1String("ok"))
        session["duration"] =
            double(std::max<qint64>(0, facts.started.msecsTo(facts.timestamp))) / 1000.0;
    session["attrs"] = {{"release", utf8(facts.release)}, {"environment", utf8(facts.environment)}};
    return session;
}

namespace {
// Transactions and their spans carry their times as seconds since the epoch with a fraction,
// unlike events and sessions, which use rfc3339.
double seconds(const QDateTime& time) {
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}
} // namespace

Json transactionPayload(const CrashTransactionFacts& facts) {
    const std::string status = facts.ok ? "ok" : "internal_error";
    Json spans = Json::array();
    // The spans are flat: each has the transaction's own span as its parent. Their status is "ok"
    // even when the transaction failed; the failure stands in the trace context alone.
    for (const auto& span : facts.spans)
        spans.push_back({{"trace_id", facts.traceId.toStdString()},
                         {"span_id", span.spanId.toStdString()},
                         {"parent_span_id", facts.spanId.toStdString()},
                         {"op", utf8(span.op)},
                         {"description", utf8(span.description)},
                         {"start_timestamp", seconds(span.start)},
                         {"timestamp", seconds(span.end)},
                         {"status", "ok"}});
    Json event;
    event["type"] = "transaction";
    event["event_id"] = facts.eventId.toStdString();
    event["transaction"] = utf8(facts.name);
    event["start_timestamp"] = seconds(facts.start);
    event["timestamp"] = seconds(facts.end);
    event["platform"] = "native";
    event["release"] = utf8(facts.release);
    event["environment"] = utf8(facts.environment);
    event["sdk"] = {{"name", "velmora"}, {"version", utf8(facts.version)}};
    event["contexts"] = {{"trace",
                          {{"trace_id", facts.traceId.toStdString()},
                           {"span_id", facts.spanId.toStdString()},
                           {"op", utf8(facts.op)},
                           {"status", status}}}};
    event["spans"] = spans;
    return event;
}

// Writes the envelope header on a line, then for each item its header line, its payload and a line
// break. "length" counts the payload's bytes without that closing break, so "{}" has length 2; a
// payload may therefore hold line breaks of its own.
QByteArray envelopeBytes(const Json& header, const QList<EnvelopeItem>& items) {
    QByteArray bytes = QByteArray::fromStdString(dump(header));
    bytes += '\n';
    for (const EnvelopeItem& item : items) {
        Json itemHeader = item.header;
        itemHeader["length"] = item.payload.size();
        bytes += QByteArray::fromStdString(dump(itemHeader));
        bytes += '\n';
        bytes += item.payload;
        bytes += '\n';
    }
    return bytes;
}

// Gives the types in envelope order, or an empty list as soon as an item's header cannot be read:
// types found before it are dropped too. An envelope without items also gives an empty list.
QStringList envelopeItemTypes(const QByteArray& envelope) {
    QStringList types;
    qsizetype at = envelope.indexOf('\n');
    if (at < 0)
        return {};
    ++at;
    while (at < envelope.size()) {
        const qsizetype end = envelope.indexOf('\n', at);
        if (end < 0)
            return {};
        // With exceptions switched off, malformed text yields a discarded value, which the
        // is_object check below turns away. The parser stores whole numbers from 0 up as unsigned,
        // so a negative or fractional length is refused as well.
        const Json header = Json::parse(envelope.mid(at, end - at).toStdString(), nullptr, false);
        if (!header.is_object() || !header.contains("type") || !header["type"].is_string() ||
            !header.contains("length") || !header["length"].is_number_unsigned())
            return {};
        const auto length = header["length"].get<std::size_t>();
        if (length >= std::size_t(envelope.size() - end) ||
            envelope[end + 1 + qsizetype(length)] != '\n')
            return {};
        types << QString::fromStdString(header["type"].get<std::string>());
        // Steps over the header's line break, the payload and the payload's own break: with `end`
        // at 50 and a length of 10, the payload fills 51 to 60, its break is at 61 and the next
        // header starts at 62.
        at = end + 1 + qsizetype(length) + 1;
    }
    return types;
}

QByteArray authHeader(const QString& key, const QString& clientVersion) {
    return "Sentry sentry_version=7, sentry_key=" + key.toUtf8() + ", sentry_client=velmora/" +
           clientVersion.toUtf8();
}

// Holds are kept under the server's category names, which differ from the item type for events.
// Asking heldUntil for "event" would miss a hold on "error".
QString rateLimitCategory(const QString& itemType) {
    if (itemType == QLatin1String("event"))
        return QStringLiteral("error");
    return itemType; // "session", "transaction", "attachment"
}

// Keeps one entry per category and moves it only to a later time: a 10-second hold does not
// shorten one with 60 seconds left. Entries that have run out stay in the list, and heldUntil
// passes over them.
void CrashRateLimits::hold(const QString& category, const QDateTime& until) {
    for (auto& [held, time] : until_) {
        if (held == category) {
            time = std::max(time, until);
            return;
        }
    }
    until_.append({category, until});
}

// A filled `rateLimits` decides alone, whatever the status is and even if none of its groups can
// be read. "60:error;session:org, 10::key" holds "error" and "session" for 60 seconds, and all
// categories for 10, because the second group names none.
void CrashRateLimits::update(int status, const QByteArray& rateLimits, const QByteArray& retryAfter,
                             const QDateTime& now) {
    if (!rateLimits.trimmed().isEmpty()) {
        for (const QByteArray& group : rateLimits.split(',')) {
            const QList<QByteArray> parts = group.trimmed().split(':');
            bool ok = false;
            const double seconds = parts.value(0).toDouble(&ok);
            if (!ok || seconds < 0 || parts.size() < 2)
                continue;
            // Rounded up to whole seconds, so that 1.5 waits 2 seconds and sending does not resume
            // too early.
            const QDateTime until = now.addMSecs(qint64(std::ceil(seconds) * 1000));
            const QList<QByteArray> categories = parts[1].split(';');
            for (const QByteArray& category : categories) {
                const QString name = QString::fromLatin1(category.trimmed());
                // An empty name stands for all categories only when it is alone. In "error;" it is
                // what follows the separator, and taking it would hold everything.
                if (name.isEmpty() && categories.size() > 1)
                    continue;
                hold(name, until);
            }
        }
        return;
    }
    // Without limits by category, status 429 alone causes a hold, and it covers all categories.
    // `retryAfter` may be a number of seconds or a date.
    if (status != 429)
        return;
    const QByteArray after = retryAfter.trimmed();
    bool ok = false;
    const double seconds = after.toDouble(&ok);
    if (ok && seconds >= 0) {
        hold(QString(), now.addMSecs(qint64(std::ceil(seconds) * 1000)));
        return;
    }
    // An HTTP date names its zone "GMT", which the RFC 2822 reader takes only as "+0000".
    QString http = QString::fromLatin1(after);
    if (http.endsWith(QLatin1String(" GMT")))
        http = http.chopped(4) + QStringLiteral(" +0000");
    const QDateTime date = QDateTime::fromString(http, Qt::RFC2822Date);
    // A missing or unreadable value still holds for a minute. A date already past is recorded but
    // has no effect in heldUntil.
    hold(QString(), date.isValid() ? date : now.addSecs(60));
}

// The latest end among the holds on this category and those on all categories, stored under the
// empty name. An invalid time means that nothing holds the category; a hold that ends exactly at
// `now` is over.
QDateTime CrashRateLimits::heldUntil(const QString& category, const QDateTime& now) const {
    QDateTime latest;
    for (const auto& [held, time] : until_) {
        if ((held.isEmpty() || held == category) && time > now &&
            (!latest.isValid() || time > latest))
            latest = time;
    }
    return latest;
}
