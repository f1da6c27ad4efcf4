/*
 * Converts parsed JSON documents into immutable record values and back, and gives those values
 * their log text and hash. Reading first checks that the document is an object, then pulls each
 * key through a helper that either returns the checked value or throws a FormatError naming the
 * record and key, so a record is constructed only from complete input. Nested records are read by
 * their own readers, and writing, printing and hashing nest in the same way. A schedule entry also
 * carries a kind, which selects its output keys and printed name and takes part in its hash.
 */
#include "home/api.h"

#include "common/errors.h"

#include <QHash>
#include <QHashFunctions>
#include <QStringList>
#include <string>

namespace {

// Documents are read with the ordinary JSON type, whose key lookups are logarithmic (the
// insertion-ordered one looks keys up one by one, so reading a wide object with it is
// quadratic); the order of keys is kept only where JSON is written out.
using JsonIn = nlohmann::json;
using JsonOut = nlohmann::ordered_json;

// The length is passed explicitly, so a NUL character inside a JSON text doesn't cut it short.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toUtf8(const QString& text) {
    // The byte array needs a name here: its data pointer is used while the string copies from it.
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

const char* kindName(const JsonIn& value) {
    return value.type_name();
}

// Runs before any key lookup. Looking up a key in an array or a number finds nothing, so without
// this check a document of the wrong kind would be reported as having a missing key.
void requireObject(const JsonIn& json, const char* record) {
    if (!json.is_object())
        throw FormatError(QStringLiteral("%1: expected a JSON object, got %2")
                              .arg(QLatin1String(record), QLatin1String(kindName(json))));
}

// The value under `key`, which must be present and not null.
const JsonIn& requiredValue(const JsonIn& json, const char* record, const char* key) {
    // One lookup serves both checks, and the result is a reference into the caller's document,
    // valid only while that document lives and stays unchanged. Missing and null get separate
    // messages.
    const auto it = json.find(key);
    if (it == json.end())
        throw FormatError(
            QStringLiteral("%1: \"%2\" is missing").arg(QLatin1String(record), QLatin1String(key)));
    if (it->is_null())
        throw FormatError(
            QStringLiteral("%1: \"%2\" is null").arg(QLatin1String(record), QLatin1String(key)));
    return *it;
}

// Never returns, so callers can use the value right after their kind check without an else branch.
// A number under "date", for instance, gives: TimelineDay: "date" must be a text, got number.
[[noreturn]] void wrongKind(const char* record, const char* key, const char* expected,
                            const JsonIn& value) {
    throw FormatError(QStringLiteral("%1: \"%2\" must be %3, got %4")
                          .arg(QLatin1String(record), QLatin1String(key), QLatin1String(expected),
                               QLatin1String(kindName(value))));
}

QString requiredText(const JsonIn& json, const char* record, const char* key) {
    const JsonIn& value = requiredValue(json, record, key);
    if (!value.is_string())
        wrongKind(record, key, "a text", value);
    // The reference avoids copying the string before conversion. It relies on the kind check
    // above, since the JSON library throws its own exception type, not FormatError, on a mismatch.
    return fromUtf8(value.get_ref<const std::string&>());
}

// Checking here, before the nested reader runs, lets the message name the parent's key: an array
// under "social" is reported as AppConfig's "social", not merely as a bad Social.
const JsonIn& requiredObject(const JsonIn& json, const char* record, const char* key) {
    const JsonIn& value = requiredValue(json, record, key);
    if (!value.is_object())
        wrongKind(record, key, "an object", value);
    return value;
}

std::optional<QString> optionalText(const JsonIn& json, const char* record, const char* key) {
    const auto it = json.find(key);
    // A missing key and a null both become an absent value, while an empty text stays a present,
    // empty one. Any other kind is still an error.
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        wrongKind(record, key, "a text or null", *it);
    return fromUtf8(it->get_ref<const std::string&>());
}

JsonOut optionalJson(const std::optional<QString>& text) {
    return text ? JsonOut(toUtf8(*text)) : JsonOut(nullptr);
}

// For display only: an absent value and the text "null" print alike.
QString printable(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("null");
}

size_t hashOptional(const std::optional<QString>& text, size_t seed) {
    // The flag keeps absent and empty apart: an absent text feeds only false into the hash, an
    // empty one feeds true and then the text.
    return text ? qHashMulti(seed, true, *text) : qHashMulti(seed, false);
}

// The day without its type name, for the form that is nested in AppConfig's text.
QString bareDay(const TimelineDay& day) {
    return QStringLiteral("(date: %1, url: %2)").arg(day.date(), day.url());
}

} // namespace

