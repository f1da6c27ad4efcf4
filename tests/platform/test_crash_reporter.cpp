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

using namespace std::chrono_literals;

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

    void startReporter(const QString& dsn,
                       std::chrono::milliseconds deadline = CrashReporter::kPostDeadline) {
        reporter_ = std::make_unique<CrashReporter>(nullptr, nullptr, deadline);
        auto init = reporter_->init(
            [dsn](CrashReporterOptions& options) {
                options.dsn = dsn;
                options.tracesSampleRate = 1.0;
            },
            [this] { ++appRuns_; });
        QCoro::waitFor(std::move(init));
    }

private slots:
    // As in the program: printed lines become info messages.
    void initTestCase() {
        useTestStandardPaths();
        Log::openCaptureRegion();
    }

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
        QVERIFY2(stack.contains(frameOf(QStringLiteral("TestCrashReporter::"))), qPrintable(stack));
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

    // The hooks chained as the program chains them: main's first hook, the crash reporter's, the
    // start-up run's.
    void installProgramHooks() {
        installFallbackToolkitHook();
        startReporter(dsn());
        InitializationExecutor executor(std::vector<InitializationExecutor::Step>{});
        QCoro::waitFor(executor._catchExceptions());
    }

    // A component that fails to load or to be created: logged once at error level, reported.
    void viewFailuresAreLoggedOnceAndReported_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing file")
            << QByteArray("import QtQuick\nItem { Loader { source: \"qrc:/nowhere.qml\" } }")
            << "No such file";
        QTest::newRow("required property")
            << QByteArray("import QtQuick\nItem { Loader { sourceComponent: Component {"
                          " Item { required property int need } } } }")
            << "need";
    }

    void viewFailuresAreLoggedOnceAndReported() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, said);
        installProgramHooks();
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        LogRecorder log;

        QQmlEngine engine;
        routeViewFailuresToHook(engine);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/broken.qml")));
        std::unique_ptr<QObject> item(component.create());
        QVERIFY(item);
        QTRY_COMPARE(delivered.count(), 1);
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.messages()[0].level, LogLevel::Error);
        QVERIFY2(log.messages()[0].message.contains(said), qPrintable(log.lines()[0]));
        const auto event = bodyOf(server_->requests().constFirst());
        QVERIFY(text(event["exception"]["message"]).contains(said));
    }

    // A view's own warnings while it runs are logged at warning level, and nothing is reported.
    void viewWarningsAreLoggedNotReported_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("said");
        QTest::newRow("binding loop")
            << QByteArray("import QtQuick\nItem { Item { id: a; width: b.width }"
                          " Item { id: b; width: a.width + 1 } }")
            << "Binding loop";
        QTest::newRow("missing picture")
            << QByteArray("import QtQuick\nItem { Image { source: \"file:///nowhere.png\" } }")
            << "Cannot open";
        QTest::newRow("script error")
            << QByteArray("import QtQuick\nItem { Component.onCompleted: noSuchFunction() }")
            << "noSuchFunction";
        QTest::newRow("value that doesn't fit")
            << QByteArray("import QtQuick\nItem { property int n: undefined }")
            << "Unable to assign";
    }

    void viewWarningsAreLoggedNotReported() {
        QFETCH(QByteArray, qml);
        QFETCH(QString, said);
        installProgramHooks();
        LogRecorder log;

        QQmlEngine engine;
        routeViewFailuresToHook(engine);
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/warns.qml")));
        std::unique_ptr<QObject> item(component.create());
        QVERIFY(item);
        QTRY_VERIFY(!log.lines(LogLevel::Warning).isEmpty());
        QVERIFY2(log.lines(LogLevel::Warning).join(u'\n').contains(said),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(log.lines(LogLevel::Error).isEmpty());
        QTest::qWait(200);
        QVERIFY(server_->requests().isEmpty());
    }

    // After the start-up run's hooks, platform failures are logged and not reported.
    void afterTheExecutorsHooksPlatformFailuresAreLoggedOnly() {
        installProgramHooks();
        LogRecorder log;
        reportUncaughtFailure(std::make_exception_ptr(Error(QStringLiteral("loop broke"))));
        QCOMPARE(log.lines(LogLevel::Error), QStringList{QStringLiteral("Error: loop broke")});
        QTest::qWait(200);
        QVERIFY(server_->requests().isEmpty());
    }

    void theSameFailureIsReportedOncePerRun() {
        startReporter(dsn());
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        for (int i = 0; i < 3; ++i)
            reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("bang"))));
        // The same text from the toolkit is another failure.
        reporter_->captureToolkitFailure({QStringLiteral("boom"), QString()});
        reporter_->captureToolkitFailure({QStringLiteral("boom"), QString()});
        QTRY_COMPARE(delivered.count(), 3);
        QTest::qWait(200);
        QCOMPARE(server_->requests().size(), 3);
    }

    void atMostTenReportsLeaveInAMinute() {
        LogRecorder log;
        startReporter(dsn());
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        for (int i = 0; i < 25; ++i)
            reporter_->captureException(
                std::make_exception_ptr(Error(QStringLiteral("failure %1").arg(i))));
        QTRY_COMPARE(delivered.count(), CrashReporter::kReportsPerMinute);
        QTest::qWait(200);
        QCOMPARE(server_->requests().size(), CrashReporter::kReportsPerMinute);
        // The first ten leave; they are posted at once, so they may arrive in any order.
        QStringList sent;
        QStringList first;
        for (int i = 0; i < CrashReporter::kReportsPerMinute; ++i) {
            sent.append(text(bodyOf(server_->requests().at(i))["exception"]["message"]));
            first.append(QStringLiteral("failure %1").arg(i));
        }
        sent.sort();
        QCOMPARE(sent, first);
        QCOMPARE(
            log.lines(LogLevel::Info).filter(QStringLiteral("crash reports in a minute")).size(),
            1);
    }

    // A post is bounded as a whole: an endpoint that keeps trickling bytes doesn't keep it alive.
    void aPostEndsAtItsDeadline_data() {
        QTest::addColumn<bool>("trickle");
        QTest::newRow("never answers") << false;
        QTest::newRow("answers a byte at a time") << true;
    }

    void aPostEndsAtItsDeadline() {
        QFETCH(bool, trickle);
        server_->setAnswer("/api/42/events", trickle
                                                 ? HttpAnswer::trickle(QByteArray(10'000, ' '), 50)
                                                 : HttpAnswer::hang());
        LogRecorder log;
        startReporter(dsn(), 500ms);
        QSignalSpy failed(reporter_.get(), &CrashReporter::eventNotDelivered);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 10000);
        QCOMPARE(reporter_->inFlight(), 0);
        QCOMPARE(log.lines(LogLevel::Info).filter(QStringLiteral("no answer within 500 ms")).size(),
                 1);
    }

    // At exit the program gives reports in flight a short while: one that arrives in time is
    // delivered, one that doesn't is abandoned.
    void reportsInFlightAtExitGetAShortWhile_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("endpoint answers in time") << true;
        QTest::newRow("endpoint never answers") << false;
    }

    void reportsInFlightAtExitGetAShortWhile() {
        QFETCH(bool, answers);
        HttpAnswer answer = HttpAnswer::json("{}");
        answer.delayMs = 100;
        server_->setAnswer("/api/42/events", answers ? answer : HttpAnswer::hang());
        startReporter(dsn());
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QCOMPARE(reporter_->inFlight(), 1);
        reporter_->finishInFlight(answers ? 10s : 300ms);
        QCOMPARE(delivered.count(), answers ? 1 : 0);
        QCOMPARE(reporter_->inFlight(), 0); // delivered, or aborted
    }

    // The reporter (with the network access manager it made, and so the reply) destroyed while a
    // post waits: the post must not touch the reply afterwards (the sanitizer run checks it).
    void destroyingTheReporterWhileAPostWaitsIsSafe() {
        server_->setAnswer("/api/42/events", HttpAnswer::hang());
        startReporter(dsn());
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QTRY_COMPARE(server_->requests().size(), 1);
        LogRecorder log;
        reporter_.reset();
        QTest::qWait(200);
        QVERIFY(log.lines().isEmpty());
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
