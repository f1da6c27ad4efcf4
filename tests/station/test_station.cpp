/*
 * Checks a running station process from outside: tests fetch its documents and streams over HTTP,
 * switch its behaviour through the control endpoint and compare what comes back. Most tests share
 * one process, started once; cleanup clears its fault after each test, but the current title and
 * the request log carry over. Tests that need other command-line options or a log of their own
 * start a separate process. Requests go through one network manager, except where the exact bytes
 * of the request matter and a raw socket sends them. Functions ending in _data supply the rows for
 * the test of the same name.
 */
#include "home/api.h"
#include "support/station_process.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

// The range is given by its two ends, so the body's length decides and not a terminating zero. A
// body that is empty or not JSON throws a parse error instead of giving a null value.
Json parse(const QByteArray& body) {
    return Json::parse(body.constData(), body.constData() + body.size());
}

// The order of the conditions matters: operator[] on a const object must not be used with a
// missing key, so contains() comes first. A missing key, a null or a number gives false without
// throwing.
bool isText(const Json& json, const char* key) {
    return json.is_object() && json.contains(key) && json[key].is_string();
}

// Throws when the key is missing or its value is not a string. Tests call isText first where they
// want a failure that names the key.
QString text(const Json& json, const char* key) {
    return QString::fromStdString(json.at(key).get<std::string>());
}

// Sends `request` as it is to 127.0.0.1:`port` and returns the whole answer (empty when the
// connection closed without one).
QByteArray rawExchange(quint16 port, const QByteArray& request) {
    // This socket is driven by the blocking waitFor calls, so no event loop is needed.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    // write() only queues the bytes; they leave while the loop below waits for the answer.
    socket.write(request);
    QByteArray answer;
    // Ends when the station closes the connection or sends nothing for 5 seconds. An answer on a
    // connection that stays open is therefore still returned, only later.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    // Bytes that came together with the close are still buffered after the state has changed, and
    // the loop no longer reads them.
    return answer + socket.readAll();
}