// ---------------------------------------------------------------------------------------------

TimelineDay::TimelineDay(QString date, QString url)
    : date_(std::move(date))
    , url_(std::move(url)) {}

TimelineDay TimelineDay::fromJson(const JsonIn& json) {
    requireObject(json, "TimelineDay");
    // Fields are read into locals because the evaluation order of constructor arguments is
    // unspecified. This way the first bad key in this sequence is the one reported.
    QString date = requiredText(json, "TimelineDay", "date");
    QString url = requiredText(json, "TimelineDay", "url");
    return TimelineDay(std::move(date), std::move(url));
}

JsonOut TimelineDay::toJson() const {
    JsonOut json = JsonOut::object();
    json["date"] = toUtf8(date_);
    json["url"] = toUtf8(url_);
    return json;
}

QString TimelineDay::toString() const {
    // Both values go into one arg call. With chained calls, a date containing "%2" would itself be
    // filled in by the next one.
    return QStringLiteral("TimelineDay(date: %1, url: %2)").arg(date_, url_);
}

size_t qHash(const TimelineDay& day, size_t seed) {
    // The type name is mixed in so that different record types holding the same texts feed
    // different input to the hash.
    return qHashMulti(seed, QStringLiteral("TimelineDay"), day.date(), day.url());
}

// ---------------------------------------------------------------------------------------------

TimelineIndex::TimelineIndex(QList<TimelineDay> elements, QString path)
    : elements_(std::make_shared<const QList<TimelineDay>>(std::move(elements)))
    , path_(std::move(path)) {}

// A null pointer is replaced because the accessors and loops dereference the list unchecked. Each
// replacement is a separate instance, so two indexes built from null pointers are unequal even
// with the same path.
TimelineIndex::TimelineIndex(Days elements, QString path)
    : elements_(elements ? std::move(elements) : std::make_shared<const QList<TimelineDay>>())
    , path_(std::move(path)) {}

TimelineIndex TimelineIndex::fromJson(const JsonIn& json) {
    requireObject(json, "TimelineIndex");
    const JsonIn& elements = requiredValue(json, "TimelineIndex", "elements");
    if (!elements.is_array())
        wrongKind("TimelineIndex", "elements", "an array", elements);
    QList<TimelineDay> days;
    days.reserve(static_cast<qsizetype>(elements.size()));
    // One bad day throws out of the loop and rejects the whole index, so no partial list escapes.
    // An empty array is valid and gives an index without days.
    for (const JsonIn& item : elements)
        days.append(TimelineDay::fromJson(item));
    QString path = requiredText(json, "TimelineIndex", "path");
    return TimelineIndex(std::move(days), std::move(path));
}

JsonOut TimelineIndex::toJson() const {
    JsonOut days = JsonOut::array();
    for (const TimelineDay& day : *elements_)
        days.push_back(day.toJson());
    JsonOut json = JsonOut::object();
    json["elements"] = std::move(days);
    json["path"] = toUtf8(path_);
    return json;
}

QString TimelineIndex::toString() const {
    QStringList days;
    for (const TimelineDay& day : *elements_)
        days << day.toString();
    return QStringLiteral("TimelineIndex(elements: [%1], path: %2)")
        .arg(days.join(QStringLiteral(", ")), path_);
}

