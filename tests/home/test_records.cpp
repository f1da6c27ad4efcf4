#include "common/errors.h"
#include "home/api.h"

#include <QHash>
#include <QSet>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

Json validConfig() {
    return Json{
        {"sub_path", "sub"},
        {"url_hi", "https://radio.example/hi"},
        {"url_low", "https://radio.example/low"},
        {"programs", "https://radio.example/programs.json"},
        {"meta", "/meta.json"},
        {"social",
         {{"Telegram", "tg://resolve?domain=x"},
          {"Viber", "viber://chat?n=1"},
          {"Whatsapp", "https://wa.example/1"}}},
        {"timeline",
         {{"elements", Json::array({{{"date", "01.03"}, {"url", "d1.txt"}},
                                    {{"date", "02.03"}, {"url", "d2.txt"}}})},
          {"path", "/days/"}}},
        {"send", "studio@radio.example"},
    };
}

Json with(Json json, const Json::json_pointer& where, const Json& value) {
    json[where] = value;
    return json;
}

Json without(Json json, const Json::json_pointer& where) {
    json[where.parent_pointer()].erase(where.back());
    return json;
}

// Reads a document with the reader of the named record kind.
void readAs(const QString& kind, const Json& json) {
    if (kind == u"AppConfig")
        AppConfig::fromJson(json);
    else if (kind == u"Social")
        Social::fromJson(json);
    else if (kind == u"TimelineIndex")
        TimelineIndex::fromJson(json);
    else if (kind == u"TimelineDay")
        TimelineDay::fromJson(json);
    else if (kind == u"Timeline")
        Timeline::fromJson(json);
    else if (kind == u"Program")
        Program::fromJson(json);
    else
        QFAIL("unknown record kind in the table");
}

