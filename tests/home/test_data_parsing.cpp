/*
 * Checks the static parsing functions of DataRepository on text and JSON built in memory, with no
 * network. Qt Test calls each slot once for each row made by the slot of the same name ending in
 * _data, and QFETCH reads the row's columns by name, so column names and types must agree in both.
 * The small builders at the top make the input and the expected values. Valid input is compared as
 * whole lists or objects, while input that does not fit must end in a FormatError.
 */
#include "common/errors.h"
#include "home/data_repository.h"

#include <QTest>

using Json = nlohmann::json;

namespace {

// Has no slash at its end, so removing it from an address leaves a path that still starts with
// one.
const QString kBase = QStringLiteral("https://radio.example");

// Only the programs text varies. The other fields hold fixed values, mostly different from each
// other, so a field that toModel lost or swapped would show up in the comparison of whole objects.
AppConfig configWithPrograms(const QString& programs) {
    return AppConfig(QStringLiteral("sub"), QStringLiteral("https://s/hi"),
                     QStringLiteral("https://s/low"), programs, QStringLiteral("/meta.json"),
                     Social(QStringLiteral("t"), QStringLiteral("v"), QStringLiteral("w")),
                     TimelineIndex(QList<TimelineDay>{{QStringLiteral("d"), QStringLiteral("u")}},
                                   QStringLiteral("/days/")),
                     QStringLiteral("send"));
}

using Entries = QList<Timeline>;

// Builds the entry that parseDayFile should give. The end is nullopt because the parser does not
// pass an end time on, and fromUtf8 keeps names outside ASCII intact.
Timeline entry(const char* name, const char* start) {
    return Timeline(QString::fromUtf8(name), QString::fromUtf8(start), std::nullopt);
}

// Builds an object with one "programs" list from start and end texts. Names are numbered by
// position, so after filtering, the names left show which items were kept.
Json programmeDocument(const QList<std::pair<const char*, const char*>>& times) {
    Json list = Json::array();
    int n = 0;
    for (const auto& [start, end] : times) {
        // The counter goes up before use, so the first item is P1.
        Json item = {{"name", "P" + std::to_string(++n)}};
        // The null pointer is tested first because a JSON text cannot be built from a null char
        // pointer. Both branches are Json, so that the conditional has one type.
        item["start"] = start ? Json(start) : Json(nullptr);
        item["end"] = end ? Json(end) : Json(nullptr);
        list.push_back(item);
    }
    // The nested braces make an object: nlohmann::json reads a list of pairs that start with a
    // text as keys and values.
    return Json{{"programs", list}};
}

} // namespace

