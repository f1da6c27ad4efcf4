/*
 * Runs HomeApi against a local HTTP server and checks both sides of each fetch: which request
 * reaches the server, and what value or failure comes back. For each test, and each row of a data
 * table, init() starts a server with no recorded requests and points a HomeApi at its address,
 * while one network manager serves them all. A test sets the server's answers first, then runs a
 * fetch task to its end through runTask() and inspects the outcome. The failure tables go through
 * failureOf() and kindOf(), which reduce any operation to one comparable value. A TransportError
 * stands for a request or document that could not be delivered, a FormatError for a delivered one
 * with unusable content.
 */
#include "common/errors.h"
#include "home/home_api.h"
#include "support/http_test_server.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <functional>
#include <memory>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// The adjacent literals are joined into one JSON object, so each piece but the last must end with
// its comma. One table row replaces the exact text "send": "s", spacing included; if that text
// changes here, the replacement finds nothing and the row fails.
const QByteArray kConfig =
    R"({"sub_path": "sub", "url_hi": "https://s/hi", "url_low": "https://s/low",)"
    R"("programs": "https://s/p.json", "meta": "/meta.json",)"
    R"("social": {"Telegram": "t", "Viber": "v", "Whatsapp": "w"},)"
    R"("timeline": {"elements": [{"date": "01.03", "url": "d1.txt"}], "path": "/days/"},)"
    R"("send": "s"})";

// Which operation a table row calls; each one is run to its end and only its failure matters.
enum class Operation { AppConfig, Program, DayTimeline, Meta };

// Drops the result type, which differs between operations, so that one table can cover them all. A
// null pointer means the task reported no failure. The path is ignored for AppConfig, whose
// address is fixed.
std::exception_ptr failureOf(HomeApi& api, Operation operation, const QString& path) {
    switch (operation) {
    case Operation::AppConfig:
        return runTask(api.fetchAppConfig()).failure;
    case Operation::Program:
        return runTask(api.fetchProgram(path)).failure;
    case Operation::DayTimeline:
        return runTask(api.fetchDayTimeline(path)).failure;
    case Operation::Meta:
        return runTask(api.fetchMeta(path)).failure;
    }
    // Reached only with a value outside the enumerators, since every case returns.
    return {};
}

enum class Failure { None, Transport, Format };

// Turns an exception pointer into a value that QCOMPARE can check. The type held by an
// exception_ptr can only be found by rethrowing it, and a null one must be answered first because
// rethrowing null is undefined.
Failure kindOf(std::exception_ptr failure) {
    if (!failure)
        return Failure::None;
    try {
        std::rethrow_exception(failure);
    } catch (const TransportError&) {
        return Failure::Transport;
    } catch (const FormatError&) {
        return Failure::Format;
    } catch (...) {
        return Failure::None; // something else: the QCOMPARE against the table fails
    }
}

} // namespace

// Needed for the QTest columns and QFETCH of these types. The macro specialises a Qt template, so
// it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Failure)

class TestHomeApi : public QObject {
    Q_OBJECT

    QNetworkAccessManager network_;
    // Declared after the network manager and before the API, so that implicit destruction also
    // takes the API first and the network manager last.
    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<HomeApi> api_;

private slots:
    // Qt Test calls this before every test function and every data row, and skips the test if a
    // check here fails. The new server is what lets tests compare the whole list of requested
    // targets.
    void init() {
        server_ = std::make_unique<HttpTestServer>();
        QVERIFY(server_->listen());
        // The last argument bounds a whole request; tests about time-outs build their own HomeApi
        // with another value.
        api_ = std::make_unique<HomeApi>(network_, server_->baseUrl(), 2000ms);
    }

    // Runs after failed tests too. The API goes before the server it talks to; a test may already
    // have reset the server, and resetting an empty pointer does nothing.
    void cleanup() {
        api_.reset();
        server_.reset();
    }

    void fetchesTheConfigurationFromTheFixedPath() {
        server_->setAnswer("/app-config.php", HttpAnswer::json(kConfig));
        const auto out = runTask(api_->fetchAppConfig());
        QVERIFY(out.done);
        const AppConfig config = out.get();
        QCOMPARE(config.urlHi(), QStringLiteral("https://s/hi"));
        QCOMPARE(config.timeline().elements().size(), 1);
        // Comparing the whole list also proves that exactly one request was sent.
        QCOMPARE(server_->requestedTargets(), QList<QByteArray>{"/app-config.php"});
        const HttpRequestRecord& request = server_->requests().constFirst();
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(!request.headers.contains("content-length"));
    }