QByteArray dumped(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void readsAFullConfiguration() {
        const AppConfig config = AppConfig::fromJson(validConfig());
        QCOMPARE(config.subPath(), QStringLiteral("sub"));
        QCOMPARE(config.urlHi(), QStringLiteral("https://radio.example/hi"));
        QCOMPARE(config.urlLow(), QStringLiteral("https://radio.example/low"));
        QCOMPARE(config.programs(), QStringLiteral("https://radio.example/programs.json"));
        QCOMPARE(config.meta(), QStringLiteral("/meta.json"));
        QCOMPARE(config.social(),
                 Social(QStringLiteral("tg://resolve?domain=x"), QStringLiteral("viber://chat?n=1"),
                        QStringLiteral("https://wa.example/1")));
        QCOMPARE(config.timeline().path(), QStringLiteral("/days/"));
        QCOMPARE(config.timeline().elements(),
                 (QList<TimelineDay>{{QStringLiteral("01.03"), QStringLiteral("d1.txt")},
                                     {QStringLiteral("02.03"), QStringLiteral("d2.txt")}}));
        QCOMPARE(config.send(), QStringLiteral("studio@radio.example"));
    }

    void readingIgnoresUnknownKeysAndKeyOrderAndKeepsTextsAsTheyAre() {
        const Json doc = Json::parse(
            R"({"extra": [1, 2], "Whatsapp": " Z ", "Viber": "", "Telegram": "Привіт ✓", "telegram": 5})");
        const Social social = Social::fromJson(doc);
        QCOMPARE(social.telegram(), QStringLiteral("Привіт ✓"));
        QCOMPARE(social.viber(), QString());
        QCOMPARE(social.whatsapp(), QStringLiteral(" Z "));
    }

    void emptyTextsAndEmptyDayListAreValid() {
        const Social social =
            Social::fromJson(Json::parse(R"({"Telegram": "", "Viber": "", "Whatsapp": ""})"));
        QCOMPARE(social, Social({}, {}, {}));
        const TimelineIndex index =
            TimelineIndex::fromJson(Json::parse(R"({"elements": [], "path": ""})"));
        QVERIFY(index.elements().isEmpty());
        QCOMPARE(index.path(), QString());
    }

    void optionalTextsMayBeMissingOrNull() {
        const Timeline onlyName = Timeline::fromJson(Json::parse(R"({"meta": "News"})"));
        QCOMPARE(onlyName.name(), std::optional<QString>(QStringLiteral("News")));
        QVERIFY(!onlyName.startTime().has_value());
        QVERIFY(!onlyName.endTime().has_value());
        QCOMPARE(onlyName.toString(),
                 QStringLiteral("Timeline(name: News, startTime: null, endTime: null)"));

        const Timeline nulls =
            Timeline::fromJson(Json::parse(R"({"meta": null, "time": "08:00", "end": null})"));
        QCOMPARE(nulls, Timeline(std::nullopt, QStringLiteral("08:00"), std::nullopt));

        const Program empty = Program::fromJson(Json::object());
        QCOMPARE(empty, Program(std::nullopt, std::nullopt, std::nullopt));

        // Each kind reads its own keys only.
        const Timeline fromProgramKeys =
            Timeline::fromJson(Json::parse(R"({"name": "A", "start": "x 08:00"})"));
        QCOMPARE(fromProgramKeys, Timeline(std::nullopt, std::nullopt, std::nullopt));
        const Program fromTimelineKeys = Program::fromJson(
            Json::parse(R"({"name": "A", "start": "s", "end": "e", "meta": "M", "time": "T"})"));
        QCOMPARE(fromTimelineKeys,
                 Program(QStringLiteral("A"), QStringLiteral("s"), QStringLiteral("e")));
    }

    void rejectsDocumentsThatDoNotFit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("mentions"); // a part of the failure's message

        using P = Json::json_pointer;
        const Json config = validConfig();
        for (const char* key :
             {"sub_path", "url_hi", "url_low", "programs", "meta", "social", "timeline", "send"}) {
            const P where("/" + std::string(key));
            QTest::addRow("config without %s", key)
                << "AppConfig" << dumped(without(config, where)) << QString::fromLatin1(key);
            QTest::addRow("config with null %s", key)
                << "AppConfig" << dumped(with(config, where, nullptr)) << QString::fromLatin1(key);
        }
        for (const char* key : {"sub_path", "url_hi", "url_low", "programs", "meta", "send"}) {
            const P where("/" + std::string(key));
            QTest::addRow("config %s a number", key)
                << "AppConfig" << dumped(with(config, where, 5)) << QString::fromLatin1(key);
            QTest::addRow("config %s a boolean", key)
                << "AppConfig" << dumped(with(config, where, true)) << QString::fromLatin1(key);
            QTest::addRow("config %s an array", key)
                << "AppConfig" << dumped(with(config, where, Json::array({"a"})))
                << QString::fromLatin1(key);
            QTest::addRow("config %s an object", key)
                << "AppConfig" << dumped(with(config, where, Json::object()))
                << QString::fromLatin1(key);
        }
        QTest::newRow("social a text")
            << "AppConfig" << dumped(with(config, P("/social"), "x")) << "social";
        QTest::newRow("social an array")
            << "AppConfig" << dumped(with(config, P("/social"), Json::array())) << "social";
        QTest::newRow("social lacks Viber")
            << "AppConfig" << dumped(without(config, P("/social/Viber"))) << "Viber";
        QTest::newRow("timeline an array")
            << "AppConfig" << dumped(with(config, P("/timeline"), Json::array())) << "timeline";
        QTest::newRow("timeline without path")
            << "AppConfig" << dumped(without(config, P("/timeline/path"))) << "path";
        QTest::newRow("elements an object")
            << "AppConfig" << dumped(with(config, P("/timeline/elements"), Json::object()))
            << "elements";
        QTest::newRow("elements null")
            << "AppConfig" << dumped(with(config, P("/timeline/elements"), nullptr)) << "elements";
        QTest::newRow("day a text")
            << "AppConfig" << dumped(with(config, P("/timeline/elements/1"), "d")) << "TimelineDay";
        QTest::newRow("day without url")
            << "AppConfig" << dumped(without(config, P("/timeline/elements/0/url"))) << "url";
        QTest::newRow("day date a number")
            << "AppConfig" << dumped(with(config, P("/timeline/elements/1/date"), 3)) << "date";
        QTest::newRow("config an array") << "AppConfig" << QByteArray("[]") << "object";

        QTest::newRow("social key case")
            << "Social" << QByteArray(R"({"telegram": "x", "Viber": "y", "Whatsapp": "z"})")
            << "Telegram";
        QTest::newRow("social null link")
            << "Social" << QByteArray(R"({"Telegram": "x", "Viber": "y", "Whatsapp": null})")
            << "Whatsapp";
        QTest::newRow("index elements missing")
            << "TimelineIndex" << QByteArray(R"({"path": "/"})") << "elements";
        QTest::newRow("index path a number")
            << "TimelineIndex" << QByteArray(R"({"elements": [], "path": 1})") << "path";
        QTest::newRow("day date missing")
            << "TimelineDay" << QByteArray(R"({"url": "u"})") << "date";

        for (const char* key : {"meta", "time", "end"}) {
            for (const char* value : {"5", "true", "[]", "{}", "1.5"})
                QTest::addRow("timeline %s = %s", key, value)
                    << "Timeline" << QByteArray("{\"") + key + "\": " + value + "}"
                    << QString::fromLatin1(key);
        }
        for (const char* key : {"name", "start", "end"}) {
            for (const char* value : {"0", "false", "[\"a\"]", "{\"a\": 1}"})
                QTest::addRow("program %s = %s", key, value)
                    << "Program" << QByteArray("{\"") + key + "\": " + value + "}"
                    << QString::fromLatin1(key);
        }
        QTest::newRow("timeline a text") << "Timeline" << QByteArray(R"("08:00")") << "object";
        QTest::newRow("program null") << "Program" << QByteArray("null") << "object";
    }

    void rejectsDocumentsThatDoNotFit() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, document);
        QFETCH(QString, mentions);
        const Json json = Json::parse(document.toStdString());
        try {
            readAs(kind, json);
            QFAIL("the document was accepted");
        } catch (const FormatError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(mentions), e.what());
        }
    }

    void writesKeysInTheirOrderWithNullForAbsentTexts() {
        QCOMPARE(Timeline(std::nullopt, std::nullopt, std::nullopt).toJson().dump(),
                 std::string(R"({"meta":null,"time":null,"end":null})"));
        QCOMPARE(
            Program(QStringLiteral("Ранок"), std::nullopt, QStringLiteral("e")).toJson().dump(),
            std::string(R"({"name":"Ранок","start":null,"end":"e"})"));
        // Whatever order the document had, the keys come back in the record's order.
        const Json shuffled = Json::parse(
            R"({"send": "s", "timeline": {"path": "/p/", "elements": [{"url": "u", "date": "d"}]},)"
            R"("social": {"Whatsapp": "w", "Viber": "v", "Telegram": "t"}, "meta": "m",)"
            R"("programs": "p", "url_low": "l", "url_hi": "h", "sub_path": "sp"})");
        QCOMPARE(AppConfig::fromJson(shuffled).toJson().dump(),
                 std::string(R"({"sub_path":"sp","url_hi":"h","url_low":"l","programs":"p",)"
                             R"("meta":"m","social":{"Telegram":"t","Viber":"v","Whatsapp":"w"},)"
                             R"("timeline":{"elements":[{"date":"d","url":"u"}],"path":"/p/"},)"
                             R"("send":"s"})"));
    }

    void readingWhatWasWrittenGivesAnEqualRecord() {
        const AppConfig config = AppConfig::fromJson(validConfig());
        const AppConfig again = AppConfig::fromJson(config.toJson());
        QCOMPARE(again.toJson().dump(), config.toJson().dump());
        QCOMPARE(again.social(), config.social());
        QCOMPARE(again.timeline().elements(), config.timeline().elements());
        // The day list is a new instance, so the configurations themselves differ.
        QVERIFY(again != config);

        const Social social(QStringLiteral("a"), QString(), QStringLiteral("ü"));
        QCOMPARE(Social::fromJson(social.toJson()), social);
        const TimelineDay day(QStringLiteral("d"), QStringLiteral("u"));
        QCOMPARE(TimelineDay::fromJson(day.toJson()), day);
        for (const Timeline& t : {Timeline(QStringLiteral("n"), std::nullopt, QStringLiteral("")),
                                  Timeline(std::nullopt, QStringLiteral("08:00"), std::nullopt)})
            QCOMPARE(Timeline::fromJson(t.toJson()), t);
        const Program program(QStringLiteral("n"), QStringLiteral("x 08:00"), std::nullopt);
        QCOMPARE(Program::fromJson(program.toJson()), program);
    }

    void textForms() {
        QCOMPARE(Program(QStringLiteral("Jazz"), QStringLiteral("08:00"), std::nullopt).toString(),
                 QStringLiteral("Program(name: Jazz, startTime: 08:00, endTime: null)"));
        QCOMPARE(
            Timeline(std::nullopt, QStringLiteral("08:00"), QStringLiteral("09:00")).toString(),
            QStringLiteral("Timeline(name: null, startTime: 08:00, endTime: 09:00)"));
        QCOMPARE(Social(QStringLiteral("t"), QStringLiteral("v"), QStringLiteral("w")).toString(),
                 QStringLiteral("Social(telegram: t, viber: v, whatsapp: w)"));
        QCOMPARE(TimelineDay(QStringLiteral("01.03"), QStringLiteral("d1.txt")).toString(),
                 QStringLiteral("TimelineDay(date: 01.03, url: d1.txt)"));
        QCOMPARE(
            AppConfig::fromJson(validConfig()).toString(),
            QStringLiteral(
                "AppConfig(subPath: sub, urlHi: https://radio.example/hi, "
                "urlLow: https://radio.example/low, "
                "programs: https://radio.example/programs.json, meta: /meta.json, "
                "social: Social(telegram: tg://resolve?domain=x, viber: viber://chat?n=1, "
                "whatsapp: https://wa.example/1), "
                "timeline: (elements: [(date: 01.03, url: d1.txt), (date: 02.03, url: d2.txt)], "
                "path: /days/), send: studio@radio.example)"));
        const AppConfig empty({}, {}, {}, {}, {}, Social({}, {}, {}),
                              TimelineIndex(QList<TimelineDay>{}, {}), {});
        QCOMPARE(empty.toString(),
                 QStringLiteral("AppConfig(subPath: , urlHi: , urlLow: , programs: , meta: , "
                                "social: Social(telegram: , viber: , whatsapp: ), "
                                "timeline: (elements: [], path: ), send: )"));
        // Texts holding placeholders are printed as they are.
        QCOMPARE(Social(QStringLiteral("%2"), QStringLiteral("%1"), QString()).toString(),
                 QStringLiteral("Social(telegram: %2, viber: %1, whatsapp: )"));
    }

    void equalityIsByKindAndFields() {
        const Timeline timeline(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("e"));
        const Program program(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("e"));
        QVERIFY(timeline != program);
        QVERIFY(program != timeline);
        QCOMPARE(program, Program(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("e")));
        QCOMPARE(timeline, Timeline(QStringLiteral("n"), QStringLiteral("s"), QStringLiteral("e")));
        QVERIFY(qHash(timeline) != qHash(program));

        // A programme keeps its kind when it stands where a timeline is expected.
        const QList<Timeline> entries{program};
        QCOMPARE(entries.first().kind(), Timeline::Kind::Program);
        QCOMPARE(entries.first(), program);
        QVERIFY(entries.first() != timeline);
        QCOMPARE(entries.first().toString(),
                 QStringLiteral("Program(name: n, startTime: s, endTime: e)"));
        QCOMPARE(entries.first().toJson().dump(),
                 std::string(R"({"name":"n","start":"s","end":"e"})"));

        // An absent text equals only another absent one; the empty text is a value.
        QVERIFY(Timeline(std::nullopt, {}, {}) != Timeline(QString(), {}, {}));
        QVERIFY(Timeline(QStringLiteral("a"), {}, {}) != Timeline(QStringLiteral("b"), {}, {}));
        QVERIFY(Timeline({}, QStringLiteral("a"), {}) != Timeline({}, {}, QStringLiteral("a")));

        QVERIFY(Social(QStringLiteral("a"), {}, {}) != Social({}, QStringLiteral("a"), {}));
        QCOMPARE(TimelineDay(QStringLiteral("d"), QStringLiteral("u")),
                 TimelineDay(QStringLiteral("d"), QStringLiteral("u")));
        QVERIFY(TimelineDay(QStringLiteral("d"), QStringLiteral("u")) !=
                TimelineDay(QStringLiteral("u"), QStringLiteral("d")));
    }

    void dayIndexesCompareTheirListByIdentity() {
        const QList<TimelineDay> days{{QStringLiteral("d"), QStringLiteral("u")}};
        const TimelineIndex a(days, QStringLiteral("/p/"));
        const TimelineIndex b(days, QStringLiteral("/p/"));
        QVERIFY(a != b); // same days, two list instances
        const TimelineIndex sharing(a.sharedElements(), QStringLiteral("/p/"));
        QCOMPARE(sharing, a);
        QCOMPARE(qHash(sharing), qHash(a));
        QVERIFY(TimelineIndex(a.sharedElements(), QStringLiteral("/q/")) != a);
        const TimelineIndex copy = a;
        QCOMPARE(copy, a);

        const AppConfig config = AppConfig::fromJson(validConfig());
        const AppConfig same = config;
        QCOMPARE(same, config);
        QCOMPARE(qHash(same), qHash(config));
        QVERIFY(AppConfig::fromJson(validConfig()) != config); // two reads, two lists

        // Every field takes part.
        const AppConfig& c = config;
        const QList<AppConfig> others{
            AppConfig(QStringLiteral("x"), c.urlHi(), c.urlLow(), c.programs(), c.meta(),
                      c.social(), c.timeline(), c.send()),
            AppConfig(c.subPath(), c.urlHi(), c.urlLow(), c.programs(), QStringLiteral("x"),
                      c.social(), c.timeline(), c.send()),
            AppConfig(c.subPath(), c.urlHi(), c.urlLow(), c.programs(), c.meta(),
                      Social({}, {}, {}), c.timeline(), c.send()),
            AppConfig(c.subPath(), c.urlHi(), c.urlLow(), c.programs(), c.meta(), c.social(),
                      TimelineIndex(c.timeline().sharedElements(), QStringLiteral("x")), c.send()),
            AppConfig(c.subPath(), c.urlHi(), c.urlLow(), c.programs(), c.meta(), c.social(),
                      c.timeline(), QStringLiteral("x")),
        };
        for (const AppConfig& other : others)
            QVERIFY2(other != config, qPrintable(other.toString()));
        QCOMPARE(AppConfig(c.subPath(), c.urlHi(), c.urlLow(), c.programs(), c.meta(), c.social(),
                           c.timeline(), c.send()),
                 config);
    }

    void hashesWorkAsSetKeys() {
        const Program p(QStringLiteral("n"), QStringLiteral("s"), std::nullopt);
        const Timeline t(QStringLiteral("n"), QStringLiteral("s"), std::nullopt);
        QSet<Timeline> set{p, t, Program(QStringLiteral("n"), QStringLiteral("s"), std::nullopt)};
        QCOMPARE(set.size(), 2);
        QVERIFY(set.contains(p));
        QVERIFY(set.contains(t));
        QVERIFY(!set.contains(Timeline(QStringLiteral("n"), std::nullopt, QStringLiteral("s"))));
        QCOMPARE(qHash(Social(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), 7),
                 qHash(Social(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")), 7));
    }
};

QTEST_MAIN(TestRecords)
#include "test_records.moc"
