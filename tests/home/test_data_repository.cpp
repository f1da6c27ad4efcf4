/*
 * Runs the fetch functions of DataRepository over real HTTP against a local test server. Each test
 * function gets a new server, a HomeApi for its address and a repository on top; the test sets
 * answers by path, runs one fetch with runTask and reads the outcome through get(), which gives
 * the value or throws the failure. TransportError stands for an answer that is missing or of the
 * wrong media type, FormatError for content that does not fit.
 */
#include "common/errors.h"
#include "home/data_repository.h"
#include "support/http_test_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

// network_ is shared by all the test functions, while the three pointers are filled by init and
// emptied by cleanup around each one. The answers set and requests recorded in one test therefore
// do not reach the next.
class TestDataRepository : public QObject {
    Q_OBJECT

    QNetworkAccessManager network_;
    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<HomeApi> api_;
    std::unique_ptr<DataRepository> repository_;

    // Builds a complete, valid configuration with two days. The programs text goes into the JSON
    // without escaping, so it must hold no quotes or backslashes.
    QByteArray config(const QString& programs) const {
        return QStringLiteral(
                   R"({"sub_path": "sub", "url_hi": "https://s/hi", "url_low": "https://s/low",)"
                   R"("programs": "%1", "meta": "/meta.json",)"
                   R"("social": {"Telegram": "t", "Viber": "v", "Whatsapp": "w"},)"
                   R"("timeline": {"elements": [{"date": "01.03", "url": "d1.txt"},)"
                   R"({"date": "02.03", "url": "d2.txt"}], "path": "/days/"}, "send": "s"})")
            .arg(programs)
            .toUtf8();
    }

private slots:
    // Qt Test calls this before each test function and skips that function if a check here fails.
    // The address is read after the server listens, and both the api and the repository get the
    // same one.
    void init() {
        server_ = std::make_unique<HttpTestServer>();
        QVERIFY(server_->listen());
        api_ = std::make_unique<HomeApi>(network_, server_->baseUrl(), 2000ms);
        repository_ = std::make_unique<DataRepository>(*api_, server_->baseUrl());
    }

    // Takes the objects down in the reverse order of init, so that nothing is left built on an
    // object that is already gone.
    void cleanup() {
        repository_.reset();
        api_.reset();
        server_.reset();
    }

    void configurationLosesTheBaseAddressFromPrograms() {
        // The server's own address is put in front of the path, because that is the base the
        // repository was given to remove.
        server_->setAnswer("/app-config.php",
                           HttpAnswer::json(config(server_->baseUrl() + "/programs.json")));
        const auto out = runTask(repository_->fetchAppConfig());
        const AppConfig model = out.get();
        QCOMPARE(model.programs(), QStringLiteral("/programs.json"));
        QCOMPARE(model.urlHi(), QStringLiteral("https://s/hi"));
        QCOMPARE(model.meta(), QStringLiteral("/meta.json"));
        QCOMPARE(model.timeline().elements().size(), 2);
        // The last day is checked by its url, which shows that the list keeps its order.
        QCOMPARE(model.timeline().elements().last().url(), QStringLiteral("d2.txt"));
    }

    // Each get() sits inside the macro because that is where the failure is thrown.
    void failuresPassThroughWithTheirKind() {
        // The body is a valid configuration, so the media type alone causes the failure, and as a
        // TransportError.
        server_->setAnswer("/app-config.php", HttpAnswer::text(config(""), "text/html"));
        QVERIFY_THROWS_EXCEPTION(TransportError, runTask(repository_->fetchAppConfig()).get());
        // Now the media type is right but most fields are absent, which makes it a FormatError.
        server_->setAnswer("/app-config.php", HttpAnswer::json(R"({"sub_path": "x"})"));
        QVERIFY_THROWS_EXCEPTION(FormatError, runTask(repository_->fetchAppConfig()).get());
        // No answer is set for this path or for the one below.
        QVERIFY_THROWS_EXCEPTION(
            TransportError, runTask(repository_->fetchMetaFromFile(QStringLiteral("/nope"))).get());
        QVERIFY_THROWS_EXCEPTION(
            TransportError,
            runTask(repository_->fetchTimeline(QStringLiteral("d.txt"), QStringLiteral("/nope/")))
                .get());
    }