// Has no fields, so no slot or row depends on what an earlier one left behind.
class TestDataParsing : public QObject {
    Q_OBJECT
private slots:
    // Columns have to be added before the first row, and each row gives its values in column
    // order. A char literal streamed into a row is stored as QString, which is the type these
    // columns declare.
    void toModelRemovesTheFirstBaseAddressFromPrograms_data() {
        QTest::addColumn<QString>("programs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("base then path") << kBase + "/programs.json"
                                        << "/programs.json";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no base address") << "https://other.example/p.json"
                                         << "https://other.example/p.json";
        // The base is removed wherever it first occurs, not just at the start: "x" + base + "/p"
        // becomes "x/p".
        QTest::newRow("base in the middle") << "x" + kBase + "/p"
                                            << "x/p";
        // The address in the query stays, so a general replace of all occurrences would fail here.
        QTest::newRow("only the first occurrence")
            << kBase + "/p?back=" + kBase << "/p?back=" + kBase;
        QTest::newRow("case matters") << "HTTPS://RADIO.EXAMPLE/p"
                                      << "HTTPS://RADIO.EXAMPLE/p";
    }

    void toModelRemovesTheFirstBaseAddressFromPrograms() {
        QFETCH(QString, programs);
        QFETCH(QString, expected);
        const AppConfig config = configWithPrograms(programs);
        const AppConfig model = DataRepository::toModel(config, kBase);
        // Compared on its own first because QCOMPARE prints both texts when they differ, which
        // says more than two unequal configurations.
        QCOMPARE(model.programs(), expected);
        // Every other field is kept, the day list instance too.
        QCOMPARE(model,
                 AppConfig(config.subPath(), config.urlHi(), config.urlLow(), expected,
                           config.meta(), config.social(), config.timeline(), config.send()));
    }

    // A day file holds one JSON object per line, and a line counts once a line feed ends it. The
    // rows pin that rule, the cut of the time to five characters and what may be absent.
    void parsesDayFiles_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<Entries>("entries");
        // Carries seconds and an end, both of which must be gone from the entry: "08:00:00"
        // becomes "08:00" and "09:00" is dropped.
        const QString a =
            QStringLiteral(R"({"meta": "Morning", "time": "08:00:00", "end": "09:00"})");
        const QString b = QStringLiteral(R"({"meta": "News", "time": "09:00"})");
        QTest::newRow("two lines with final line feed")
            << a + "\n" + b + "\n"
            << Entries{entry("Morning", "08:00"), entry("News", "09:00")};
        // The second line is valid JSON, but without its line feed it is not taken as an entry.
        QTest::newRow("no final line feed drops the last line")
            << a + "\n" + b << Entries{entry("Morning", "08:00")};
        QTest::newRow("one line, no line feed") << a << Entries{};
        QTest::newRow("empty body") << "" << Entries{};
        // The carriage return left at the end of each line is white space to JSON, so it needs no
        // removal for the object to parse.
        QTest::newRow("CRLF lines") << a + "\r\n" + b + "\r\n"
                                    << Entries{entry("Morning", "08:00"), entry("News", "09:00")};
        QTest::newRow("white space around the object") << "  \t" + b + " \r\n"
                                                       << Entries{entry("News", "09:00")};
        // The broken text has no line feed after it and so is not parsed. With one, it would fail
        // the file, as the "not JSON" row of rejectsBrokenDayFiles shows.
        QTest::newRow("text after the last line feed is ignored even when broken")
            << b + "\n{broken" << Entries{entry("News", "09:00")};
        // An absent name gives nullopt, which differs from an empty name.
        QTest::newRow("name may be absent")
            << QStringLiteral("{\"time\": \"10:30\"}\n")
            << Entries{Timeline(std::nullopt, QStringLiteral("10:30"), std::nullopt)};
        // The time is cut but not checked or padded: "7:5" has three characters and comes out
        // unchanged.
        QTest::newRow("short time used whole")
            << QStringLiteral("{\"meta\": \"x\", \"time\": \"7:5\"}\n")
            << Entries{entry("x", "7:5")};
        // An empty time is accepted, while an absent or null one is rejected in
        // rejectsBrokenDayFiles.
        QTest::newRow("empty time")
            << QStringLiteral("{\"meta\": \"x\", \"time\": \"\"}\n") << Entries{entry("x", "")};
        // Five user-perceived characters, not five UTF-16 units: "e" + combining acute is one,
        // a flag (two regional indicators, four units) is one.
        QTest::newRow("grapheme clusters")
            << QStringLiteral(
                   "{\"meta\": \"x\", \"time\": \"e\u0301\U0001F1FA\U0001F1E6:00:00\"}\n")
            << Entries{entry("x", "e\u0301\U0001F1FA\U0001F1E6:00")};
        QTest::newRow("unicode name")
            << QStringLiteral("{\"meta\": \"Ранкове шоу\", \"time\": \"06:00\"}\n")
            << Entries{entry("Ранкове шоу", "06:00")};
    }

    void parsesDayFiles() {
        QFETCH(QString, body);
        QFETCH(Entries, entries);
        // Called without a Cuts pointer, so the counts are optional for the caller.
        const Entries parsed = DataRepository::parseDayFile(body);
        QCOMPARE(parsed, entries);
        // The expected entries come from the same constructor, so equality alone would not show
        // which kind it sets. The end is checked here too, because one input object does carry an
        // end.
        for (const Timeline& t : parsed) {
            QCOMPARE(t.kind(), Timeline::Kind::Timeline);
            QVERIFY(!t.endTime().has_value());
        }
    }

