#pragma once

#include "common/log.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json.hpp>

// The crash-reporting wire format: reports travel as envelopes, the format that the common
// crash-reporting services ingest on POST /api/PROJECT_ID/envelope/. An envelope is a header (one
// line of JSON) followed by items, each an item header (one line of JSON naming its type and its
// payload's length in bytes) and the payload, each ended by a line break.
//
// What goes into a report passes through withoutHome first: no field names the user's home
// folder, and so no user name.

using Json = nlohmann::ordered_json;

// One frame of a stack, as the event names it.
struct CrashFrame {
    QString function;    // empty when the module has no name for it
    QString module;      // the module's file name only ("velmora", "libQt6Core.so.6")
    QString file;        // the source file, where the platform names it
    int line = 0;        // 0 when unknown
    quint64 address = 0; // the return address, 0 when unknown
};

// A loaded module, as the event's debug_meta names it, so that the service can symbolicate the
// frames' addresses.
struct CrashImage {
    QString codeFile;    // the module's path
    quint64 address = 0; // where it is loaded
    quint64 size = 0;    // its size in memory
    QString debugId;     // NativeCrash::debugIdOf its build id
    QString codeId;      // the build id in hex
};

// A stack trace as StackTrace::toString writes it ("#0 module(function+0x12) [0x...] file:42",
// innermost first), as frames oldest first, the order the event format asks for.
QList<CrashFrame> framesOf(const QString& stackTrace);

// Everything an error event says. The reporter fills it from the failure and the system; tests
// fill it by hand.
struct CrashEventFacts {
    QString eventId; // 32 hex digits
    QDateTime timestamp;
    QString level = QStringLiteral("error");
    QString type;             // the exception's type
    QString value;            // its message, one bounded line
    QString mechanism;        // how it was caught: "platform", "toolkit", "signal", ...
    bool handled = false;     // false: it escaped the code that raised it
    QList<CrashFrame> frames; // oldest first
    int signal = 0;           // a native crash's signal number; 0 for another failure
    QString signalName;       // "SIGSEGV", ...
    QList<CrashImage> images; // the loaded modules of a native crash
    QString release;          // "velmora@VERSION"
    QString environment;      // the build type
    QString version;          // the program's version
    QDateTime appStart;       // when this run started
    QString osName, osVersion, osBuild;
    QString arch;
    QList<QPair<QString, QString>> tags;
    QList<LogMessage> breadcrumbs; // oldest first
};

// "~" in place of the home folder, in either spelling of its separators.
QString withoutHome(const QString& text);

// RFC 3339 in UTC with milliseconds: "2026-12-31T05:00:00.000Z".
std::string rfc3339(const QDateTime& time);

// The event item's payload.
Json eventPayload(const CrashEventFacts& facts);

// One run as the service's release health counts it: a session update.
struct CrashSessionFacts {
    QString sid;         // the run's id, a UUID ("0123abcd-...")
    bool init = false;   // the first update of the session
    QString status;      // "ok" while it runs, then "exited", "crashed" or "abnormal"
    QDateTime started;   // when the run started
    QDateTime timestamp; // when this update was made (for an end: when the run ended)
    int errors = 0;      // errors reported in the run (a crash counts as one)
    QString release;
    QString environment;
};

// The session item's payload. An ended session carries its duration in seconds.
Json sessionPayload(const CrashSessionFacts& facts);

// A performance trace: one transaction made of spans, here the start-up run and its steps.
struct CrashTransactionFacts {
    QString eventId; // 32 hex digits
    QString traceId; // 32 hex digits
    QString spanId;  // 16 hex digits, the transaction's own span
    QString name;    // "startup"
    QString op;      // "app.start"
    bool ok = true;  // the run's status: "ok" or "internal_error"
    QDateTime start, end;
    struct Span {
        QString spanId; // 16 hex digits
        QString op;     // "app.start.step"
        QString description;
        QDateTime start, end;
    };
    QList<Span> spans;
    QString release;
    QString environment;
    QString version;
};

// The transaction item's payload; times in seconds since the epoch, as the protocol has them.
Json transactionPayload(const CrashTransactionFacts& facts);

struct EnvelopeItem {
    Json header; // "type" and the item's own fields; "length" is added
    QByteArray payload;
};

// The envelope's bytes.
QByteArray envelopeBytes(const Json& header, const QList<EnvelopeItem>& items);

// The item types of an envelope, in order ("event", "session"...); empty for bytes that are
// not an envelope.
QStringList envelopeItemTypes(const QByteArray& envelope);

// The X-Sentry-Auth header's value for a project key.
QByteArray authHeader(const QString& key, const QString& clientVersion);

// What the service asked: no more of some kinds of items until a time. Fed from each answer's
// status and its X-Sentry-Rate-Limits and Retry-After headers.
class CrashRateLimits {
public:
    // The header's groups "SECONDS:CATEGORIES:SCOPE[:REASON]", separated by commas; categories
    // are separated by ";", none naming all. It wins over Retry-After (seconds, or an HTTP date);
    // a 429 without either holds everything back for a minute.
    void update(int status, const QByteArray& rateLimits, const QByteArray& retryAfter,
                const QDateTime& now);
    // Until when items of a category ("error", "session", "transaction", "attachment") are held
    // back; invalid when they are not.
    QDateTime heldUntil(const QString& category, const QDateTime& now) const;
    bool holds(const QString& category, const QDateTime& now) const {
        return heldUntil(category, now).isValid();
    }

private:
    void hold(const QString& category, const QDateTime& until);
    QList<QPair<QString, QDateTime>> until_; // "" for every category
};

// The rate-limit category of an item type.
QString rateLimitCategory(const QString& itemType);
