#include "common/failure_hooks.h"
#include "common/spawn.h"
#include "platform/crash_reporter.h"
#include "runner/init.h"
#include "runner/root_view.h"
#include "support/http_test_server.h"
#include "support/test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

namespace {

const QByteArray kKey = "s3cr3tkey";

nlohmann::json bodyOf(const HttpRequestRecord& request) {
    return nlohmann::json::parse(request.body.toStdString());
}

QString text(const nlohmann::json& value) {
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

class TestCrashReporter : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<CrashReporter> reporter_;
    int appRuns_ = 0;

    QString dsn() const {
        return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kKey).arg(server_->port());
    }

    void startReporter(const QString& dsn) {
        reporter_ = std::make_unique<CrashReporter>();
        auto init = reporter_->init(
            [dsn](CrashReporterOptions& options) {
                options.dsn = dsn;
                options.tracesSampleRate = 1.0;
            },
            [this] { ++appRuns_; });
        QCoro::waitFor(std::move(init));
    }

private slots:
    void init() {
        FailureHooks::setPlatformHook({});
        FailureHooks::setToolkitHook({});
        appRuns_ = 0;
        server_ = std::make_unique<HttpTestServer>();
        QVERIFY(server_->listen());
        server_->setAnswer("/api/42/events", HttpAnswer::json("{}"));
    }

    void cleanup() {
        FailureHooks::setPlatformHook({});
        FailureHooks::setToolkitHook({});
        reporter_.reset();
        server_.reset();
    }