    // Each body ends in a line feed, so that its bad line is really read. Without it the last line
    // would be dropped and nothing thrown.
    void rejectsBrokenDayFiles_data() {
        QTest::addColumn<QString>("body");
        const QString ok = QStringLiteral(R"({"meta": "A", "time": "08:00"})");
        // The first line is good, so this also shows that one bad line fails the whole file and no
        // partial list is returned.
        QTest::newRow("no time") << ok + "\n" + R"({"meta": "B"})" + "\n";
        QTest::newRow("null time") << QStringLiteral(R"({"meta": "B", "time": null})") + "\n";
        // An empty line is not skipped: it holds no JSON value and fails like any other text that
        // is not JSON.
        QTest::newRow("empty line between entries") << ok + "\n\n" + ok + "\n";
        QTest::newRow("not JSON") << ok + "\nnot json\n";
        // The whole line has to be one document, so a valid object followed by a second one is an
        // error.
        QTest::newRow("two documents on a line") << ok + " " + ok + "\n";
        // This row and the next are valid JSON but not objects, so there is no "time" to look up.
        QTest::newRow("array line") << QStringLiteral("[1, 2]\n");
        QTest::newRow("text line") << QStringLiteral("\"08:00\"\n");
        QTest::newRow("name a number") << QStringLiteral(R"({"meta": 5, "time": "08:00"})") + "\n";
        // The type of "end" is checked even though the entry does not carry the end.
        QTest::newRow("end a number") << QStringLiteral(R"({"time": "08:00", "end": 9})") + "\n";
        // The carriage return is accepted after an object, but alone it leaves a line with no
        // value.
        QTest::newRow("lone CR line") << ok + "\n\r\n";
    }

    // Fails when nothing is thrown and also when the exception has another type, so a parser's own
    // exception may not escape in place of FormatError.
    void rejectsBrokenDayFiles() {
        QFETCH(QString, body);
        QVERIFY_THROWS_EXCEPTION(FormatError, DataRepository::parseDayFile(body));
    }