    // Unlike the entries of a day file, the title keeps its seconds and its end: "08:00:00" is not
    // cut to five characters and "x" is passed on unchecked.
    void titleFileIsPassedOnAsItIs() {
        server_->setAnswer(
            "/meta.json",
            HttpAnswer::json(R"({"meta": "Artist - Song", "time": "08:00:00", "end": "x"})"));
        const auto out = runTask(repository_->fetchMetaFromFile(QStringLiteral("/meta.json")));
        QCOMPARE(out.get(), Timeline(QStringLiteral("Artist - Song"), QStringLiteral("08:00:00"),
                                     QStringLiteral("x")));
    }

    // A cut is logged once per document, and the title, read every few seconds, once for all.
    void whatTheCapsCutIsLoggedOnce() {
        // Created before the first fetch, so that the line logged by that fetch is recorded.
        LogRecorder log;
        const QString longTitle(3000, u't');
        server_->setAnswer(
            "/meta.json",
            HttpAnswer::json(QStringLiteral(R"({"meta": "%1"})").arg(longTitle).toUtf8()));
        // The title is cut on all three reads, from 3000 to 1000 characters, although only one
        // line is logged.
        for (int i = 0; i < 3; ++i) {
            const auto out = runTask(repository_->fetchMetaFromFile(QStringLiteral("/meta.json")));
            QCOMPARE(out.get().name(), std::optional<QString>(longTitle.left(1000)));
        }
        // Comparing the whole list fails on a second line as well as on a wrong text.
        QCOMPARE(log.lines(LogLevel::Info),
                 QStringList{QStringLiteral("Cut %1/meta.json for the views: texts shortened to "
                                            "1000 characters: 1")
                                 .arg(server_->baseUrl())});

        // A title within the caps logs nothing.
        log.clear();
        server_->setAnswer("/meta.json", HttpAnswer::json(R"({"meta": "short"})"));
        QCOMPARE(runTask(repository_->fetchMetaFromFile(QStringLiteral("/meta.json"))).get().name(),
                 std::optional<QString>(QStringLiteral("short")));
        // Asked for without a level, so this is not limited to the Info lines compared above.
        QVERIFY(log.lines().isEmpty());
    }

    void daySchedulesAreReadFromPathThenUrl() {
        // CRLF lines, served with a JSON media type (the body is still read as text).
        server_->setAnswer(
            "/days/d2.txt",
            HttpAnswer::json("{\"meta\": \"Ранок\", \"time\": \"06:00:00\", \"end\": \"07:00\"}\r\n"
                             "{\"meta\": \"News\", \"time\": \"07:00\"}\r\n"));
        const auto out =
            runTask(repository_->fetchTimeline(QStringLiteral("d2.txt"), QStringLiteral("/days/")));
        // The same rules as for parseDayFile hold after the download: the seconds and the end are
        // gone, and the Cyrillic name survives as UTF-8.
        QCOMPARE(out.get(),
                 (QList<Timeline>{
                     Timeline(QStringLiteral("Ранок"), QStringLiteral("06:00"), std::nullopt),
                     Timeline(QStringLiteral("News"), QStringLiteral("07:00"), std::nullopt)}));
        // The url is the first argument and the path the second, but the path comes first in the
        // request. The list also shows that one request was enough.
        QCOMPARE(server_->requestedTargets(), QList<QByteArray>{"/days/d2.txt"});
    }