// Differs from toString only in leaving out the type names, both of the index and of its days.
QString TimelineIndex::toBareString() const {
    QStringList days;
    for (const TimelineDay& day : *elements_)
        days << bareDay(day);
    return QStringLiteral("(elements: [%1], path: %2)").arg(days.join(QStringLiteral(", ")), path_);
}

size_t qHash(const TimelineIndex& index, size_t seed) {
    // The list by identity, as equality compares it.
    return qHashMulti(seed, QStringLiteral("TimelineIndex"),
                      static_cast<const void*>(index.sharedElements().get()), index.path());
}

// ---------------------------------------------------------------------------------------------

Social::Social(QString telegram, QString viber, QString whatsapp)
    : telegram_(std::move(telegram))
    , viber_(std::move(viber))
    , whatsapp_(std::move(whatsapp)) {}

Social Social::fromJson(const JsonIn& json) {
    requireObject(json, "Social");
    // These keys start with a capital letter, unlike those of the other records, and lookup is
    // case-sensitive: "telegram" would count as missing.
    QString telegram = requiredText(json, "Social", "Telegram");
    QString viber = requiredText(json, "Social", "Viber");
    QString whatsapp = requiredText(json, "Social", "Whatsapp");
    return Social(std::move(telegram), std::move(viber), std::move(whatsapp));
}

JsonOut Social::toJson() const {
    JsonOut json = JsonOut::object();
    json["Telegram"] = toUtf8(telegram_);
    json["Viber"] = toUtf8(viber_);
    json["Whatsapp"] = toUtf8(whatsapp_);
    return json;
}

QString Social::toString() const {
    return QStringLiteral("Social(telegram: %1, viber: %2, whatsapp: %3)")
        .arg(telegram_, viber_, whatsapp_);
}

size_t qHash(const Social& social, size_t seed) {
    return qHashMulti(seed, QStringLiteral("Social"), social.telegram(), social.viber(),
                      social.whatsapp());
}

// ---------------------------------------------------------------------------------------------

AppConfig::AppConfig(QString subPath, QString urlHi, QString urlLow, QString programs, QString meta,
                     Social social, TimelineIndex timeline, QString send)
    : subPath_(std::move(subPath))
    , urlHi_(std::move(urlHi))
    , urlLow_(std::move(urlLow))
    , programs_(std::move(programs))
    , meta_(std::move(meta))
    , social_(std::move(social))
    , timeline_(std::move(timeline))
    , send_(std::move(send)) {}

AppConfig AppConfig::fromJson(const JsonIn& json) {
    requireObject(json, "AppConfig");
    QString subPath = requiredText(json, "AppConfig", "sub_path");
    QString urlHi = requiredText(json, "AppConfig", "url_hi");
    QString urlLow = requiredText(json, "AppConfig", "url_low");
    QString programs = requiredText(json, "AppConfig", "programs");
    QString meta = requiredText(json, "AppConfig", "meta");
    // The nested readers throw through this function, so a single bad day in the timeline rejects
    // the whole configuration.
    Social social = Social::fromJson(requiredObject(json, "AppConfig", "social"));
    TimelineIndex timeline = TimelineIndex::fromJson(requiredObject(json, "AppConfig", "timeline"));
    QString send = requiredText(json, "AppConfig", "send");
    return AppConfig(std::move(subPath), std::move(urlHi), std::move(urlLow), std::move(programs),
                     std::move(meta), std::move(social), std::move(timeline), std::move(send));
}

JsonOut AppConfig::toJson() const {
    JsonOut json = JsonOut::object();
    json["sub_path"] = toUtf8(subPath_);
    json["url_hi"] = toUtf8(urlHi_);
    json["url_low"] = toUtf8(urlLow_);
    json["programs"] = toUtf8(programs_);
    json["meta"] = toUtf8(meta_);
    json["social"] = social_.toJson();
    json["timeline"] = timeline_.toJson();
    json["send"] = toUtf8(send_);
    return json;
}

