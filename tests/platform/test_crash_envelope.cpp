/*
 * Builds one crash report from fixed facts, writes it as an envelope with a small binary
 * attachment, and checks it both as raw bytes and as JSON read back. initTestCase does this once:
 * fixedEvent goes through eventPayload and envelopeBytes into bytes_, and ReadEnvelope takes the
 * event out again into event_. The tests of the byte layout, the fields and the absent user data
 * share these two members, so they must leave them unchanged. The rate limit test stands apart:
 * each row feeds one answer to a new CrashRateLimits.
 */
#include "platform/crash_envelope.h"
#include "support/envelope_reader.h"

#include <QDir>
#include <QTest>

namespace {

// The trailing Z in the texts makes the result UTC, so the expected times don't depend on the
// machine's time zone.
QDateTime at(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

CrashEventFacts fixedEvent() {
    CrashEventFacts f;
    f.eventId = QStringLiteral("0123456789abcdef0123456789abcdef");
    f.timestamp = at("2026-12-31T05:00:00.250Z");
    f.type = QStringLiteral("FormatError");
    // The home path is the one fact taken from the machine; the event must show it as "~", giving
    // ~/x.json. The quotes check that the text is escaped in the JSON.
    f.value = QStringLiteral("no \"send\" in ") + QDir::homePath() + QStringLiteral("/x.json");
    f.mechanism = QStringLiteral("platform");
    // Newest call first, as a backtrace prints it; the event must hold them the other way round,
    // so #2 is expected at index 0. The lines differ in what they offer: #0 has a function and an
    // offset, #1 an offset without a function, #2 a source file and line as well.
    f.frames = framesOf(QStringLiteral(
        "#0 /opt/velmora/bin/velmora(HomeApi::fetch(QString const&)+0x1f) [0x55d0c0de1234]\n"
        "#1 /usr/lib/x86_64-linux-gnu/libQt6Core.so.6(+0x2a0b0) [0x7f00aa2a0b0]\n"
        "#2 velmora.exe(main+0x10) [0x7ff6000010] main.cpp:42\n"));
    f.release = QStringLiteral("velmora@1.2.3");
    f.environment = QStringLiteral("release");
    f.version = QStringLiteral("1.2.3");
    f.appStart = at("2026-12-31T04:59:58.000Z");
    f.osName = QStringLiteral("windows");
    f.osVersion = QStringLiteral("10");
    f.osBuild = QStringLiteral("10.0.19045");
    f.arch = QStringLiteral("x86_64");
    f.tags = {{QStringLiteral("media_backend"), QStringLiteral("windows")},
              {QStringLiteral("scene_graph"), QStringLiteral("software")}};
    // The log levels are mapped to the report's own words: Verbose6 is expected as "debug", Error
    // as "error".
    f.breadcrumbs = {{at("2026-12-31T04:59:59.000Z"), QStringLiteral("Initialization | 1/5"),
                      LogLevel::Verbose6, std::nullopt},
                     {at("2026-12-31T05:00:00.000Z"), QStringLiteral("FormatError: bad"),
                      LogLevel::Error, std::nullopt}};
    return f;
}

} // namespace

class TestCrashEnvelope : public QObject {
    Q_OBJECT

    QByteArray bytes_;
    nlohmann::json event_;

private slots:
    // QtTest runs this before the other tests and skips them if a check here fails, so they can
    // rely on a readable envelope.
    void initTestCase() {
        // Json has to keep its keys in the order given, because the written header is later
        // compared byte for byte.
        Json header{{"event_id", "0123456789abcdef0123456789abcdef"},
                    {"sent_at", "2026-12-31T05:00:01.000Z"},
                    {"dsn", "https://k@reports.example.org/42"}};
        const std::string payload = eventPayload(fixedEvent()).dump();
        // The attachment holds a line break and a null byte, so it survives only if its length is
        // respected. The size 7 is spelled out because a QByteArray made from the bare literal
        // would end before the null, after 5 bytes.
        bytes_ =
            envelopeBytes(header, {{Json{{"type", "event"}}, QByteArray::fromStdString(payload)},
                                   {Json{{"type", "attachment"},
                                         {"attachment_type", "event.minidump"},
                                         {"filename", "crash.dmp"}},
                                    QByteArray("MDMP\n\0\x01", 7)}});
        const auto envelope = ReadEnvelope::read(bytes_);
        QVERIFY(envelope);
        event_ = envelope->first("event");
    }