    // The rows fit three steps: a start hour above the end hour means past midnight, so not ended;
    // otherwise the end hour is compared with the cut-off hour; when those are equal, the minutes
    // decide. For 08:00 to 08:45 at 08:30 the hours are equal and 45 > 30, so it has not ended.
    void programmeCutOff_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("notEnded");
        QTest::newRow("ends 09:00 after 08:30") << "08:00"
                                                << "09:00"
                                                << "08:30" << true;
        QTest::newRow("ends 08:45 after 08:30") << "08:00"
                                                << "08:45"
                                                << "08:30" << true;
        // The comparison is strict: 30 is not above 30, so a programme ending at the cut-off
        // counts as ended.
        QTest::newRow("ends exactly at 08:30") << "08:00"
                                               << "08:30"
                                               << "08:30" << false;
        QTest::newRow("ends 07:59 before 08:30") << "07:00"
                                                 << "07:59"
                                                 << "08:30" << false;
        QTest::newRow("past midnight at noon") << "23:00"
                                               << "01:00"
                                               << "12:00" << true;
        // The answer is the same as at noon: 23 is above 1, and the cut-off plays no part.
        QTest::newRow("past midnight at 02:00") << "23:00"
                                                << "01:00"
                                                << "02:00" << true;
        // Only the hours tell whether midnight is passed. Here 8 equals 8 although the start
        // minutes are later, so the end minutes are compared with the cut-off: 10 is not above 30.
        QTest::newRow("same hours never past midnight") << "08:50"
                                                        << "08:10"
                                                        << "08:30" << false;
        QTest::newRow("same hours, later minutes") << "08:50"
                                                   << "08:10"
                                                   << "08:05" << true;
        // With seconds counted, 08:30:59 would be after 08:30:00 and the result would be true.
        QTest::newRow("seconds ignored") << "08:00:59"
                                         << "08:30:59"
                                         << "08:30:00" << false;
        // "+8" and "008" both read as 8, and the end hour 9 is above the cut-off hour.
        QTest::newRow("leading zeros and sign") << "+8:00"
                                                << "09:00"
                                                << "008:59" << true;
        // The cut-off is read only when a step needs it.
        QTest::newRow("malformed cut-off, past midnight") << "22:00"
                                                          << "02:00"
                                                          << "soon" << true;
        // The hours 10 and 9 already differ, so the missing minutes are not asked for.
        QTest::newRow("cut-off without minutes, other hour") << "08:00"
                                                             << "10:00"
                                                             << "09" << true;
        // The hours 23 and 1 settle it before any minutes are needed, so "xx" causes no error.
        QTest::newRow("start minutes never read past midnight") << "23:xx"
                                                                << "01:00"
                                                                << "12:00" << true;
    }

    void programmeCutOff() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, now);
        QFETCH(bool, notEnded);
        QCOMPARE(DataRepository::_isProgramNotEnded(start, end, now), notEnded);
    }

    // The counterpart of programmeCutOff: similar malformed pieces, now placed where a step has to
    // read them. Together they fix the order of reading, so parsing all pieces up front would
    // break the other test.
    void programmeCutOffFailsOnAPieceItNeeds_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("now");
        QTest::newRow("malformed cut-off needed") << "08:00"
                                                  << "09:00"
                                                  << "soon";
        // Both hours are 9, so the minutes are needed and the cut-off has none.
        QTest::newRow("cut-off without minutes, same hour") << "08:00"
                                                            << "09:10"
                                                            << "09";
        QTest::newRow("end minutes missing, same hour") << "08:00"
                                                        << "09"
                                                        << "09:10";
        // The start hour is needed by the first step, whatever the other two texts hold.
        QTest::newRow("start hour not a number") << "x:00"
                                                 << "09:00"
                                                 << "08:00";
        // An empty hour is an error, not zero.
        QTest::newRow("end hour empty") << "08:00"
                                        << ":30"
                                        << "08:00";
        QTest::newRow("white space is not a digit") << "08:00"
                                                    << " 9:00"
                                                    << "08:00";
        // A number that does not fit must be reported rather than wrapped or clamped to some hour.
        QTest::newRow("hour too large for an integer") << "08:00"
                                                       << "99999999999999999999:00"
                                                       << "08:00";
    }

    void programmeCutOffFailsOnAPieceItNeeds() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, now);
        QVERIFY_THROWS_EXCEPTION(FormatError, DataRepository::_isProgramNotEnded(start, end, now));
    }

    // Each time is the part after the first blank, up to the next one: "Mon 08:45 more" gives
    // "08:45". At 08:30, P1 ended at 07:59 and P2 ends just then, so both go. P5 stays because 23
    // is above 1; the day names are not compared. The kept items stay in document order.
    void selectsProgrammesNotEndedByTheCutOff() {
        const Json doc = programmeDocument({{"Mon 07:00", "Mon 07:59"},
                                            {"Mon 08:00", "Mon 08:30"},
                                            {"Mon 08:00 extra", "Mon 08:45 more"},
                                            {"Mon 08:30", "Mon 09:00"},
                                            {"Mon 23:00", "Tue 01:00"}});
        const QList<Program> selected = DataRepository::selectPrograms(
            doc, QStringLiteral("programs"), QStringLiteral("08:30"));
        QCOMPARE(
            selected,
            (QList<Program>{
                Program(QStringLiteral("P3"), QStringLiteral("08:00"), QStringLiteral("08:45")),
                Program(QStringLiteral("P4"), QStringLiteral("08:30"), QStringLiteral("09:00")),
                Program(QStringLiteral("P5"), QStringLiteral("23:00"), QStringLiteral("01:00"))}));
    }

    // Also shows that the list key comes from the caller, here "list" instead of "programs".
    void programmeNamesMayBeAbsent() {
        const Json doc = Json::parse(R"({"list": [{"start": "a 10:00", "end": "b 11:00"}]})");
        QCOMPARE(
            DataRepository::selectPrograms(doc, QStringLiteral("list"), QStringLiteral("09:00")),
            (QList<Program>{
                Program(std::nullopt, QStringLiteral("10:00"), QStringLiteral("11:00"))}));
        // With no items the cut-off is not read, so "x" causes no error.
        const Json empty = Json::parse(R"({"list": []})");
        QVERIFY(DataRepository::selectPrograms(empty, QStringLiteral("list"), QStringLiteral("x"))
                    .isEmpty());
    }

    // Each row breaks one rule of the document, from its outer shape to the single times. The
    // documents are explicit QByteArray values because a plain literal would be stored as QString
    // and not match the column.
    void rejectsProgrammeDocumentsThatDoNotFit_data() {
        QTest::addColumn<QByteArray>("document"); // empty: no value at all
        QTest::addColumn<QString>("cutOff");
        // Stands for no document, which is not the same input as the JSON null of the next row.
        QTest::newRow("no value") << QByteArray() << "08:30";
        QTest::newRow("null") << QByteArray("null") << "08:30";
        QTest::newRow("top-level array") << QByteArray(R"([{"programs": []}])") << "08:30";
        QTest::newRow("text") << QByteArray(R"("programs")") << "08:30";
        QTest::newRow("list key missing") << QByteArray(R"({"other": []})") << "08:30";
        QTest::newRow("list key case") << QByteArray(R"({"Programs": []})") << "08:30";
        QTest::newRow("list not an array") << QByteArray(R"({"programs": {}})") << "08:30";
        QTest::newRow("item not an object") << QByteArray(R"({"programs": ["x"]})") << "08:30";
        // The times alone would keep this item, so the failure comes from the type of the name.
        QTest::newRow("name a number")
            << QByteArray(R"({"programs": [{"name": 1, "start": "a 08:00", "end": "a 09:00"}]})")
            << "08:30";
        // A time has to follow a blank, so "08:00" without a leading word is refused rather than
        // used whole.
        QTest::newRow("bare start time")
            << QByteArray(R"({"programs": [{"start": "08:00", "end": "a 09:00"}]})") << "08:30";
        QTest::newRow("absent end reads as null, no blank")
            << QByteArray(R"({"programs": [{"start": "a 23:00"}]})") << "08:30";
        QTest::newRow("blank but nothing after it")
            << QByteArray(R"({"programs": [{"start": "a ", "end": "a 09:00"}]})") << "08:30";
        // The first item is valid and still running at 08:30, yet no partial list comes back.
        QTest::newRow("a later item fails the whole document")
            << QByteArray(
                   R"({"programs": [{"start": "a 08:00", "end": "a 09:00"}, {"start": "b"}]})")
            << "08:30";
        QTest::newRow("cut-off needed but malformed")
            << QByteArray(R"({"programs": [{"start": "a 08:00", "end": "a 09:00"}]})") << "later";
    }

    void rejectsProgrammeDocumentsThatDoNotFit() {
        QFETCH(QByteArray, document);
        QFETCH(QString, cutOff);
        std::optional<Json> value;
        // Json::parse would itself throw on empty text, before selectPrograms is called, so an
        // empty column leaves the optional without a value.
        if (!document.isEmpty())
            value = Json::parse(document.toStdString());
        QVERIFY_THROWS_EXCEPTION(
            FormatError, DataRepository::selectPrograms(value, QStringLiteral("programs"), cutOff));
    }

    // The views get at most the last 100 days, with labels of at most 1,000 characters.
    void theConfigurationIsCappedForTheViews() {
        // Makes 250 days, 150 more than are kept. Numbered labels show which end of the list was
        // cut.
        QList<TimelineDay> days;
        for (int i = 0; i < 250; ++i)
            days.append(
                TimelineDay(QStringLiteral("day %1").arg(i), QStringLiteral("%1.txt").arg(i)));
        // The last day is among those kept, so its long label reaches the shortening step.
        days.last() = TimelineDay(QString(1500, u'x'), QStringLiteral("today.txt"));
        const AppConfig config(QStringLiteral("sub"), QStringLiteral("https://s/hi"),
                               QStringLiteral("https://s/low"), QString(1500, u'p'),
                               QStringLiteral("/meta.json"), Social({}, {}, {}),
                               TimelineIndex(days, QStringLiteral("/days/")), QStringLiteral("s"));
        DataRepository::Cuts cuts;
        const AppConfig limited = DataRepository::limitForViews(config, &cuts);
        const QList<TimelineDay>& kept = limited.timeline().elements();
        QCOMPARE(kept.size(), DataRepository::kMaxDays);
        // 250 - 100 = 150, so the oldest 150 days, numbers 0 to 149, are gone.
        QCOMPARE(kept.first().date(), QStringLiteral("day 150"));
        QCOMPARE(kept.last().date(), QString(1000, u'x'));
        QCOMPARE(kept.last().url(), QStringLiteral("today.txt"));
        QCOMPARE(limited.programs().size(), 1500); // addresses are never shortened
        QCOMPARE(cuts.days, 150);
        // Only the one long label counts. The 1500 characters of programs are neither cut nor
        // counted.
        QCOMPARE(cuts.texts, 1);
        QCOMPARE(cuts.toString(), QStringLiteral("days left out: 150 (the last 100 kept), texts "
                                                 "shortened to 1000 characters: 1"));

        // Within the caps nothing changes, not even the list instance.
        DataRepository::Cuts none;
        // The limited configuration has exactly 100 days and a label of exactly 1000 characters,
        // so both bounds are inclusive and limiting twice is the same as limiting once.
        const AppConfig small = DataRepository::limitForViews(limited, &none);
        QVERIFY(small == limited);
        QVERIFY(!none.any());
    }

    // The kept column counts UTF-16 units, as QString::left does. In the last two rows the
    // character starts at unit 999 and ends at 1001, past the bound, so 999 units remain.
    void textsAreCutBetweenCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        QTest::newRow("short") << QString(1000, u'a') << 1000;
        QTest::newRow("long") << QString(100'000, u'a') << 1000;
        // A character outside the basic plane (two UTF-16 units) across the bound is left out.
        QTest::newRow("pair across the bound")
            << QString(999, u'a') + QStringLiteral("\U0001F3B5") + QString(10, u'b') << 999;
        // So is a letter with its combining accent.
        QTest::newRow("accent across the bound")
            << QString(999, u'a') + QStringLiteral("e\u0301") + QString(10, u'b') << 999;
    }

    void textsAreCutBetweenCharacters() {
        QFETCH(QString, text);
        QFETCH(int, kept);
        DataRepository::Cuts cuts;
        const QString limited = DataRepository::limitText(text, &cuts);
        QCOMPARE(limited, text.left(kept));
        // A text of exactly 1000 units is not counted. A longer one adds one, however much is
        // removed.
        QCOMPARE(cuts.texts, text.size() > DataRepository::kMaxTextLength ? 1 : 0);
    }

    // A day of more than 5,000 entries keeps the first 5,000; the lines past them are not read.
    void aDayIsCappedForTheViews() {
        // Builds a full day of valid lines, each named by its index, followed by two lines that
        // would throw FormatError if they were parsed.
        QString body;
        for (int i = 0; i < DataRepository::kMaxDayEntries; ++i)
            body += QStringLiteral(R"({"meta": "%1", "time": "08:00"})").arg(i) + u'\n';
        body += QStringLiteral("not json\nnot json\n");
        // The closing quote is part of the pattern, so it matches the first entry and not names
        // such as "10".
        body.replace(QStringLiteral(R"("meta": "0")"),
                     QStringLiteral(R"("meta": "%1")").arg(QString(5000, u'n')));
        DataRepository::Cuts cuts;
        const QList<Timeline> entries = DataRepository::parseDayFile(body, &cuts);
        QCOMPARE(entries.size(), DataRepository::kMaxDayEntries);
        QCOMPARE(entries.last().name(), std::optional<QString>(QStringLiteral("4999")));
        QCOMPARE(entries.first().name()->size(), DataRepository::kMaxTextLength);
        // The two lines past the cap are counted although their content is not parsed.
        QCOMPARE(cuts.entries, 2);
        QCOMPARE(cuts.texts, 1);
    }

    // The count is in characters as a reader sees them. Two symbols of two units each, a colon and
    // two zeros make five clusters but seven units, so cutting at five units would lose both
    // zeros. Text with fewer clusters comes back whole.
    void firstGraphemes() {
        QCOMPARE(DataRepository::firstGraphemes(QStringLiteral("08:00:00"), 5),
                 QStringLiteral("08:00"));
        QCOMPARE(DataRepository::firstGraphemes(QStringLiteral("8:0"), 5), QStringLiteral("8:0"));
        // QString compares null and empty as equal, so this asks for no text, not for a null
        // result.
        QCOMPARE(DataRepository::firstGraphemes(QString(), 5), QString());
        // A character outside the basic plane is one cluster of two UTF-16 units.
        QCOMPARE(DataRepository::firstGraphemes(QStringLiteral("\U0001F3B5\U0001F3B5:00:00"), 5),
                 QStringLiteral("\U0001F3B5\U0001F3B5:00"));
    }
};

// Supplies main. The .moc file is included below because a class with Q_OBJECT defined in a source
// file needs its generated code in the same unit.
QTEST_MAIN(TestDataParsing)
#include "test_data_parsing.moc"