QString AppConfig::toString() const {
    return QStringLiteral("AppConfig(subPath: %1, urlHi: %2, urlLow: %3, programs: %4, meta: %5, "
                          "social: %6, timeline: %7, send: %8)")
        .arg(subPath_, urlHi_, urlLow_, programs_, meta_, social_.toString(),
             timeline_.toBareString(), send_);
}

size_t qHash(const AppConfig& config, size_t seed) {
    // The nested records go through their own overloads above. The timeline therefore contributes
    // its list's identity, and configurations read separately from the same document generally
    // hash differently, in line with their being unequal.
    return qHashMulti(seed, QStringLiteral("AppConfig"), config.subPath(), config.urlHi(),
                      config.urlLow(), config.programs(), config.meta(), config.social(),
                      config.timeline(), config.send());
}

// ---------------------------------------------------------------------------------------------

Timeline::Timeline(std::optional<QString> name, std::optional<QString> startTime,
                   std::optional<QString> endTime)
    : Timeline(Kind::Timeline, std::move(name), std::move(startTime), std::move(endTime)) {}

// The only constructor that sets the kind. The public one above and Program's both delegate to it,
// so the kind is fixed at construction.
Timeline::Timeline(Kind kind, std::optional<QString> name, std::optional<QString> startTime,
                   std::optional<QString> endTime)
    : kind_(kind)
    , name_(std::move(name))
    , startTime_(std::move(startTime))
    , endTime_(std::move(endTime)) {}

// Always yields the Timeline kind. Since unknown keys are ignored, an entry written by a Program
// reads here without an error but loses data: from "name", "start" and "end" only the end
// survives, and name and start time become absent.
Timeline Timeline::fromJson(const JsonIn& json) {
    requireObject(json, "Timeline");
    std::optional<QString> name = optionalText(json, "Timeline", "meta");
    std::optional<QString> startTime = optionalText(json, "Timeline", "time");
    std::optional<QString> endTime = optionalText(json, "Timeline", "end");
    return Timeline(std::move(name), std::move(startTime), std::move(endTime));
}

JsonOut Timeline::toJson() const {
    // The stored kind decides, not the C++ type, so a Program copied into a Timeline still writes
    // "name" and "start". The "end" key is common to both.
    const bool program = kind_ == Kind::Program;
    JsonOut json = JsonOut::object();
    json[program ? "name" : "meta"] = optionalJson(name_);
    json[program ? "start" : "time"] = optionalJson(startTime_);
    json["end"] = optionalJson(endTime_);
    return json;
}

QString Timeline::toString() const {
    const QString kind =
        kind_ == Kind::Program ? QStringLiteral("Program") : QStringLiteral("Timeline");
    return QStringLiteral("%1(name: %2, startTime: %3, endTime: %4)")
        .arg(kind, printable(name_), printable(startTime_), printable(endTime_));
}

size_t qHash(const Timeline& timeline, size_t seed) {
    // Each result seeds the next step, which makes position count: a name "A" without a start time
    // feeds the hash differently from a start time "A" without a name.
    seed = qHashMulti(seed, static_cast<int>(timeline.kind()));
    seed = hashOptional(timeline.name(), seed);
    seed = hashOptional(timeline.startTime(), seed);
    return hashOptional(timeline.endTime(), seed);
}

// Adds no fields of its own, so copying a Program into a Timeline slices nothing off.
Program::Program(std::optional<QString> name, std::optional<QString> startTime,
                 std::optional<QString> endTime)
    : Timeline(Kind::Program, std::move(name), std::move(startTime), std::move(endTime)) {}

// Reads the same keys that toJson writes for this kind, so a written Program reads back equal. An
// object with none of them is accepted and gives three absent values.
Program Program::fromJson(const JsonIn& json) {
    requireObject(json, "Program");
    std::optional<QString> name = optionalText(json, "Program", "name");
    std::optional<QString> startTime = optionalText(json, "Program", "start");
    std::optional<QString> endTime = optionalText(json, "Program", "end");
    return Program(std::move(name), std::move(startTime), std::move(endTime));
}
