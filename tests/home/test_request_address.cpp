#include "common/errors.h"
#include "home/home_api.h"
#include "home/request_address.h"

#include <QTest>

class TestRequestAddress : public QObject {
    Q_OBJECT
private slots:
    void joinsPathsToTheBaseAddress_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address");

        const QString base = QStringLiteral("https://radio.example");
        QTest::newRow("fixed config path") << base << "/app-config.php"
                                           << "https://radio.example/app-config.php";
        QTest::newRow("no separator added")
            << base << "x.json"
            << "https://radio.examplex.json"; // glued to the host as text
        QTest::newRow("day file: path then url") << base << "/days/d1.txt"
                                                 << "https://radio.example/days/d1.txt";
        QTest::newRow("doubled slash between pieces") << base << "/days//d1.txt"
                                                      << "https://radio.example/days/d1.txt";
        QTest::newRow("leading doubled slash") << base << "//meta.json"
                                               << "https://radio.example/meta.json";
        QTest::newRow("three slashes collapse pairwise") << base << "/a///b"
                                                         << "https://radio.example/a//b";
        QTest::newRow("dot segments") << base << "/a/./b/../c.json"
                                      << "https://radio.example/a/c.json";
        QTest::newRow("dot-dot above the root") << base << "/../../c.json"
                                                << "https://radio.example/c.json";
        QTest::newRow("trailing dot-dot keeps the directory") << base << "/a/b/.."
                                                              << "https://radio.example/a/";
        QTest::newRow("query kept, no query added") << base << "/p.json?day=1"
                                                    << "https://radio.example/p.json?day=1";
        QTest::newRow("dots in the query are not segments")
            << base << "/p.json?x=/../y"
            << "https://radio.example/p.json?x=/../y";
        QTest::newRow("full https address is not glued") << base << "https://other.example/m.json"
                                                         << "https://other.example/m.json";
        QTest::newRow("full http address is not glued") << base << "http://127.0.0.1:9/m.json"
                                                        << "http://127.0.0.1:9/m.json";
        QTest::newRow("full address collapses and resolves too")
            << base << "https://other.example//a/../m.json"
            << "https://other.example/m.json";
        QTest::newRow("upper-case scheme in a path is glued")
            << base << "HTTPS://other.example/m.json"
            << "https://radio.exampleHTTPS://other.example/m.json";
        QTest::newRow("two :/ : no collapsing")
            << base << "/go?to=http://x.example//y"
            << "https://radio.example/go?to=http://x.example//y";
        QTest::newRow("empty path") << base << ""
                                    << "https://radio.example";
        QTest::newRow("base with port") << "http://127.0.0.1:8765"
                                        << "/meta.json"
                                        << "http://127.0.0.1:8765/meta.json";
    }

    void joinsPathsToTheBaseAddress() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, address);
        QCOMPARE(joinRequestAddress(base, path), address);
    }

    void removesDotSegments_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("plain") << "/a/b"
                               << "/a/b";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("dot") << "/a/./b"
                             << "/a/b";
        QTest::newRow("trailing dot") << "/a/."
                                      << "/a/";
        QTest::newRow("dot-dot") << "/a/b/../c"
                                 << "/a/c";
        QTest::newRow("only dot-dots") << "/../.."
                                       << "/";
        QTest::newRow("dot-dot then more") << "/a/../../b/./c/"
                                           << "/b/c/";
        QTest::newRow("dots inside names stay") << "/a.b/..c/d.."
                                                << "/a.b/..c/d..";
    }

    void removesDotSegments() {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QCOMPARE(removeDotSegments(path), resolved);
    }

    void judgesJsonMediaTypes_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("json");
        QTest::newRow("application/json") << QByteArray("application/json") << true;
        QTest::newRow("with charset") << QByteArray("application/json; charset=utf-8") << true;
        QTest::newRow("upper case") << QByteArray("Application/JSON") << true;
        QTest::newRow("text/json") << QByteArray("text/json") << true;
        QTest::newRow("+json suffix") << QByteArray("application/vnd.radio+json") << true;
        QTest::newRow("html") << QByteArray("text/html") << false;
        QTest::newRow("plain") << QByteArray("text/plain; charset=utf-8") << false;
        QTest::newRow("javascript") << QByteArray("application/javascript") << false;
        QTest::newRow("json in a parameter")
            << QByteArray("text/plain; x=application/json") << false;
        QTest::newRow("jsonp-like") << QByteArray("application/jsonp") << false;
        QTest::newRow("none") << QByteArray() << false;
    }

    void judgesJsonMediaTypes() {
        QFETCH(QByteArray, type);
        QFETCH(bool, json);
        QCOMPARE(isJsonMediaType(type), json);
    }

    void addressesInLogsCarryNoUserInfo() {
        const QUrl url(QStringLiteral("https://user:secret@radio.example/m.json?x=1"));
        QCOMPARE(loggableAddress(url), QStringLiteral("https://radio.example/m.json?x=1"));
    }

    void stationBaseAddressMustBeSecureOrLoopback_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://radio.example" << true;
        QTest::newRow("https with port") << "https://radio.example:8443" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8765" << true;
        QTest::newRow("http loopback range") << "http://127.3.2.1" << true;
        QTest::newRow("http localhost") << "http://localhost:8765" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8765" << true;
        QTest::newRow("http remote") << "http://radio.example" << false;
        QTest::newRow("http private address") << "http://192.168.1.10" << false;
        QTest::newRow("http look-alike host") << "http://127.0.0.1.radio.example" << false;
        QTest::newRow("http localhost subdomain") << "http://localhost.radio.example" << false;
        QTest::newRow("other scheme") << "ftp://radio.example" << false;
        QTest::newRow("no scheme") << "radio.example" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no host") << "https://" << false;
    }

    void stationBaseAddressMustBeSecureOrLoopback() {
        QFETCH(QString, base);
        QFETCH(bool, accepted);
        if (accepted) {
            checkStationBaseUrl(base); // must not throw
            return;
        }
        try {
            checkStationBaseUrl(base);
            QFAIL("accepted an address that is neither HTTPS nor loopback");
        } catch (const Error& e) {
            const QString message = QString::fromUtf8(e.what());
            QVERIFY2(message.contains(QLatin1String("https://")), e.what());
        }
    }

    void rejectedBaseAddressHidesItsPassword() {
        try {
            checkStationBaseUrl(QStringLiteral("http://user:secret@radio.example"));
            QFAIL("accepted a plain HTTP address of a remote host");
        } catch (const Error& e) {
            QVERIFY2(!QString::fromUtf8(e.what()).contains(QLatin1String("secret")), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QLatin1String("radio.example")),
                     e.what());
        }
    }
};

QTEST_MAIN(TestRequestAddress)
#include "test_request_address.moc"