    // The lines as a service reads them: header, item header, payload of exactly "length"
    // bytes, a line break after each, binary payloads as they are.
    void theBytesAreLinesOfJsonAndPayloads() {
        // Splitting is good enough for the two header lines checked below; the attachment has a
        // line break of its own and would be cut, so it is compared through the reader.
        const QList<QByteArray> lines = bytes_.split('\n');
        const QByteArray header = "{\"event_id\":\"0123456789abcdef0123456789abcdef\","
                                  "\"sent_at\":\"2026-12-31T05:00:01.000Z\","
                                  "\"dsn\":\"https://k@reports.example.org/42\"}";
        QCOMPARE(lines[0], header);
        const auto envelope = ReadEnvelope::read(bytes_);
        QVERIFY(envelope);
        QCOMPARE(envelope->items.size(), 2);
        // The reader's copy dumps its keys sorted, "length" before "type", while the raw line
        // checked next has "type" first.
        const std::string itemHeader =
            "{\"length\":" + std::to_string(envelope->items[0].payload.size()) +
            ",\"type\":\"event\"}";
        QCOMPARE(envelope->items[0].header.dump(), itemHeader);
        QCOMPARE(lines[1], QByteArray("{\"type\":\"event\",\"length\":") +
                               QByteArray::number(envelope->items[0].payload.size()) + '}');
        QCOMPARE(envelope->items[1].payload, QByteArray("MDMP\n\0\x01", 7));
        QCOMPARE(jsonText(envelope->items[1].header["attachment_type"]),
                 QStringLiteral("event.minidump"));
        // Eight bytes: the seven of the attachment and the line break that closes it.
        QVERIFY(bytes_.endsWith(QByteArray("MDMP\n\0\x01\n", 8)));
        QCOMPARE(envelopeItemTypes(bytes_), QStringList({"event", "attachment"}));
        QVERIFY(envelopeItemTypes("not an envelope").isEmpty());
        // The item claims 99 bytes but three follow, so the whole envelope counts as unreadable
        // and not even the type of its item is returned.
        QVERIFY(envelopeItemTypes("{}\n{\"type\":\"event\",\"length\":99}\n{}\n").isEmpty());
    }

    // Each row pairs a JSON pointer into the event with the JSON expected there. A row that names
    // an object covers all of its fields, so a field added to the event there needs its row
    // changed too.
    void theEventHasItsFields_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("expected"); // JSON
        const QList<QPair<const char*, const char*>> rows = {
            {"/event_id", "\"0123456789abcdef0123456789abcdef\""},
            {"/timestamp", "\"2026-12-31T05:00:00.250Z\""},
            {"/platform", "\"native\""},
            {"/level", "\"error\""},
            {"/release", "\"velmora@1.2.3\""},
            {"/environment", "\"release\""},
            {"/exception/values/0/type", "\"FormatError\""},
            {"/exception/values/0/value", "\"no \\\"send\\\" in ~/x.json\""},
            {"/exception/values/0/mechanism", "{\"handled\":false,\"type\":\"platform\"}"},
            // Oldest first; modules by their file names only.
            {"/exception/values/0/stacktrace/frames/0",
             "{\"filename\":\"main.cpp\",\"function\":\"main\",\"instruction_addr\":"
             "\"0x7ff6000010\","
             "\"lineno\":42,\"package\":\"velmora.exe\"}"},
            {"/exception/values/0/stacktrace/frames/1",
             "{\"instruction_addr\":\"0x7f00aa2a0b0\",\"package\":\"libQt6Core.so.6\"}"},
            {"/exception/values/0/stacktrace/frames/2",
             "{\"function\":\"HomeApi::fetch(QString "
             "const&)\",\"instruction_addr\":\"0x55d0c0de1234\","
             "\"package\":\"velmora\"}"},
            {"/contexts/os", "{\"build\":\"10.0.19045\",\"name\":\"windows\",\"version\":\"10\"}"},
            {"/contexts/app", "{\"app_name\":\"Velmora\",\"app_start_time\":\"2026-12-31T04:59:58."
                              "000Z\",\"app_version\":\"1.2.3\"}"},
            {"/contexts/device", "{\"arch\":\"x86_64\"}"},
            {"/tags", "{\"media_backend\":\"windows\",\"scene_graph\":\"software\"}"},
            {"/breadcrumbs/values/0",
             "{\"category\":\"log\",\"level\":\"debug\",\"message\":\"Initialization | 1/5\","
             "\"timestamp\":\"2026-12-31T04:59:59.000Z\"}"},
            {"/breadcrumbs/values/1/level", "\"error\""},
            {"/sdk/name", "\"velmora\""},
        };
        for (const auto& [pointer, expected] : rows)
            QTest::newRow(pointer) << QString::fromLatin1(pointer) << QString::fromUtf8(expected);
    }