    // Reuses one variable for several fetches, so each outcome has to be checked before the next
    // is assigned.
    void dayScheduleEdgeCasesOverHttp() {
        // The second object has no line feed after it, so one entry is expected.
        server_->setAnswer("/days/no-final-lf.txt",
                           HttpAnswer::text("{\"time\": \"01:00\"}\n{\"time\": \"02:00\"}"));
        auto out = runTask(repository_->fetchTimeline(QStringLiteral("no-final-lf.txt"),
                                                      QStringLiteral("/days/")));
        QCOMPARE(out.get(),
                 (QList<Timeline>{Timeline(std::nullopt, QStringLiteral("01:00"), std::nullopt)}));

        server_->setAnswer("/days/no-time.txt",
                           HttpAnswer::text("{\"time\": \"01:00\"}\n{\"meta\": \"x\"}\n"));
        out = runTask(
            repository_->fetchTimeline(QStringLiteral("no-time.txt"), QStringLiteral("/days/")));
        QVERIFY_THROWS_EXCEPTION(FormatError, out.get());

        // An empty body sent as JSON is an error here, while parseDayFile returns an empty list
        // for empty text. The refusal is thus made outside that function.
        server_->setAnswer("/days/empty.json", HttpAnswer::json(""));
        out = runTask(
            repository_->fetchTimeline(QStringLiteral("empty.json"), QStringLiteral("/days/")));
        QVERIFY_THROWS_EXCEPTION(FormatError, out.get());

        // A doubled slash where path and url meet collapses.
        server_->setAnswer("/days/d.txt", HttpAnswer::text("{\"time\": \"03:00\"}\n"));
        // "/days/" and "/d.txt" would join with two slashes, but the answer is set for the address
        // with one.
        out =
            runTask(repository_->fetchTimeline(QStringLiteral("/d.txt"), QStringLiteral("/days/")));
        QCOMPARE(out.get().size(), 1);
    }

    // At 08:30, "Early" ended in an earlier hour and "Ends now" fails the strict comparison of 30
    // with 30. "Later" has 45 > 30, and "Night" runs past midnight.
    void programmesAreFilteredByTheCutOff() {
        server_->setAnswer(
            "/programs.json",
            HttpAnswer::json(R"({"list": [)"
                             R"({"name": "Early", "start": "Mon 07:00", "end": "Mon 07:59"},)"
                             R"({"name": "Ends now", "start": "Mon 08:00", "end": "Mon 08:30"},)"
                             R"({"name": "Later", "start": "Mon 08:00", "end": "Mon 08:45"},)"
                             R"({"name": "Night", "start": "Mon 23:00", "end": "Tue 01:00"}]})"));
        // The cut-off, the list key and the path are all texts, so a mix-up in their order would
        // still compile.
        const auto out = runTask(repository_->fetchProgram(
            QStringLiteral("08:30"), QStringLiteral("list"), QStringLiteral("/programs.json")));
        QCOMPARE(out.get(),
                 (QList<Program>{Program(QStringLiteral("Later"), QStringLiteral("08:00"),
                                         QStringLiteral("08:45")),
                                 Program(QStringLiteral("Night"), QStringLiteral("23:00"),
                                         QStringLiteral("01:00"))}));
    }

    // The three documents arrive well at HTTP level and fail by their content: a list at the top,
    // no value, and no "list" key.
    void programmeDocumentsThatDoNotFitFail() {
        server_->setAnswer("/array.json", HttpAnswer::json(R"([{"name": "x"}])"));
        server_->setAnswer("/empty.json", HttpAnswer::json(""));
        server_->setAnswer("/nokey.json", HttpAnswer::json(R"({"other": []})"));
        for (const char* path : {"/array.json", "/empty.json", "/nokey.json"}) {
            const auto out = runTask(repository_->fetchProgram(
                QStringLiteral("08:30"), QStringLiteral("list"), QString::fromLatin1(path)));
            // Separates a fetch that did not finish from one that failed. The path is the message
            // because a loop, unlike data rows, does not name the failing case.
            QVERIFY2(out.done, path);
            QVERIFY_THROWS_EXCEPTION(FormatError, out.get());
        }
        // Nothing is served here, so the kind changes to TransportError.
        const auto missing = runTask(repository_->fetchProgram(
            QStringLiteral("08:30"), QStringLiteral("list"), QStringLiteral("/missing.json")));
        QVERIFY_THROWS_EXCEPTION(TransportError, missing.get());
    }
};

// The main made here creates the application object before the test object, which matters because
// network_ is a field and needs the application for its requests.
QTEST_MAIN(TestDataRepository)
#include "test_data_repository.moc"
