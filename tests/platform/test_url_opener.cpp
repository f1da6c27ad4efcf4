/*
 * Checks which addresses Links hands to its opener and what it reports about the others. A
 * recording opener is set on the shared Links instance around each test and data row, so a test
 * can compare what reached the opener with the result of open(), the notOpened signal and the log.
 * Refusals come in two kinds, told apart by whether the opener was reached at all. The last test
 * takes the same path from QML.
 */
#include "platform/url_opener.h"
#include "support/recording_url_opener.h"
#include "support/test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// Pulls the statically linked QML module into this program; without it the engine could not
// resolve "import Velmora" in qmlOpensTheStationSite.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

class TestUrlOpener : public QObject {
    Q_OBJECT
private slots:
    void init() { Links::instance()->setOpener(&opener_); }
    void cleanup() {
        // The recorder is a member of this object while the Links instance is shared, so the
        // pointer is withdrawn after each test.
        Links::instance()->setOpener(nullptr);
        // The recorder serves every row, and the size checks count from zero. The QML test also
        // needs it to accept again after refusalOfTheSystemIsReported.
        opener_.clear();
    }

    void schemes_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://t.me/velmora_radio" << true;
        QTest::newRow("http") << "http://127.0.0.1:8765" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://radio.example/" << true;
        QTest::newRow("tg") << "tg://resolve?domain=velmora_radio" << true;
        QTest::newRow("viber") << "viber://chat?number=%2B380000000000" << true;
        QTest::newRow("whatsapp") << "whatsapp://send?phone=380000000000" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("program path") << "/usr/bin/xterm" << false;
        // The drive letter can parse as a one-letter URL scheme, so having some scheme must not be
        // enough.
        QTest::newRow("windows program") << "C:\\Windows\\System32\\cmd.exe" << false;
        QTest::newRow("relative") << "t.me/velmora_radio" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("mail") << "mailto:studio@radio.example" << false;
        QTest::newRow("ftp") << "ftp://radio.example/file" << false;
        // The third slash leaves the host empty: an accepted scheme alone does not pass.
        QTest::newRow("web without host") << "https:///etc/passwd" << false;
        QTest::newRow("smb share") << "smb://host/share/run.exe" << false;
        QTest::newRow("not an address") << "https://exa mple.com" << false;
    }

    void schemes() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        LogRecorder log;
        QSignalSpy notOpened(Links::instance(), &Links::notOpened);
        QCOMPARE(Links::instance()->open(address), opened);
        QCOMPARE(notOpened.count(), opened ? 0 : 1);
        if (opened) {
            QCOMPARE(opener_.opened().size(), 1);
            // Handed on as the configuration gives it (only a scheme's case is normalised).
            QCOMPARE(opener_.opened().first().toLower(), address.toLower());
            QVERIFY(log.lines(LogLevel::Info).isEmpty());
        } else {
            QVERIFY(opener_.opened().isEmpty());
            QCOMPARE(log.lines(LogLevel::Info),
                     QStringList{QStringLiteral("Not opened, not a web or messenger address: ") +
                                 address});
        }
    }

    // An empty address returns false like a refusal, but without a signal or a log line.
    void emptyAddressDoesNothing() {
        LogRecorder log;
        QSignalSpy notOpened(Links::instance(), &Links::notOpened);
        QVERIFY(!Links::instance()->open(QString()));
        QCOMPARE(notOpened.count(), 0);
        QVERIFY(opener_.opened().isEmpty());
        QVERIFY(log.messages().isEmpty());
    }

    void refusalOfTheSystemIsReported() {
        opener_.setAccept(false);
        LogRecorder log;
        QSignalSpy notOpened(Links::instance(), &Links::notOpened);
        QVERIFY(!Links::instance()->open(QStringLiteral("https://radio.example")));
        // The address passed the scheme check and reached the opener, unlike the rejected rows of
        // schemes().
        QCOMPARE(opener_.opened().size(), 1);
        // The views hear of it, to tell the listener.
        QCOMPARE(notOpened.count(), 1);
        QCOMPARE(notOpened.first().first().toString(), QStringLiteral("https://radio.example"));
        QCOMPARE(log.lines(LogLevel::Info),
                 QStringList{
                     QStringLiteral("Not opened, no application took it: https://radio.example")});
    }

    void qmlOpensTheStationSite() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velmora\n"
                          "QtObject { property bool done: Links.open(Links.stationSite) }",
                          QUrl(QStringLiteral("qrc:/test/links.qml")));
        // Creating the object evaluates the binding of "done", which is what calls Links.open.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QVERIFY(root->property("done").toBool());
        QCOMPARE(opener_.opened(), QStringList{QUrl(Links::stationSite()).toString()});
    }

private:
    RecordingUrlOpener opener_;
};

QTEST_MAIN(TestUrlOpener)
#include "test_url_opener.moc"