    // A path that is itself a full address replaces the station's base address, and its path part
    // is still tidied: in //now/./x/../meta.json the doubled slash collapses, the dot goes and
    // x/.. cancels out, leaving /now/meta.json.
    void fullAddressPathGoesToThatHost() {
        HttpTestServer other;
        QVERIFY(other.listen());
        other.setAnswer("/now/meta.json",
                        HttpAnswer::json(R"({"meta": "On air", "time": "10:00"})"));
        const auto out = runTask(api_->fetchMeta(other.baseUrl() + "//now/./x/../meta.json"));
        QVERIFY(out.done);
        QCOMPARE(out.get(),
                 Timeline(QStringLiteral("On air"), QStringLiteral("10:00"), std::nullopt));
        QCOMPARE(other.requestedTargets(), QList<QByteArray>{"/now/meta.json"});
        // The station's own server must not be contacted at all.
        QVERIFY(server_->requests().isEmpty());
    }

    // Beside an https station a document is never fetched over plain http, even from a full
    // address on another host (which is otherwise fine).
    void aPlainHttpDocumentBesideAnHttpsStationIsRefused() {
        // The plain http server would answer with a valid title, so a request that slipped through
        // would succeed and be recorded. The empty request list at the end shows that the refusal
        // comes before anything is sent to it.
        server_->setFallback(HttpAnswer::json(R"({"meta": "x"})"));
        // Only the https scheme of this base matters here, because the path fetched below is a
        // full address.
        HomeApi api(network_, QStringLiteral("https://127.0.0.1:9"), 2000ms);
        const auto out = runTask(api.fetchMeta(server_->baseUrl() + "/meta.json"));
        // On a mismatch QCOMPARE returns from the test, so the rethrow below is never given a null
        // pointer.
        QCOMPARE(kindOf(out.failure), Failure::Transport);
        try {
            std::rethrow_exception(out.failure);
        } catch (const TransportError& e) {
            QVERIFY2(e.detail().startsWith(QLatin1String("refused: a plain http address")),
                     e.what());
            QCOMPARE(e.url(), server_->baseUrl() + "/meta.json");
        }
        QVERIFY(server_->requests().isEmpty());
    }