    void theEventHasItsFields() {
        QFETCH(QString, pointer);
        QFETCH(QString, expected);
        const nlohmann::json::json_pointer at(pointer.toStdString());
        // Checked before the lookup because operator[] on a non-const json would insert a null at
        // a missing path and so change event_ for the rows that follow.
        QVERIFY2(event_.contains(at), qPrintable(pointer));
        // The expected text is parsed and dumped again, so spacing and key order in the table
        // don't matter.
        QCOMPARE(QString::fromStdString(event_[at].dump()),
                 QString::fromStdString(nlohmann::json::parse(expected.toStdString()).dump()));
    }

    // No field of a report asks for or names the user: no user, host or address fields.
    void theEventNamesNoOne() {
        for (const char* key : {"user", "server_name", "request"})
            QVERIFY2(!event_.contains(key), key);
        // Searches the whole envelope, headers and attachment included, not just the exception's
        // value.
        QVERIFY(!bytes_.contains(QDir::homePath().toUtf8() + '/'));
    }

    // The expected columns are seconds from the fixed time in rateLimits, for the "error" and
    // "session" categories.
    void rateLimits_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("errorSeconds"); // 0: not held
        QTest::addColumn<int>("sessionSeconds");
        QTest::newRow("delivered") << 200 << QByteArray() << QByteArray() << 0 << 0;
        QTest::newRow("429 alone: a minute") << 429 << QByteArray() << QByteArray() << 60 << 60;
        QTest::newRow("Retry-After seconds")
            << 429 << QByteArray() << QByteArray("120") << 120 << 120;
        // The date is ten minutes after the test's fixed 05:00:00, hence 600.
        QTest::newRow("Retry-After date")
            << 429 << QByteArray() << QByteArray("Thu, 31 Dec 2026 05:10:00 GMT") << 600 << 600;
        // The limits header wins over Retry-After: errors are held for its 30 seconds, not 120,
        // and sessions, which it doesn't name, are not held at all.
        QTest::newRow("errors only")
            << 429 << QByteArray("30:error:key") << QByteArray("120") << 30 << 0;
        // Semicolons separate the categories within one group, so the same 30 seconds apply to
        // both.
        QTest::newRow("several categories")
            << 429 << QByteArray("30:error;session:key:quota") << QByteArray() << 30 << 30;
        // An empty category list between the colons means every category.
        QTest::newRow("all categories")
            << 429 << QByteArray("45::organization") << QByteArray() << 45 << 45;
        // Commas separate groups, each with its own time.
        QTest::newRow("several groups")
            << 429 << QByteArray("10:error:key, 20:session:project") << QByteArray() << 10 << 20;
        // The header counts on a successful answer too; a 200 doesn't lift the limit it announces.
        QTest::newRow("the header on a delivery")
            << 200 << QByteArray("15:session:key") << QByteArray() << 0 << 15;
        QTest::newRow("unreadable header ignored")
            << 200 << QByteArray("soon:error") << QByteArray() << 0 << 0;
    }

    void rateLimits() {
        QFETCH(int, status);
        QFETCH(QByteArray, limits);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, errorSeconds);
        QFETCH(int, sessionSeconds);
        // The time is passed in rather than read from the clock, so the results are exact. The
        // final check uses 601 seconds, one more than the longest hold in the table.
        const QDateTime now = at("2026-12-31T05:00:00.000Z");
        CrashRateLimits rate;
        rate.update(status, limits, retryAfter, now);
        const auto seconds = [&](const char* category) {
            const QDateTime until = rate.heldUntil(QString::fromLatin1(category), now);
            // An invalid time means the category is not held, which the table writes as 0.
            return until.isValid() ? int(now.secsTo(until)) : 0;
        };
        QCOMPARE(seconds("error"), errorSeconds);
        QCOMPARE(seconds("session"), sessionSeconds);
        // Once the time has passed, nothing is held.
        QVERIFY(!rate.holds(QStringLiteral("error"), now.addSecs(601)));
    }
};

QTEST_GUILESS_MAIN(TestCrashEnvelope)
#include "test_crash_envelope.moc"