    void parsesTheAddress_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("endpoint"); // empty: not accepted
        QTest::addColumn<QString>("key");
        QTest::newRow("https") << "https://abc@reports.example.org/17"
                               << "https://reports.example.org/api/17/events"
                               << "abc";
        QTest::newRow("https with port and prefix")
            << "https://abc@reports.example.org:8443/base/17/"
            << "https://reports.example.org:8443/base/api/17/events"
            << "abc";
        QTest::newRow("http to loopback") << "http://k@127.0.0.1:9000/3"
                                          << "http://127.0.0.1:9000/api/3/events"
                                          << "k";
        QTest::newRow("http to localhost") << "http://k@localhost/3"
                                           << "http://localhost/api/3/events"
                                           << "k";
        QTest::newRow("http elsewhere") << "http://k@reports.example.org/3"
                                        << ""
                                        << "";
        QTest::newRow("no key") << "https://reports.example.org/3"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://k@reports.example.org/"
                                    << ""
                                    << "";
        QTest::newRow("other scheme") << "ftp://k@reports.example.org/3"
                                      << ""
                                      << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("garbage") << "not an address"
                                 << ""
                                 << "";
    }

    void parsesTheAddress() {
        QFETCH(QString, dsn);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        const auto parsed = CrashReportDsn::parse(dsn);
        QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->endpoint.toString(), endpoint);
            QCOMPARE(parsed->key, key);
            QVERIFY(!parsed->endpoint.toString().contains(key + u'@'));
        }
    }

    void aPlatformFailureArrivesWithItsStackAndTheKeyOnlyInTheHeader() {
        LogRecorder log;
        startReporter(dsn());
        QCOMPARE(appRuns_, 1);
        QVERIFY(reporter_->isEnabled());
        QCOMPARE(reporter_->options().tracesSampleRate, 1.0);
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);

        reportUncaughtFailure(std::make_exception_ptr(FormatError(QStringLiteral("bad day file"))));
        QTRY_COMPARE(delivered.count(), 1);

        QCOMPARE(server_->requests().size(), 1);
        const HttpRequestRecord& request = server_->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/api/42/events"));
        QCOMPARE(request.headers.value("authorization"), "Key " + kKey);
        QVERIFY(!request.body.contains(kKey));
        QVERIFY(!request.target.contains(kKey));

        const auto event = bodyOf(request);
        QCOMPARE(text(event["exception"]["type"]), QStringLiteral("FormatError"));
        QCOMPARE(text(event["exception"]["message"]), QStringLiteral("bad day file"));
        const QString stack = text(event["exception"]["stacktrace"]);
        QVERIFY2(stack.contains(QStringLiteral("TestCrashReporter::")), qPrintable(stack));
        QCOMPARE(text(event["release"]), QStringLiteral("velmora@0.1.0"));
        QCOMPARE(text(event["level"]), QStringLiteral("error"));
        const auto time = QDateTime::fromString(text(event["timestamp"]), Qt::ISODateWithMs);
        QVERIFY(time.isValid());
        QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())) < 600);

        // Not handled by the client's hook: the guarded region still logs it, once.
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"FormatError: bad day file"}));
        for (const QString& line : log.lines())
            QVERIFY(!line.contains(QString::fromLatin1(kKey)));
    }

    void theToolkitHookReportsAndChainsToTheEarlierHook() {
        QList<ToolkitFailureReport> earlier;
        FailureHooks::setToolkitHook([&](const ToolkitFailureReport& r) { earlier << r; });
        startReporter(dsn());
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);

        FailureHooks::runToolkitHook({QStringLiteral("layout broke"), QString()});
        QCOMPARE(earlier.size(), 1);
        QCOMPARE(earlier[0].exception, QStringLiteral("layout broke"));
        QTRY_COMPARE(delivered.count(), 1);
        const auto event = bodyOf(server_->requests().constFirst());
        QCOMPARE(text(event["exception"]["message"]), QStringLiteral("layout broke"));
        QVERIFY(!text(event["exception"]["stacktrace"]).isEmpty());
    }

    void afterTheExecutorsHooksViewFailuresAreLoggedAndReportedPlatformOnesLoggedOnly() {
        startReporter(dsn());
        InitializationExecutor executor(std::vector<InitializationExecutor::Step>{});
        QCoro::waitFor(executor._catchExceptions());
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        LogRecorder log;

        // A view that fails while it is built, through the engine's warnings.
        QQmlEngine engine;
        routeViewFailuresToHook(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nItem { Component.onCompleted: noSuchFunction() }",
                          QUrl(QStringLiteral("qrc:/broken.qml")));
        std::unique_ptr<QObject> item(component.create());
        QVERIFY(item);
        QTRY_COMPARE(delivered.count(), 1);
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error)[0].contains(QStringLiteral("noSuchFunction")));
        const auto event = bodyOf(server_->requests().constFirst());
        QVERIFY(text(event["exception"]["message"]).contains(QStringLiteral("noSuchFunction")));

        // The platform hook was replaced: logged once, not sent.
        reportUncaughtFailure(std::make_exception_ptr(Error(QStringLiteral("loop broke"))));
        QCOMPARE(log.lines(LogLevel::Error).size(), 2);
        QCOMPARE(log.lines(LogLevel::Error)[1], QStringLiteral("Error: loop broke"));
        QTest::qWait(200);
        QCOMPARE(server_->requests().size(), 1);
    }

    void anEmptyAddressSendsNothing() {
        LogRecorder log;
        startReporter(QString());
        QCOMPARE(appRuns_, 1);
        QVERIFY(!reporter_->isEnabled());
        reportUncaughtFailure(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        FailureHooks::runToolkitHook({QStringLiteral("view broke"), QString()});
        QTest::qWait(200);
        QVERIFY(server_->requests().isEmpty());
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: boom"}));
    }

    void anInvalidAddressIsLoggedWithoutTheKey() {
        LogRecorder log;
        startReporter(QStringLiteral("http://%1@reports.example.org/3").arg(kKey));
        QVERIFY(!reporter_->isEnabled());
        QCOMPARE(appRuns_, 1);
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(!log.lines(LogLevel::Error)[0].contains(QString::fromLatin1(kKey)));
    }

    void aFailedDeliveryIsLoggedAndNotRetried_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::newRow("status 500") << true;
        QTest::newRow("connection refused") << false;
    }

    void aFailedDeliveryIsLoggedAndNotRetried() {
        QFETCH(bool, serverUp);
        server_->setAnswer("/api/42/events", HttpAnswer::error(500));
        const QString address = dsn();
        if (!serverUp)
            server_->stop();
        LogRecorder log;
        startReporter(address);
        QSignalSpy failed(reporter_.get(), &CrashReporter::eventNotDelivered);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QTRY_COMPARE(failed.count(), 1);
        const QStringList info = log.lines(LogLevel::Info);
        QCOMPARE(info.size(), 1);
        QVERIFY(info[0].startsWith(QStringLiteral("A crash report was not delivered")));
        QVERIFY(!info[0].contains(QString::fromLatin1(kKey)));
        QTest::qWait(300);
        QCOMPARE(server_->requests().size(), serverUp ? 1 : 0);
        QCOMPARE(failed.count(), 1);
    }
};

QTEST_MAIN(TestCrashReporter)
#include "test_crash_reporter.moc"