// The prefix is 9 characters long, so the three digits start at index 9: "HTTP/1.1 404 Not Found"
// gives 404. An empty answer gives 0, which no caller expects.
int statusOf(const QByteArray& answer) {
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

// Text of another form gives an invalid QTime, so callers check isValid().
QTime clockTime(const QString& value) {
    return QTime::fromString(value, QStringLiteral("hh:mm:ss"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once before
// them and cleanup after each test function and each data row.
class TestStation : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the network manager, with the replies it still
    // owns, goes before the station.
    StationProcess station_;
    QNetworkAccessManager network_;

    // Nothing is put between the two parts, so the path brings its own leading slash.
    QString url(const QString& path) const { return station_.baseUrl() + path; }
    QString control(const QString& path) const { return station_.controlUrl() + path; }
    // Fetches the document anew at each call, which also adds an entry to the main port's request
    // log. Tests that look at the log must mind when they call it.
    Json config() {
        const HttpResult r = httpGet(network_, url(QStringLiteral("/app-config.php")));
        return parse(r.body);
    }
    // Reads through the main port, so it needs a station whose title file is not under a fault.
    // Two calls in a row may differ, because the shared station also changes its title by itself.
    QString title() {
        return text(parse(httpGet(network_, url(QStringLiteral("/meta/now.json"))).body), "meta");
    }
    // Goes to the control port, which still answers while the main port is down. The path is
    // appended without encoding, so it must not hold characters with a meaning in a query, such as
    // '&' or '#'.
    void setFault(const QString& fault, const QString& path = {}) {
        QString address = control(QStringLiteral("/control/fault/") + fault);
        if (!path.isEmpty())
            address += QStringLiteral("?path=") + path;
        const HttpResult r = httpPost(network_, address);
        QCOMPARE(r.status, 200);
        // The reply repeats the fault now in force, so this shows that the switch was taken and
        // not merely that the request was answered.
        QCOMPARE(text(parse(r.body), "fault"), fault);
    }

private slots:
    // The period of 2 seconds is what titleFile relies on to see the title change unasked. If the
    // start fails, Qt Test runs none of the tests.
    void initTestCase() {
        QVERIFY2(station_.start({QStringLiteral("--title-period"), QStringLiteral("2")}),
                 qPrintable(station_.output()));
    }

    // Runs after a failed test too. A failed check returns from the test at once, so a reset at
    // the end of the test would be skipped.
    void cleanup() {
        // Each test leaves the station healthy for the next.
        httpPost(network_, control(QStringLiteral("/control/fault/none")));
    }

    // The configuration reads as the player's records expect: every required key with the
    // right kind, stream addresses on the station itself, seven days ending today.
    void configurationDocument() {
        const HttpResult r = httpGet(network_, url(QStringLiteral("/app-config.php")));
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.contentType, QByteArray("application/json"));
        const Json doc = parse(r.body);
        // The key is passed as the message, so a failure names the entry that is missing or of the
        // wrong kind.
        for (const char* key : {"sub_path", "url_hi", "url_low", "programs", "meta", "send"})
            QVERIFY2(isText(doc, key), key);
        QCOMPARE(text(doc, "url_hi"), station_.streamUrl() + QStringLiteral("/stream/hi.mp3"));
        QCOMPARE(text(doc, "url_low"), station_.streamUrl() + QStringLiteral("/stream/low.mp3"));
        // "programs" is a complete address, which programmeDocument fetches as it stands, whereas
        // "meta" is a path that titleFile joins to the base address.
        QVERIFY(text(doc, "programs").startsWith(station_.baseUrl() + QLatin1Char('/')));

        QVERIFY(doc.at("social").is_object());
        for (const char* key : {"Telegram", "Viber", "Whatsapp"}) {
            QVERIFY2(isText(doc["social"], key), key);
            QVERIFY(text(doc["social"], key).startsWith(QStringLiteral("https://")));
        }

        const Json& timeline = doc.at("timeline");
        QVERIFY(isText(timeline, "path"));
        QVERIFY(timeline.at("elements").is_array());
        // QCOMPARE wants the same type on both sides, hence the explicit std::size_t.
        QCOMPARE(timeline["elements"].size(), std::size_t(7));
        QStringList urls;
        for (const Json& day : timeline["elements"]) {
            QVERIFY(isText(day, "date") && isText(day, "url"));
            urls << text(day, "url");
        }
        // The set drops duplicates, so the sizes agree only when the addresses all differ: one
        // repeated day would give 7 against 6.
        QCOMPARE(urls.size(), QSet<QString>(urls.begin(), urls.end()).size());
        // The player's own reading of the document accepts it.
        const AppConfig record = AppConfig::fromJson(doc);
        QCOMPARE(record.timeline().elements().size(), 7);
        QCOMPARE(record.timeline().elements().last().url(), urls.last());
        QCOMPARE(record.urlHi(), text(doc, "url_hi"));
        // The days run from the oldest to today, so the last file carries today's local date.
        // daySchedules depends on this order.
        QCOMPARE(urls.last(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                                  QStringLiteral(".txt"));
    }

    // Every listed day file is JSON lines with "meta" and "time" (hh:mm:ss) in day order; past
    // days run to late evening, today ends at the entry on air now.
    void daySchedules() {
        const Json doc = config();
        const QString path = text(doc["timeline"], "path");
        // A reference into doc, which must outlive it; the result of config() is kept in a
        // variable for that reason.
        const Json& days = doc["timeline"]["elements"];
        for (std::size_t i = 0; i < days.size(); ++i) {
            const QString address = url(path + text(days[i], "url"));
            const HttpResult r = httpGet(network_, address);
            QCOMPARE(r.status, 200);
            QVERIFY(r.contentType.startsWith("text/plain"));
            QVERIFY(r.body.endsWith('\n'));
            // Without dropping the final newline, split() would give an empty last element, on
            // which parse() throws. "a\nb\n" becomes "a\nb" and then two lines.
            const QList<QByteArray> lines = r.body.chopped(1).split('\n');
            // Today is the last of the seven elements, so this is true only for i = 6.
            const bool today = i + 1 == days.size();
            // Just after midnight today holds only a few entries yet.
            QVERIFY(lines.size() > (today ? 0 : 20));
            // Starting from midnight lets the first entry have any time of day. Equal times in a
            // row are accepted, only a step back fails.
            QTime previous(0, 0);
            for (const QByteArray& line : lines) {
                const Json entry = parse(line);
                QVERIFY2(isText(entry, "meta") && isText(entry, "time"), line.constData());
                QVERIFY(!text(entry, "meta").isEmpty());
                QVERIFY(Timeline::fromJson(entry).startTime().has_value());
                const QTime start = clockTime(text(entry, "time"));
                QVERIFY2(start.isValid() && start >= previous, line.constData());
                previous = start;
            }
            // After the loop, previous holds the start of the last entry. For today it may not lie
            // in the future, with one second of tolerance; a past day must reach 23:00 or later.
            if (today)
                QVERIFY(previous <= QTime::currentTime().addSecs(1));
            else
                QVERIFY(previous >= QTime(23, 0));
            // The same day always has the same schedule.
            if (!today)
                QCOMPARE(httpGet(network_, address).body, r.body);
        }
        // A day outside the listed seven has no file, even though its name has the right form.
        QCOMPARE(httpGet(network_, url(path + QStringLiteral("1999-01-01.txt"))).status, 404);
    }

    void programmeDocument() {
        const HttpResult r = httpGet(network_, text(config(), "programs"));
        QCOMPARE(r.contentType, QByteArray("application/json"));
        const Json doc = parse(r.body);
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(doc.at("programs").is_array() && !doc["programs"].empty());
        for (const Json& item : doc["programs"]) {
            QVERIFY(isText(item, "name") && isText(item, "start") && isText(item, "end"));
            QVERIFY(Program::fromJson(item).name().has_value());
            // The time of day follows the first blank.
            QVERIFY(clockTime(text(item, "start").section(QLatin1Char(' '), 1, 1)).isValid());
            // section() counts from 0, so 1 to 1 is the second word. Without a blank it is empty,
            // and clockTime then gives an invalid time.
            QVERIFY(clockTime(text(item, "end").section(QLatin1Char(' '), 1, 1)).isValid());
        }
    }

    // The title file is a schedule entry with "meta"; the title moves on by itself, on request,
    // or to a given text; some titles are long enough to scroll.
    void titleFile() {
        const HttpResult r = httpGet(network_, url(text(config(), "meta")));
        QCOMPARE(r.contentType, QByteArray("application/json"));
        QVERIFY(isText(parse(r.body), "meta"));
        QVERIFY(Timeline::fromJson(parse(r.body)).name().has_value());

        // Letters outside ASCII, quotation marks and blanks show that the title survives
        // percent-encoding, the station and the JSON unchanged.
        const QString given = QStringLiteral("Тестова пісня — «ідентифікатор» 42");
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("text"), given);
        // FullyEncoded turns the non-ASCII text into %XX sequences of its UTF-8 bytes, so the
        // address holds ASCII only.
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/title?")) +
                                        query.toString(QUrl::FullyEncoded))
                     .status,
                 200);
        QCOMPARE(title(), given);
        // Form encoding: '+' stands for a space, "%2B" for a plus.
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/title?text=A+b%2B1"))).status,
                 200);
        QCOMPARE(title(), QStringLiteral("A b+1"));
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/title/next"))).status, 200);
        QVERIFY(title() != given);

        // Started with a 2 s period: the title changes without being asked.
        const QString before = title();
        // Checks again and again while turning the event loop. Ten seconds leave room for five
        // periods of 2 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(title() != before, 10000);

        int longest = 0;
        // The timer may move the title between two of these steps, so the test asks only that a
        // title of more than 60 characters turns up, not for a fixed sequence.
        for (int i = 0; i < 12; ++i) {
            httpPost(network_, control(QStringLiteral("/control/title/next")));
            longest = std::max(longest, int(title().size()));
        }
        QVERIFY(longest > 60);
    }

    // Values must be streamed in the order of the columns and with their exact types. "scope" is
    // where the fault applies, "path" is what the test then requests.
    void faults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        const auto ok = QNetworkReply::NoError;
        QTest::newRow("404") << "404"
                             << ""
                             << "/app-config.php" << 404 << QByteArray("text/html")
                             << QNetworkReply::ContentNotFoundError;
        // This row and the next set the same scope and look at it from inside and outside: "/meta"
        // covers "/meta/now.json" but leaves the configuration alone.
        QTest::newRow("404 on the title only, title")
            << "404"
            << "/meta"
            << "/meta/now.json" << 404 << QByteArray("text/html")
            << QNetworkReply::ContentNotFoundError;
        QTest::newRow("404 on the title only, config")
            << "404"
            << "/meta"
            << "/app-config.php" << 200 << QByteArray("application/json") << ok;
        QTest::newRow("500") << "500"
                             << ""
                             << "/meta/now.json" << 500 << QByteArray("text/html")
                             << QNetworkReply::InternalServerError;
        QTest::newRow("config as html")
            << "html"
            << ""
            << "/app-config.php" << 200 << QByteArray("text/html") << ok;
        QTest::newRow("html leaves the title alone")
            << "html"
            << ""
            << "/meta/now.json" << 200 << QByteArray("application/json") << ok;
        // A refused connection yields no HTTP answer, so there is no status, reported as 0, and no
        // content type.
        QTest::newRow("down") << "down"
                              << ""
                              << "/app-config.php" << 0 << QByteArray()
                              << QNetworkReply::ConnectionRefusedError;
    }

    // Each fault switch changes what the main port answers, and switching it off heals it.
    void faults() {
        QFETCH(QString, fault);
        QFETCH(QString, scope);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QNetworkReply::NetworkError, error);

        setFault(fault, scope);
        const HttpResult r = httpGet(network_, url(path));
        // An error still counts as finished; only running out of time does not. This tells these
        // faults from the one in hang.
        QVERIFY(r.finished);
        QCOMPARE(r.error, error);
        QCOMPARE(r.status, status);
        // Comparing the beginning leaves room for a parameter such as a charset after the media
        // type.
        QVERIFY2(r.contentType.startsWith(type), r.contentType.constData());
        if (fault == QLatin1String("html")) // the same JSON text, only labelled otherwise
            QVERIFY(parse(r.body).contains("url_hi") || parse(r.body).contains("meta"));

        // Cleared here and not left to cleanup, because the recovery is part of what is tested.
        setFault(QStringLiteral("none"));
        const HttpResult healed = httpGet(network_, url(path));
        QCOMPARE(healed.error, QNetworkReply::NoError);
        QCOMPARE(healed.contentType, QByteArray("application/json"));
    }

    // A hanging station reads the request and never answers, until the switch is off.
    void hang() {
        setFault(QStringLiteral("hang"));
        // The shorter limit of 2 seconds keeps the test quick, since here the wait is expected to
        // run out.
        const HttpResult r = httpGet(network_, url(QStringLiteral("/app-config.php")), 2000);
        QVERIFY(!r.finished);
        setFault(QStringLiteral("none"));
        QCOMPARE(httpGet(network_, url(QStringLiteral("/app-config.php"))).status, 200);
    }

    // Going down also cuts the open audio connections and refuses new ones; coming back up
    // serves them again.
    void downDropsListeners() {
        // Read before the fault is set, because the configuration can't be fetched once the main
        // port is down.
        const QString address = text(config(), "url_low");
        QNetworkReply* stream = network_.get(QNetworkRequest(QUrl(address)));
        // Signals arrive only when the event loop turns, so a spy made right after get() misses
        // none.
        QSignalSpy data(stream, &QNetworkReply::readyRead);
        QVERIFY(data.wait(5000));
        // Must exist before the fault is set: the control request itself turns the event loop, so
        // the stream may end during it.
        QSignalSpy finished(stream, &QNetworkReply::finished);
        setFault(QStringLiteral("down"));
        // wait() only sees a signal still to come, so the count is looked at first in case the
        // stream has already ended.
        QVERIFY(finished.count() > 0 || finished.wait(5000));
        stream->deleteLater();
        QCOMPARE(httpGet(network_, address).error, QNetworkReply::ConnectionRefusedError);

        setFault(QStringLiteral("none"));
        QNetworkReply* again = network_.get(QNetworkRequest(QUrl(address)));
        QSignalSpy more(again, &QNetworkReply::readyRead);
        QVERIFY(more.wait(5000));
        // The stream has no end of its own, so the reply has to be aborted before it is given up.
        again->abort();
        again->deleteLater();
    }

    // The control endpoint answers although the main port refuses connections, so a fault given at
    // the start can be read and cleared while the station runs.
    void startsWithFaultFromCommandLine() {
        StationProcess down;
        QVERIFY2(down.start({QStringLiteral("--fault"), QStringLiteral("down")}),
                 qPrintable(down.output()));
        QCOMPARE(httpGet(network_, down.baseUrl() + QStringLiteral("/app-config.php")).error,
                 QNetworkReply::ConnectionRefusedError);
        const HttpResult state = httpGet(network_, down.controlUrl() + "/control/state");
        QCOMPARE(text(parse(state.body), "fault"), QStringLiteral("down"));
        QCOMPARE(httpPost(network_, down.controlUrl() + "/control/fault/none").status, 200);
        QCOMPARE(httpGet(network_, down.baseUrl() + QStringLiteral("/app-config.php")).status, 200);
    }

    // The stream addresses can point at another radio server; the rest stays the station's.
    void streamAddressesFromCommandLine() {
        StationProcess other;
        QVERIFY2(other.start({QStringLiteral("--stream-url-hi"),
                              QStringLiteral("http://127.0.0.1:18000/live.mp3"),
                              QStringLiteral("--stream-url-low"),
                              QStringLiteral("http://127.0.0.1:18000/live-low.mp3")}),
                 qPrintable(other.output()));
        const Json doc =
            parse(httpGet(network_, other.baseUrl() + QStringLiteral("/app-config.php")).body);
        QCOMPARE(text(doc, "url_hi"), QStringLiteral("http://127.0.0.1:18000/live.mp3"));
        // Only the text of the addresses is compared; the test fetches neither, so no server has
        // to listen there.
        QCOMPARE(text(doc, "url_low"), QStringLiteral("http://127.0.0.1:18000/live-low.mp3"));
        QVERIFY(text(doc, "programs").startsWith(other.baseUrl() + QLatin1Char('/')));
    }

    // --log-file appends each request as one JSON line, as it happens.
    void requestLogFile() {
        // Declared before the station, so it is destroyed after it: the folder is removed only
        // once the station object writing into it is gone.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("requests.jsonl"));
        StationProcess logged;
        QVERIFY2(logged.start({QStringLiteral("--log-file"), file}), qPrintable(logged.output()));
        httpGet(network_, logged.baseUrl() + QStringLiteral("/app-config.php"));
        httpGet(network_, logged.baseUrl() + QStringLiteral("/missing"));
        // The station is still running here, so each line must have reached the file by the time
        // its request was answered.
        QFile log(file);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // trimmed() takes off the last newline, which would otherwise count as a third, empty
        // line.
        const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(text(parse(lines[0]), "target"), QStringLiteral("/app-config.php"));
        QCOMPARE(parse(lines[1])["status"].get<int>(), 404);
    }

    // A target that is not UTF-8 is logged with replacement characters; the station goes on.
    void aTargetThatIsNotUtf8IsLoggedAndServed() {
        // A fresh station has an empty log, so the single entry expected below is this request.
        StationProcess station;
        QVERIFY2(station.start(), qPrintable(station.output()));
        const quint16 port = QUrl(station.baseUrl()).port();
        // Sent through a raw socket because QUrl would percent-encode the two bytes. A hex escape
        // takes in all hex digits after it, so the character following "\xfe" must not be one.
        const QByteArray answer =
            rawExchange(port, "GET /\xff\xfe/x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(statusOf(answer), 404);
        const HttpResult log = httpGet(network_, station.controlUrl() + "/control/log");
        QCOMPARE(log.status, 200);
        const Json requests = parse(log.body).at("requests");
        // The control request that reads the log is not itself listed.
        QCOMPARE(requests.size(), std::size_t(1));
        // Each of the two invalid bytes becomes its own replacement character.
        QCOMPARE(text(requests[0], "target"), QStringLiteral("/\uFFFD\uFFFD/x"));
        QCOMPARE(httpGet(network_, station.baseUrl() + "/app-config.php").status, 200);
    }

    // The request log keeps the last requests only, and says how many it left out.
    void theRequestLogIsBounded() {
        StationProcess station;
        QVERIFY2(station.start({QStringLiteral("--request-log-limit"), QStringLiteral("3")}),
                 qPrintable(station.output()));
        // With a limit of 3, the requests for file-0 to file-4 leave file-2, file-3 and file-4 in
        // the log and a dropped count of 2.
        for (int i = 0; i < 5; ++i)
            httpGet(network_, station.baseUrl() + QStringLiteral("/file-%1").arg(i));
        Json log = parse(httpGet(network_, station.controlUrl() + "/control/log").body);
        QCOMPARE(log.at("requests").size(), std::size_t(3));
        QCOMPARE(text(log.at("requests")[0], "target"), QStringLiteral("/file-2"));
        QCOMPARE(text(log.at("requests")[2], "target"), QStringLiteral("/file-4"));
        QCOMPARE(log.at("dropped").get<int>(), 2);
        // Clearing empties the list and also sets the dropped count back to 0.
        QCOMPARE(httpPost(network_, station.controlUrl() + "/control/log/clear").status, 200);
        log = parse(httpGet(network_, station.controlUrl() + "/control/log").body);
        QCOMPARE(log.at("requests").size(), std::size_t(0));
        QCOMPARE(log.at("dropped").get<int>(), 0);
    }

    // Only requests to the loopback address that no web page sent reach the control endpoint:
    // neither a page in the browser (Origin) nor a name that an attacker resolved to 127.0.0.1
    // (Host) can switch faults.
    void theControlEndpointAnswersOnlyTheLoopback_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        // PORT is a placeholder, filled in by the test because the port is known only when the
        // station runs.
        QTest::newRow("127.0.0.1") << QByteArray("Host: 127.0.0.1:PORT\r\n") << 200;
        QTest::newRow("localhost") << QByteArray("Host: localhost:PORT\r\n") << 200;
        QTest::newRow("::1") << QByteArray("Host: [::1]:PORT\r\n") << 200;
        // The origin's port, 3000, is not the station's: a loopback origin passes whatever page
        // server it names.
        QTest::newRow("loopback origin")
            << QByteArray("Host: 127.0.0.1:PORT\r\nOrigin: http://localhost:3000\r\n") << 200;
        QTest::newRow("other host") << QByteArray("Host: attacker.example:PORT\r\n") << 403;
        QTest::newRow("loopback-looking name")
            << QByteArray("Host: 127.0.0.1.attacker.example\r\n") << 403;
        QTest::newRow("no host") << QByteArray() << 403;
        // A correct Host is not enough; the Origin is judged as well.
        QTest::newRow("web page")
            << QByteArray("Host: 127.0.0.1:PORT\r\nOrigin: https://attacker.example\r\n") << 403;
        // Browsers send "null" for a page without an origin of its own, and it counts as foreign.
        QTest::newRow("sandboxed page")
            << QByteArray("Host: 127.0.0.1:PORT\r\nOrigin: null\r\n") << 403;
    }

    void theControlEndpointAnswersOnlyTheLoopback() {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        const quint16 port = QUrl(station_.controlUrl()).port();
        headers.replace("PORT", QByteArray::number(port));
        const QByteArray answer = rawExchange(port, "POST /control/fault/404 HTTP/1.1\r\n" +
                                                        headers + "Content-Length: 0\r\n\r\n");
        QCOMPARE(statusOf(answer), status);
        const HttpResult url404 = httpGet(network_, url(QStringLiteral("/app-config.php")));
        // The main port shows whether the switch took effect: an accepted request makes the
        // configuration answer 404, a refused one must leave it at 200. This relies on cleanup
        // clearing the fault after each row.
        QCOMPARE(url404.status, status == 200 ? 404 : 200);
    }

    // The documents go only to requests addressed to the loopback (or to the names the station
    // was started with): a page whose name an attacker resolved to 127.0.0.1 can't read them.
    void theDocumentsAnswerOnlyTheLoopback_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("status");
        const QStringList none;
        QTest::newRow("127.0.0.1") << none << QByteArray("127.0.0.1:PORT") << 200;
        QTest::newRow("127.0.0.1, no port") << none << QByteArray("127.0.0.1") << 200;
        // The mixed case shows that the host name is compared without regard to case.
        QTest::newRow("localhost") << none << QByteArray("LocalHost:PORT") << 200;
        QTest::newRow("::1") << none << QByteArray("[::1]:PORT") << 200;
        QTest::newRow("other host") << none << QByteArray("attacker.example:PORT") << 403;
        QTest::newRow("loopback-looking name")
            << none << QByteArray("127.0.0.1.attacker.example") << 403;
        QTest::newRow("no host") << none << QByteArray() << 403;
        const QStringList publicUrl = {QStringLiteral("--public-url"),
                                       QStringLiteral("http://radio.test:8000")};
        // Started with a public address, the station also accepts that address's host, again in a
        // different case.
        QTest::newRow("the public host") << publicUrl << QByteArray("Radio.test:8000") << 200;
        QTest::newRow("not the public host")
            << publicUrl << QByteArray("radio.test.attacker.example") << 403;
    }

    void theDocumentsAnswerOnlyTheLoopback() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        // The accepted names are fixed on the command line, so each row needs its own station.
        StationProcess station;
        QVERIFY2(station.start(arguments), qPrintable(station.output()));
        const HttpResult state = httpGet(network_, station.controlUrl() + "/control/state");
        const quint16 port = quint16(parse(state.body).at("port").get<int>());
        host.replace("PORT", QByteArray::number(port));
        // A row without a host sends no Host line at all, instead of one with an empty value.
        const QByteArray header = host.isEmpty() ? QByteArray() : "Host: " + host + "\r\n";
        for (const char* path : {"/app-config.php", "/meta/now.json"}) {
            const QByteArray answer =
                rawExchange(port, QByteArray("GET ") + path + " HTTP/1.1\r\n" + header + "\r\n");
            QCOMPARE(statusOf(answer), status);
            // Besides the status, the body counts: a refusal must not carry the document's
            // content, and an accepted request must.
            QCOMPARE(answer.contains("\"url_hi\"") || answer.contains("\"meta\""), status == 200);
        }
    }

    // An unknown fault name and a title request without its text are bad requests (400), while an
    // unknown control path is simply not found (404).
    void unknownControlRequests() {
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/fault/teapot"))).status, 400);
        QCOMPARE(httpGet(network_, control(QStringLiteral("/control/nothing"))).status, 404);
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/title"))).status, 400);
    }

    // The request log lists what the main port was asked, in order, with its answer.
    void requestLog() {
        // Earlier tests have filled the shared station's log, and the exact count below needs an
        // empty one.
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/log/clear"))).status, 200);
        httpGet(network_, url(QStringLiteral("/app-config.php")));
        httpGet(network_, url(QStringLiteral("/no-such-file")));
        httpGet(network_, url(QStringLiteral("/meta/now.json?x=1")));
        const Json log = parse(httpGet(network_, control(QStringLiteral("/control/log"))).body);
        const Json& requests = log.at("requests");
        QCOMPARE(requests.size(), std::size_t(3));
        QCOMPARE(text(requests[0], "target"), QStringLiteral("/app-config.php"));
        QCOMPARE(requests[0]["status"].get<int>(), 200);
        QCOMPARE(text(requests[1], "target"), QStringLiteral("/no-such-file"));
        QCOMPARE(requests[1]["status"].get<int>(), 404);
        // The target is logged with its query, not just the path.
        QCOMPARE(text(requests[2], "target"), QStringLiteral("/meta/now.json?x=1"));
        QCOMPARE(text(requests[2], "method"), QStringLiteral("GET"));
        // Two requests can fall within the same millisecond, so equal times pass.
        QVERIFY(requests[2]["ms"].get<qint64>() >= requests[0]["ms"].get<qint64>());
    }

    void streams_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("bytesPerSecond");
        // Bits per second divided by 8: 128000 gives 16000 bytes per second, and 48000 in the next
        // row gives 6000.
        QTest::newRow("high") << "url_hi" << 128000.0 / 8;
        QTest::newRow("low") << "url_low" << 48000.0 / 8;
    }

    // Each stream is MP3 that keeps coming at about its bit rate, and the drop switch cuts it.
    void streams() {
        QFETCH(QString, key);
        QFETCH(double, bytesPerSecond);
        QNetworkReply* stream =
            network_.get(QNetworkRequest(QUrl(text(config(), qPrintable(key)))));
        QSignalSpy data(stream, &QNetworkReply::readyRead);
        QVERIFY(data.wait(5000));
        QCOMPARE(stream->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                 QByteArray("audio/mpeg"));
        // MP3 frames: the stream joins the loop where it is "live", so a frame header shows up
        // within the first frame's length.
        QTRY_VERIFY(stream->bytesAvailable() >= 2048);
        const QByteArray head = stream->read(2048);
        bool sync = false;
        // A frame header starts with 0xFF followed by 0xFA or 0xFB; the mask 0xFE ignores the
        // lowest bit, so 0xFB & 0xFE is 0xFA. The bytes are cast to quint8 because a signed char
        // would never equal 0xFF.
        for (qsizetype i = 0; i + 1 < head.size() && !sync; ++i)
            sync = quint8(head[i]) == 0xFF && (quint8(head[i + 1]) & 0xFE) == 0xFA;
        QVERIFY(sync);
        // Taken before config() is called again below, since that adds an entry of its own. The
        // stream is the last one, and it is listed while its connection is still open.
        const Json log = parse(httpGet(network_, control(QStringLiteral("/control/log"))).body);
        const Json& last = log.at("requests").back();
        QCOMPARE(text(last, "target"), QUrl(text(config(), qPrintable(key))).path());
        QCOMPARE(text(last, "port"), QStringLiteral("stream"));

        // Past the start-up burst, count what arrives in a few seconds.
        QTest::qWait(2500); // past the start-up burst
        // Throws away what has piled up, so that only bytes arriving within the window are
        // counted.
        stream->readAll();
        QElapsedTimer window;
        window.start();
        qint64 received = 0;
        while (window.elapsed() < 4000) {
            QTest::qWait(100); // the time the bytes are counted over, read as they come
            received += stream->readAll().size();
        }
        // Divides by the time really elapsed, which may be a little over 4000 ms. 64000 bytes in
        // 4000 ms make 16000 bytes per second.
        const double rate = double(received) * 1000.0 / double(window.elapsed());
        // The limits are 9600 to 25600 for the high stream and 3600 to 9600 for the low one. They
        // allow for uneven delivery, yet neither stream's nominal rate fits the other's range.
        QVERIFY2(rate > bytesPerSecond * 0.6 && rate < bytesPerSecond * 1.6,
                 qPrintable(QStringLiteral("%1 bytes/s").arg(rate)));
        // The stream must still be open here, otherwise its end below would say nothing about the
        // drop switch.
        QVERIFY(!stream->isFinished());

        // As in downDropsListeners, the spy comes before the control request, during which the
        // stream may already end.
        QSignalSpy finished(stream, &QNetworkReply::finished);
        QCOMPARE(httpPost(network_, control(QStringLiteral("/control/streams/drop"))).status, 200);
        QVERIFY(finished.count() > 0 || finished.wait(5000));
        stream->deleteLater();
    }
};

// Provides main(). The class with Q_OBJECT is defined in a source file, so the moc output has to
// be included after it, as the next line does.
QTEST_MAIN(TestStation)
#include "test_station.moc"