    // Each row gives the path handed to the API and the exact target the server must see.
    void requestsTheJoinedAddress_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << "/days/d1.txt" << QByteArray("/days/d1.txt");
        QTest::newRow("doubled slash") << "/days//d1.txt" << QByteArray("/days/d1.txt");
        QTest::newRow("leading doubled slash")
            << "//meta//now.json" << QByteArray("/meta/now.json");
        // The segment a is cancelled by the .. after it and the single dot is dropped, which
        // leaves /b/c.txt.
        QTest::newRow("dot segments") << "/a/../b/./c.txt" << QByteArray("/b/c.txt");
        // The question mark must survive as the query separator instead of being encoded into the
        // path.
        QTest::newRow("query kept") << "/p.txt?day=2" << QByteArray("/p.txt?day=2");
        // Each Cyrillic letter is two UTF-8 bytes and so two escapes: д is D0 B4, н is D0 BD, і is
        // D1 96. Slashes and ASCII characters stay as they are.
        QTest::newRow("non-ASCII path is percent-encoded")
            << "/дні/1.txt" << QByteArray("/%D0%B4%D0%BD%D1%96/1.txt");
    }

    void requestsTheJoinedAddress() {
        QFETCH(QString, path);
        QFETCH(QByteArray, target);
        // The fallback answers whatever target arrives, so a wrongly joined address shows up as a
        // mismatch in the last comparison and not as a failed fetch. Plain text is enough because
        // day files are delivered as text.
        server_->setFallback(HttpAnswer::text("x\n"));
        const auto out = runTask(api_->fetchDayTimeline(path));
        QVERIFY(out.done);
        QCOMPARE(out.get(), QStringLiteral("x\n"));
        QCOMPARE(server_->requestedTargets(), QList<QByteArray>{target});
    }

    void statusOutside2xxIsATransportFailure_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("status");
        QTest::newRow("config 404") << Operation::AppConfig << 404;
        QTest::newRow("programme 404") << Operation::Program << 404;
        QTest::newRow("day 404") << Operation::DayTimeline << 404;
        QTest::newRow("meta 404") << Operation::Meta << 404;
        QTest::newRow("config 500") << Operation::AppConfig << 500;
        QTest::newRow("meta 503") << Operation::Meta << 503;
        QTest::newRow("day 403") << Operation::DayTimeline << 403;
    }

    void statusOutside2xxIsATransportFailure() {
        QFETCH(Operation, operation);
        QFETCH(int, status);
        // A valid document in the body changes nothing.
        HttpAnswer answer = HttpAnswer::make(status, "application/json", kConfig);
        server_->setFallback(answer);
        // The configuration rows ignore this path and request their fixed one, which is why the
        // address is checked below only by its beginning.
        const std::exception_ptr failure = failureOf(*api_, operation, QStringLiteral("/x.json"));
        // Must come before the rethrow, since rethrowing a null pointer is undefined.
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const TransportError& e) {
            QCOMPARE(e.httpStatus(), status);
            QVERIFY2(e.url().startsWith(server_->baseUrl()), qPrintable(e.url()));
            QVERIFY2(QString::fromUtf8(e.what()).contains(QString::number(status)), e.what());
        } catch (...) {
            // Without this branch another exception type would escape from the test function.
            QFAIL("not a TransportError");
        }
    }

    // For the configuration and the title, a label that is not JSON is a transport failure even
    // when the body is valid. So is a longer body that does not parse, or an array where an object
    // is due. An empty body labelled as JSON and a parsed object its reader rejects are format
    // failures. Day files are text, so their JSON is not checked.
    void bodiesAreJudgedByTheirMediaType_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Failure>("failure");
        const Operation config = Operation::AppConfig;
        const Operation meta = Operation::Meta;
        const Operation day = Operation::DayTimeline;
        QTest::newRow("config as JSON")
            << config << QByteArray("application/json") << kConfig << Failure::None;
        QTest::newRow("config with charset")
            << config << QByteArray("application/json; charset=utf-8") << kConfig << Failure::None;
        QTest::newRow("config as text/json")
            << config << QByteArray("text/json") << kConfig << Failure::None;
        QTest::newRow("config as +json")
            << config << QByteArray("application/vnd.radio+json") << kConfig << Failure::None;
        QTest::newRow("config labelled HTML")
            << config << QByteArray("text/html") << kConfig << Failure::Transport;
        QTest::newRow("config without a media type")
            << config << QByteArray() << kConfig << Failure::Transport;
        QTest::newRow("config as an array")
            << config << QByteArray("application/json") << QByteArray("[1]") << Failure::Transport;
        QTest::newRow("config not valid JSON") << config << QByteArray("application/json")
                                               << QByteArray("{\"a\":") << Failure::Transport;
        QTest::newRow("config empty JSON body")
            << config << QByteArray("application/json") << QByteArray() << Failure::Format;
        // Unlike the longer broken body above, a single byte counts as a format failure, just like
        // the empty body.
        QTest::newRow("config one-byte JSON body")
            << config << QByteArray("application/json") << QByteArray("{") << Failure::Format;
        // The replacement works on a copy, so kConfig keeps its value for the other rows. Renaming
        // the key leaves valid JSON that lacks only the required entry.
        QTest::newRow("config missing send")
            << config << QByteArray("application/json")
            << QByteArray(kConfig).replace("\"send\": \"s\"", "\"sent\": \"s\"") << Failure::Format;
        QTest::newRow("meta rejected by its reader")
            << meta << QByteArray("application/json") << QByteArray(R"({"meta": 5})")
            << Failure::Format;
        QTest::newRow("meta labelled text") << meta << QByteArray("text/plain")
                                            << QByteArray(R"({"meta": "x"})") << Failure::Transport;
        QTest::newRow("meta empty JSON body")
            << meta << QByteArray("application/json") << QByteArray() << Failure::Format;
        // For a day file the JSON label matters in this case; the same empty body labelled as
        // plain text is delivered as empty text.
        QTest::newRow("day empty JSON body")
            << day << QByteArray("application/json") << QByteArray() << Failure::Format;
        QTest::newRow("day invalid JSON is still text")
            << day << QByteArray("application/json") << QByteArray("{not json}\n") << Failure::None;
    }

    void bodiesAreJudgedByTheirMediaType() {
        QFETCH(Operation, operation);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(Failure, failure);
        // The status is always 200 and the answer goes to any target, so only the media type and
        // the body decide the outcome.
        server_->setFallback(HttpAnswer::make(200, type, body));
        QCOMPARE(kindOf(failureOf(*api_, operation, QStringLiteral("/doc"))), failure);
    }

    void dayFilesArriveAsTextWhateverTheirLabel() {
        // Mixed line endings and a Cyrillic letter make the comparison show that the text is
        // decoded as UTF-8 and otherwise left untouched, with \r\n not turned into \n.
        const QByteArray day = "{\"meta\": \"A\", \"time\": \"08:00\"}\r\n{\"meta\": \"Б\"}\n";
        server_->setAnswer("/d.json", HttpAnswer::json(day));
        auto out = runTask(api_->fetchDayTimeline(QStringLiteral("/d.json")));
        QCOMPARE(out.get(), QString::fromUtf8(day));

        // Malformed UTF-8 is replaced, not rejected.
        server_->setAnswer("/bad.txt", HttpAnswer::text("a\xff"
                                                        "b\xfe"));
        out = runTask(api_->fetchDayTimeline(QStringLiteral("/bad.txt")));
        // The bytes FF and FE never occur in UTF-8, and each becomes one replacement character, so
        // four bytes give four characters. The literal above is split after \xff because b is a
        // hex digit and would be read as part of the escape.
        QCOMPARE(out.get(), QStringLiteral("a\uFFFDb\uFFFD"));

        // An empty body that is not labelled as JSON is the empty text.
        server_->setAnswer("/empty.txt", HttpAnswer::text(""));
        out = runTask(api_->fetchDayTimeline(QStringLiteral("/empty.txt")));
        // QString treats null and empty strings as equal in a comparison, so this accepts either.
        QCOMPARE(out.get(), QString());
    }

    // A programme is an optional JSON value without a required shape: arrays and null pass, HTML
    // becomes a JSON string, and an empty body gives no value. Only JSON that does not parse fails
    // here.
    void programmeDocumentsArriveUnconverted() {
        server_->setAnswer("/array.json", HttpAnswer::json(R"([{"name": "x"}])"));
        server_->setAnswer("/empty.json", HttpAnswer::json(""));
        server_->setAnswer("/null.json", HttpAnswer::json("null"));
        server_->setAnswer("/page.html", HttpAnswer::text("<p>\xd0\x9f</p>", "text/html"));
        server_->setAnswer("/broken.json", HttpAnswer::json("{]"));
        server_->setAnswer("/utf8.json", HttpAnswer::json("{\"n\": \"\xff\"}"));

        auto out = runTask(api_->fetchProgram(QStringLiteral("/array.json")));
        // dump() writes compact JSON, so the space after the colon in the served text is gone.
        QCOMPARE(out.get().value().dump(), std::string(R"([{"name":"x"}])"));
        out = runTask(api_->fetchProgram(QStringLiteral("/empty.json")));
        // An empty body is a missing value here, whereas the other three operations report a
        // FormatError for it when it is labelled as JSON.
        QVERIFY(!out.get().has_value());
        out = runTask(api_->fetchProgram(QStringLiteral("/null.json")));
        // A literal null is a present value that holds JSON null, distinct from the empty body
        // just above.
        QVERIFY(out.get().has_value());
        QVERIFY(out.get()->is_null());
        out = runTask(api_->fetchProgram(QStringLiteral("/page.html")));
        QCOMPARE(out.get().value().dump(), Json("<p>П</p>").dump());
        out = runTask(api_->fetchProgram(QStringLiteral("/broken.json")));
        QCOMPARE(kindOf(out.failure), Failure::Transport);
        // Bytes that are not UTF-8 are replaced before parsing, so the document still reads.
        out = runTask(api_->fetchProgram(QStringLiteral("/utf8.json")));
        // The invalid byte FF arrives as U+FFFD, which is EF BF BD in UTF-8.
        QCOMPARE(out.get().value().dump(), std::string("{\"n\":\"\xef\xbf\xbd\"}"));
    }

    void aServerThatNeverAnswersTimesOut() {
        HomeApi api(network_, server_->baseUrl(), 300ms);
        server_->setFallback(HttpAnswer::hang());
        // The wait is far longer than the 300 ms given to the API, so a task still pending
        // afterwards means the API's own time-out did not end it.
        const auto out = runTask(api.fetchAppConfig(), 10000);
        QVERIFY2(out.done, "the request was still pending long after its time-out");
        QCOMPARE(kindOf(out.failure), Failure::Transport);
        try {
            std::rethrow_exception(out.failure);
        } catch (const TransportError& e) {
            // Zero stands for no HTTP status, as no answer ever arrived.
            QCOMPARE(e.httpStatus(), 0);
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("time-out")), e.what());
        }
        // A single entry shows that the timed-out request was not repeated.
        QCOMPARE(server_->requestedTargets(), QList<QByteArray>{"/app-config.php"});
    }

    void aBodyTrickledSlowerThanTheTimeOutAllowsFails() {
        // Bytes keep arriving, but the whole answer would take seconds: the time-out bounds the
        // whole request, not only silence between bytes.
        HomeApi api(network_, server_->baseUrl(), 400ms);
        server_->setFallback(HttpAnswer::trickle(kConfig, 40));
        const auto out = runTask(api.fetchAppConfig(), 10000);
        QVERIFY(out.done);
        QCOMPARE(kindOf(out.failure), Failure::Transport);
    }

    // Counterpart of the test before it: a short trickled body within a generous 5000 ms succeeds,
    // so slow delivery alone is no failure.
    void aSlowButTimelyAnswerArrives() {
        HomeApi api(network_, server_->baseUrl(), 5000ms);
        server_->setFallback(HttpAnswer::trickle(R"({"meta": "slow"})", 10));
        const auto out = runTask(api.fetchMeta(QStringLiteral("/meta.json")), 10000);
        QCOMPARE(out.get(), Timeline(QStringLiteral("slow"), std::nullopt, std::nullopt));
    }

    // Covers two ways to get no answer: a server that closes the connection, and a port where
    // nothing listens.
    void connectionFailuresAreTransportFailures() {
        server_->setFallback(HttpAnswer::close());
        auto out = runTask(api_->fetchDayTimeline(QStringLiteral("/d.txt")));
        QVERIFY(out.done);
        QCOMPARE(kindOf(out.failure), Failure::Transport);

        // The address must be taken while the server object still exists, because the next step
        // destroys it.
        const QString base = server_->baseUrl();
        server_.reset(); // nothing listens on that port any more
        HomeApi refused(network_, base, 2000ms);
        const auto config = runTask(refused.fetchAppConfig());
        QVERIFY(config.done);
        QCOMPARE(kindOf(config.failure), Failure::Transport);
        try {
            std::rethrow_exception(config.failure);
        } catch (const TransportError& e) {
            QCOMPARE(e.httpStatus(), 0);
            QVERIFY2(!e.detail().isEmpty(), e.what());
            QCOMPARE(e.url(), base + "/app-config.php");
        }
    }

    void transportFailuresNeverQuoteAPassword() {
        QString base = server_->baseUrl();
        // Puts a user name and password into the base address, so that every address the API
        // builds from it carries them.
        base.replace(QLatin1String("http://"), QLatin1String("http://user:secret@"));
        HomeApi api(network_, base, 2000ms);
        server_->setFallback(HttpAnswer::error(404));
        auto out = runTask(api.fetchMeta(QStringLiteral("/m.json")));
        QCOMPARE(kindOf(out.failure), Failure::Transport);
        try {
            std::rethrow_exception(out.failure);
        } catch (const TransportError& e) {
            QVERIFY2(!QString::fromUtf8(e.what()).contains(QLatin1String("secret")), e.what());
            // The reported address equals the one without credentials, so the user name is removed
            // along with the password.
            QCOMPARE(e.url(), server_->baseUrl() + "/m.json");
        }

        // The same for a failure without any answer.
        server_->setFallback(HttpAnswer::close());
        out = runTask(api.fetchMeta(QStringLiteral("/m.json")));
        try {
            std::rethrow_exception(out.failure);
        } catch (const TransportError& e) {
            QVERIFY2(!QString::fromUtf8(e.what()).contains(QLatin1String("secret")), e.what());
        }
    }

    void requestsMayOverlap() {
        server_->setAnswer("/hung.json", HttpAnswer::hang());
        server_->setAnswer("/fast.json", HttpAnswer::json(R"({"meta": "fast"})"));
        // startTask() returns without waiting, so both requests are in flight together; the QTRY
        // checks below run the event loop that advances them.
        const auto first = startTask(api_->fetchMeta(QStringLiteral("/hung.json")));
        const auto second = startTask(api_->fetchMeta(QStringLiteral("/fast.json")));
        QTRY_VERIFY(second->done);
        QCOMPARE(second->get().name(), std::optional<QString>(QStringLiteral("fast")));
        QVERIFY(!first->done); // still waiting for its own answer
        // The hung request ends through the API's own 2000 ms time-out. Waiting for it here also
        // means the task is over before cleanup() destroys the API.
        QTRY_VERIFY_WITH_TIMEOUT(first->done, 10000);
        QCOMPARE(kindOf(first->failure), Failure::Transport);
    }
};

// The moc include that follows is required because a class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_MAIN(TestHomeApi)
#include "test_home_api.moc"
