#include "common/address_rules.h"

#include <QTest>

namespace {
const QUrl kHttpsStation(QStringLiteral("https://radio.example"));
const QUrl kLoopbackStation(QStringLiteral("http://127.0.0.1:8765"));
} // namespace

class TestAddressRules : public QObject {
    Q_OBJECT
private slots:
    // What the player may play, against an https station and against the loopback demo station.
    void streamAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("underHttps");    // allowed beside an https station
        QTest::addColumn<bool>("underLoopback"); // allowed beside the plain http demo station
        QTest::newRow("https") << "https://stream.example/hi.mp3" << true << true;
        QTest::newRow("https, other port") << "https://stream.example:8443/hi" << true << true;
        QTest::newRow("HTTPS in capitals") << "HTTPS://stream.example/hi" << true << true;
        QTest::newRow("http: a downgrade") << "http://stream.example/hi.mp3" << false << true;
        QTest::newRow("http to loopback") << "http://127.0.0.1:8767/hi.mp3" << false << true;
        QTest::newRow("user name") << "https://user@stream.example/hi" << false << false;
        QTest::newRow("user and password")
            << "https://user:secret@stream.example/hi" << false << false;
        QTest::newRow("password only") << "https://:secret@stream.example/hi" << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("file on a share") << "file://server/share/a.mp3" << false << false;
        QTest::newRow("smb") << "smb://server/share/a.mp3" << false << false;
        QTest::newRow("sftp") << "sftp://host/a.mp3" << false << false;
        QTest::newRow("rtsp") << "rtsp://host/live" << false << false;
        QTest::newRow("no host") << "https:///hi.mp3" << false << false;
        QTest::newRow("relative") << "/hi.mp3" << false << false;
        QTest::newRow("windows path") << "C:\\Users\\a.mp3" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("not an address") << "http://[::1" << false << false;
    }

    void streamAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, underHttps);
        QFETCH(bool, underLoopback);
        const QUrl url(address, QUrl::StrictMode);
        const auto https = streamAddressRefusal(url, kHttpsStation);
        const auto loopback = streamAddressRefusal(url, kLoopbackStation);
        QVERIFY2(https.has_value() != underHttps, qPrintable(https.value_or("allowed")));
        QVERIFY2(loopback.has_value() != underLoopback, qPrintable(loopback.value_or("allowed")));
        // A refusal says why, and never repeats a password.
        for (const auto& refusal : {https, loopback}) {
            if (refusal)
                QVERIFY(!refusal->isEmpty() && !refusal->contains(QLatin1String("secret")));
        }
    }

    // Documents: like streams, but a user name in a full address is the server's own business.
    void documentAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("underHttps");
        QTest::addColumn<bool>("underLoopback");
        QTest::newRow("https, other host") << "https://cdn.example/meta.json" << true << true;
        QTest::newRow("http: a downgrade") << "http://cdn.example/meta.json" << false << true;
        QTest::newRow("with user") << "https://u:p@cdn.example/meta.json" << true << true;
        QTest::newRow("file") << "file:///etc/passwd" << false << false;
        QTest::newRow("ftp") << "ftp://cdn.example/meta.json" << false << false;
        QTest::newRow("no host") << "http:/meta.json" << false << false;
    }

    void documentAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, underHttps);
        QFETCH(bool, underLoopback);
        const QUrl url(address, QUrl::StrictMode);
        QCOMPARE(!documentAddressRefusal(url, kHttpsStation).has_value(), underHttps);
        QCOMPARE(!documentAddressRefusal(url, kLoopbackStation).has_value(), underLoopback);
    }

    void loopbackHosts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.8.9.10") << "127.8.9.10" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("localhost") << "LocalHost" << true;
        QTest::newRow("localhost.example") << "localhost.example" << false;
        QTest::newRow("10.0.0.1") << "10.0.0.1" << false;
        QTest::newRow("0.0.0.0") << "0.0.0.0" << false;
        QTest::newRow("empty") << "" << false;
    }

    void loopbackHosts() {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopbackHost(host), loopback);
    }

    void loggableAddressesHaveNoUserInformation() {
        QCOMPARE(loggableAddress(QUrl(QStringLiteral("https://u:secret@h.example:81/a b?q=1"))),
                 QStringLiteral("https://h.example:81/a%20b?q=1"));
    }
};

QTEST_GUILESS_MAIN(TestAddressRules)
#include "test_address_rules.moc"
