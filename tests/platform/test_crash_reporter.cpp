#include "common/await_signal.h"
#include "common/failure_hooks.h"
#include "common/first_page_latch.h"
#include "common/spawn.h"
#include "platform/crash_reporter.h"
#include "platform/native_crash.h"
#include "runner/init.h"
#include "runner/root_view.h"
#include "support/envelope_reader.h"
#include "support/http_test_server.h"
#include "support/test_env.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

// A plugin in a static library is linked in only when something refers to it; this macro makes
// that reference and registers the plugin with Qt.
Q_IMPORT_QML_PLUGIN(VelmoraPlugin)

using namespace std::chrono_literals;

namespace {

const QByteArray kKey = "s3cr3tkey";

const QByteArray kPath = "/api/42/envelope/";

// The event of a posted envelope.
// The session update of a posted envelope; null when it holds none.
nlohmann::json sessionOf(const HttpRequestRecord& request) {
    const auto envelope = ReadEnvelope::read(request.body);
    return envelope ? envelope->first("session") : nlohmann::json();
}

nlohmann::json bodyOf(const HttpRequestRecord& request) {
    const auto envelope = ReadEnvelope::read(request.body);
    if (!envelope)
        return nullptr;
    return envelope->first("event");
}

const nlohmann::json& exceptionOf(const nlohmann::json& event) {
    return event["exception"]["values"][0];
}

// The frames' functions, oldest first.
QStringList functionsOf(const nlohmann::json& event) {
    QStringList functions;
    for (const auto& frame : exceptionOf(event)["stacktrace"]["frames"])
        functions << jsonText(frame.value("function", nlohmann::json()));
    return functions;
}

// get() throws when the value isn't a string, so a field of the wrong type fails the test and
// isn't compared as empty text.
QString text(const nlohmann::json& value) {
    return QString::fromStdString(value.get<std::string>());
}

struct TraceAlpha {};
struct TraceBeta {};

// A start-up step that takes a moment and yields an object of its type.
template <typename T>
QCoro::Task<Dependency> timedStep() {
    co_await delayFor(20ms);
    co_return Dependency(std::make_unique<T>());
}

} // namespace

class TestCrashReporter : public QObject {
    Q_OBJECT

    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<CrashReporter> reporter_;
    std::unique_ptr<QTemporaryDir> database_;
    // How often the reporter ran the program's start callback. It must reach 1 whether or not
    // reporting is enabled.
    int appRuns_ = 0;

    // The project number 42 in the path is what makes the reporter post to /api/42/events, the
    // path init() sets an answer for. The port is read from the server, so call this only while it
    // is listening.
    QString dsn() const {
        return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kKey).arg(server_->port());
    }

    // Sessions are left out unless a test is about them: each would be one more post.
    void startReporter(const QString& dsn,
                       std::chrono::milliseconds deadline = CrashReporter::kPostDeadline,
                       bool sessions = false) {
        reporter_ = std::make_unique<CrashReporter>(nullptr, nullptr, deadline);
        auto init = reporter_->init(
            [dsn, sessions, database = database_->path()](CrashReporterOptions& options) {
                options.dsn = dsn;
                options.sessions = sessions;
                options.tracesSampleRate = 1.0;
                options.database = database;
            },
            [this] { ++appRuns_; });
        QCoro::waitFor(std::move(init));
    }

    // What waits in the reporter's queue.
    QStringList queued() const { return CrashReportQueue(database_->path() + "/queue").entries(); }

    // Starts a reporter with sessions whose first delivery (the run's start) is answered with a
    // limit on sessions for a minute; true once the reporter has had that answer.
    bool startWithSessionsLimited() {
        HttpAnswer limited = HttpAnswer::json("{}");
        limited.headers << qMakePair(QByteArray("X-Sentry-Rate-Limits"),
                                     QByteArray("60:session:organization"));
        server_->setAnswer(kPath, limited);
        startReporter(dsn(), CrashReporter::kPostDeadline, true);
        QSignalSpy posted(reporter_.get(), &CrashReporter::postFinished);
        return posted.wait() && server_->requests().size() == 1;
    }

    // The hooks chained as the program chains them: main's first hook, the crash reporter's, the
    // start-up run's.
    void installProgramHooks() {
        // Order matters: each hook can chain only to those installed before it. With the reporter
        // first, the fallback would replace its toolkit hook or never be reached by it.
        installFallbackToolkitHook();
        startReporter(dsn());
        // No steps are needed, as only the hooks that _catchExceptions() installs matter here. The
        // executor is gone when this returns, and the tests raise their failures after that.
        InitializationExecutor executor(std::vector<InitializationExecutor::Step>{});
        QCoro::waitFor(executor._catchExceptions());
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
        server_->setAnswer(kPath, HttpAnswer::json("{}"));
        database_ = std::make_unique<QTemporaryDir>();
        QVERIFY(database_->isValid());
    }

    void cleanup() {
        FailureHooks::setPlatformHook({});
        FailureHooks::setToolkitHook({});
        reporter_.reset();
        server_.reset();
        database_.reset();
    }

    void parsesTheAddress_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("endpoint"); // empty: not accepted
        QTest::addColumn<QString>("key");
        QTest::newRow("https") << "https://abc@reports.example.org/17"
                               << "https://reports.example.org/api/17/envelope/"
                               << "abc";
        QTest::newRow("https with port and prefix")
            << "https://abc@reports.example.org:8443/base/17/"
            << "https://reports.example.org:8443/base/api/17/envelope/"
            << "abc";
        QTest::newRow("http to loopback") << "http://k@127.0.0.1:9000/3"
                                          << "http://127.0.0.1:9000/api/3/envelope/"
                                          << "k";
        QTest::newRow("http to localhost") << "http://k@localhost/3"
                                           << "http://localhost/api/3/envelope/"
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
        // An empty endpoint column stands for a rejected address, and the key column then goes
        // unused.
        QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->endpoint.toString(), endpoint);
            QCOMPARE(parsed->key, key);
            // The key travels in a header, so the user part must be gone from the endpoint. The
            // search includes the "@" because a key as short as "k" could also occur in a host
            // name.
            QVERIFY(!parsed->endpoint.toString().contains(key + u'@'));
        }
    }

    void aPlatformFailureArrivesAsAnEnvelopeWithItsFrames() {
        LogRecorder log;
        startReporter(dsn());
        QCOMPARE(appRuns_, 1);
        QVERIFY(reporter_->isEnabled());
        QCOMPARE(reporter_->options().tracesSampleRate, 1.0);
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);

        Log::v6(QStringLiteral("before the failure"));
        reportUncaughtFailure(std::make_exception_ptr(FormatError(QStringLiteral("bad day file"))));
        QTRY_COMPARE(delivered.count(), 1);

        QCOMPARE(server_->requests().size(), 1);
        const HttpRequestRecord& request = server_->requests().constFirst();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray(kPath));
        QCOMPARE(request.headers.value("content-type"), "application/x-sentry-envelope");
        QCOMPARE(request.headers.value("x-sentry-auth"),
                 "Sentry sentry_version=7, sentry_key=" + kKey + ", sentry_client=velmora/0.1.0");
        QVERIFY(!request.target.contains(kKey));
        const auto envelope = ReadEnvelope::read(request.body);
        QVERIFY(envelope);
        QCOMPARE(jsonText(envelope->header["dsn"]), dsn());
        // The key is in the header and the envelope's address only.
        QCOMPARE(request.body.count(kKey), 1);

        const auto event = bodyOf(request);
        QCOMPARE(jsonText(envelope->header["event_id"]), jsonText(event["event_id"]));
        QCOMPARE(text(exceptionOf(event)["type"]), QStringLiteral("FormatError"));
        QCOMPARE(text(exceptionOf(event)["value"]), QStringLiteral("bad day file"));
        QCOMPARE(text(exceptionOf(event)["mechanism"]["type"]), QStringLiteral("platform"));
        QVERIFY(exceptionOf(event)["mechanism"]["handled"] == false);
#if defined(Q_OS_WIN) && !defined(_MSC_VER)
        // A MinGW build's frames name their module only: this test program's among them.
        QStringList modules;
        for (const auto& frame : exceptionOf(event)["stacktrace"]["frames"])
            modules << jsonText(frame.value("package", nlohmann::json()));
        QVERIFY2(modules.contains(frameOf(QStringLiteral("TestCrashReporter::"))),
                 qPrintable(modules.join(u'\n')));
#else
        // Oldest first: main, and in the end this test's function, which raised it.
        const QStringList functions = functionsOf(event);
        const auto here = functions.indexOf(QRegularExpression(QStringLiteral(
            "TestCrashReporter::aPlatformFailureArrivesAsAnEnvelopeWithItsFrames.*")));
        const auto entry = functions.indexOf(QStringLiteral("main"));
        QVERIFY2(entry >= 0 && here > entry, qPrintable(functions.join(u'\n')));
#endif
        for (const auto& frame : exceptionOf(event)["stacktrace"]["frames"]) {
            const QString module = jsonText(frame.value("package", nlohmann::json()));
            QVERIFY2(!module.contains(u'/'), qPrintable(module));
            QVERIFY2(jsonText(frame["instruction_addr"]).startsWith(QStringLiteral("0x")),
                     frame.dump().c_str());
        }
        QCOMPARE(text(event["release"]), QStringLiteral("velmora@0.1.0"));
        QCOMPARE(text(event["level"]), QStringLiteral("error"));
        QCOMPARE(text(event["platform"]), QStringLiteral("native"));
        QVERIFY(!text(event["contexts"]["os"]["name"]).isEmpty());
        QVERIFY(!text(event["contexts"]["device"]["arch"]).isEmpty());
        QCOMPARE(text(event["contexts"]["app"]["app_version"]), QStringLiteral("0.1.0"));
        // The log so far: the guarded region logs the failure itself after the report.
        const auto& crumbs = event["breadcrumbs"]["values"];
        QVERIFY(!crumbs.empty());
        QCOMPARE(text(crumbs.back()["message"]), QStringLiteral("before the failure"));
        QCOMPARE(text(crumbs.back()["level"]), QStringLiteral("debug"));
        QVERIFY(
            QDateTime::fromString(text(crumbs.back()["timestamp"]), Qt::ISODateWithMs).isValid());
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
        QCOMPARE(text(exceptionOf(event)["value"]), QStringLiteral("layout broke"));
        QCOMPARE(text(exceptionOf(event)["mechanism"]["type"]), QStringLiteral("toolkit"));
        QVERIFY(!functionsOf(event).isEmpty());
    }

    // A component that fails to load or to be created: logged once at error level, reported.
    void viewFailuresAreLoggedOnceAndReported_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("said");
        // In both rows the failure sits inside a Loader, so the outer Item is still created and
        // the test can insist on a non-null object.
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
        QVERIFY(text(exceptionOf(event)["value"]).contains(said));
    }

    // A view's own warnings while it runs are logged at warning level, and nothing is reported.
    void viewWarningsAreLoggedNotReported_data() {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("said");
        // Each width depends on the other: a is as wide as b, and b is one wider than a, so the
        // bindings never settle.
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
        QTest::qWait(200); // negative check: nothing is sent
        QVERIFY(server_->requests().isEmpty());
    }

    // After the start-up run's hooks, a platform failure is logged once and still reported.
    void afterTheExecutorsHooksPlatformFailuresAreLoggedAndReported() {
        installProgramHooks();
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        LogRecorder log;
        reportUncaughtFailure(std::make_exception_ptr(FormatError(QStringLiteral("loop broke"))));
        QCOMPARE(log.lines(LogLevel::Error),
                 QStringList{QStringLiteral("FormatError: loop broke")});
        QTRY_COMPARE(delivered.count(), 1);
        const auto event = bodyOf(server_->requests().constFirst());
        QCOMPARE(text(exceptionOf(event)["type"]), QStringLiteral("FormatError"));
        // Logged before it was reported: its own line is the last breadcrumb.
        QCOMPARE(text(event["breadcrumbs"]["values"].back()["message"]),
                 QStringLiteral("FormatError: loop broke"));
    }

    // The station's text may be long and may name the user's folders: the report bounds it as a
    // log line, and writes the home folder as "~" wherever it appears.
    void theMessageIsBoundedAndTheHomeFolderIsCut() {
        startReporter(dsn());
        QSignalSpy delivered(reporter_.get(), &CrashReporter::eventDelivered);
        const QString home = QDir::homePath();
        const QString message =
            QStringLiteral("bad document at %1/.config/Velmora/x.conf: ").arg(home) +
            QString(300'000, u'a');
        reporter_->captureException(std::make_exception_ptr(FormatError(message)));
        QTRY_COMPARE(delivered.count(), 1);
        const HttpRequestRecord& request = server_->requests().constFirst();
        QVERIFY(!request.body.contains(home.toUtf8() + '/'));
        const QString value = text(exceptionOf(bodyOf(request))["value"]);
        QVERIFY2(value.startsWith(QStringLiteral("bad document at ~/.config/Velmora/x.conf: aaa")),
                 qPrintable(value.left(80)));
        QVERIFY(value.toUtf8().size() <= Log::kMaxLineBytes);
        QVERIFY(value.endsWith(QStringLiteral(" bytes cut]")));
        QVERIFY(request.body.size() < 200'000);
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
        QTest::qWait(200); // negative check: nothing more is sent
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
        QTest::qWait(200); // negative check: nothing more is sent
        QCOMPARE(server_->requests().size(), CrashReporter::kReportsPerMinute);
        // The first ten leave; they are posted at once, so they may arrive in any order.
        QStringList sent;
        QStringList first;
        for (int i = 0; i < CrashReporter::kReportsPerMinute; ++i) {
            sent.append(text(exceptionOf(bodyOf(server_->requests().at(i)))["value"]));
            first.append(QStringLiteral("failure %1").arg(i));
        }
        sent.sort();
        first.sort();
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
        server_->setAnswer(kPath, trickle ? HttpAnswer::trickle(QByteArray(10'000, ' '), 50)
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
        server_->setAnswer(kPath, answers ? answer : HttpAnswer::hang());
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
        server_->setAnswer(kPath, HttpAnswer::hang());
        startReporter(dsn());
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QTRY_COMPARE(server_->requests().size(), 1);
        LogRecorder log;
        reporter_.reset();
        QTest::qWait(200); // negative check: nothing is logged
        QVERIFY(log.lines().isEmpty());
    }

    void anEmptyAddressSendsNothing() {
        LogRecorder log;
        startReporter(QString());
        QCOMPARE(appRuns_, 1);
        QVERIFY(!reporter_->isEnabled());
        reportUncaughtFailure(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        FailureHooks::runToolkitHook({QStringLiteral("view broke"), QString()});
        QTest::qWait(200); // negative check: nothing is sent
        QVERIFY(server_->requests().isEmpty());
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: boom"}));
    }

    void anInvalidAddressIsLoggedWithoutTheKey() {
        LogRecorder log;
        // Rejected because it is plain http to a host other than loopback. The program still
        // starts, and the one error line must not quote the address with its key.
        startReporter(QStringLiteral("http://%1@reports.example.org/3").arg(kKey));
        QVERIFY(!reporter_->isEnabled());
        QCOMPARE(appRuns_, 1);
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(!log.lines(LogLevel::Error)[0].contains(QString::fromLatin1(kKey)));
    }

    // Not delivered: kept for later when the service may take it then, dropped when it refuses
    // the report itself.
    void aFailedDeliveryIsLoggedAndQueuedUnlessRefused_data() {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kept");
        QTest::newRow("status 500") << true << 500 << 1;
        QTest::newRow("status 503") << true << 503 << 1;
        QTest::newRow("connection refused") << false << 500 << 1;
        QTest::newRow("status 400, malformed") << true << 400 << 0;
        QTest::newRow("status 413, too large") << true << 413 << 0;
    }

    void aFailedDeliveryIsLoggedAndQueuedUnlessRefused() {
        QFETCH(bool, serverUp);
        QFETCH(int, status);
        QFETCH(int, kept);
        server_->setAnswer(kPath, HttpAnswer::error(status));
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
        QTest::qWait(300); // negative check: not sent again
        QCOMPARE(server_->requests().size(), serverUp ? 1 : 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(queued().size(), kept);
    }

    // A native crash of an earlier run, as its handler left it: sent at once (before the first
    // page), as a fatal event with the signal, the frames and the modules; the record is gone
    // once delivered or refused, and waits in the queue while the service is away.
    void aNativeCrashRecordIsSentAtTheNextStart_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("kept");
        QTest::newRow("delivered") << 200 << 0;
        QTest::newRow("refused as malformed") << 400 << 0;
        QTest::newRow("service away") << 503 << 1;
    }

    void aNativeCrashRecordIsSentAtTheNextStart() {
        QFETCH(int, status);
        QFETCH(int, kept);
        server_->setAnswer(kPath,
                           status == 200 ? HttpAnswer::json("{}") : HttpAnswer::error(status));
        const QString folder = database_->path();
        const QString record = NativeCrash::recordPath(folder, QStringLiteral("earlier"));
        QFile file(record);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("velmora-crash 1\nsession earlier\nsignal 11\naddress 0x0\ntime 1798693200\n"
                   "pc 0x55550000123a\nframe 0x7f0000001000\nframe 0x55550000123a\n"
                   "frame 0x555500001100\n");
        file.close();
        QFile modules(NativeCrash::modulesPath(folder, QStringLiteral("earlier")));
        QVERIFY(modules.open(QIODevice::WriteOnly));
        modules.write("image 0x555500000000 0x5000 68220ae2c65d65c1b6aaa12fa6765a6ec2f5f434 "
                      "/opt/velmora/bin/velmora\n");
        modules.close();

        FirstPageLatch::instance()->close(60s);
        startReporter(dsn());
        QSignalSpy sent(reporter_.get(), &CrashReporter::queueSent);
        QTRY_COMPARE(sent.count(), 1);
        FirstPageLatch::instance()->open();
        QCOMPARE(server_->requests().size(), 1);
        QVERIFY(!QFile::exists(record));
        QVERIFY(!modules.exists());
        QCOMPARE(queued().size(), kept);

        const auto event = bodyOf(server_->requests().constFirst());
        QCOMPARE(text(event["level"]), QStringLiteral("fatal"));
        QCOMPARE(text(event["timestamp"]), QStringLiteral("2026-12-31T05:00:00.000Z"));
        QCOMPARE(text(event["release"]), reporter_->options().release);
        const auto& exception = exceptionOf(event);
        QCOMPARE(text(exception["type"]), QStringLiteral("SIGSEGV"));
        QCOMPARE(text(exception["mechanism"]["type"]), QStringLiteral("signalhandler"));
        QVERIFY(exception["mechanism"]["handled"] == false);
        QStringList frames;
        for (const auto& frame : exception["stacktrace"]["frames"])
            frames << text(frame["instruction_addr"]);
        // From the interrupted instruction on (the handler's own frame is left out), oldest first.
        QCOMPARE(frames, QStringList({"0x555500001100", "0x55550000123a"}));
        const auto& image = event["debug_meta"]["images"][0];
        QCOMPARE(text(image["type"]), QStringLiteral("elf"));
        QCOMPARE(text(image["code_file"]), QStringLiteral("/opt/velmora/bin/velmora"));
        QCOMPARE(text(image["image_addr"]), QStringLiteral("0x555500000000"));
        QVERIFY(image["image_size"] == 0x5000);
        QCOMPARE(text(image["debug_id"]), QStringLiteral("e20a2268-5dc6-c165-b6aa-a12fa6765a6e"));
        QCOMPARE(text(image["code_id"]),
                 QStringLiteral("68220ae2c65d65c1b6aaa12fa6765a6ec2f5f434"));
        // This run's own record is not among those sent.
        QVERIFY(NativeCrash::pendingRecords(folder, reporter_->sessionId()).isEmpty());
    }

    // One session per run: opened at the start, "exited" at a normal end, with the errors of
    // the run counted.
    void aRunIsASession() {
        startReporter(dsn(), CrashReporter::kPostDeadline, true);
        QTRY_COMPARE(server_->requests().size(), 1);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QTRY_COMPARE(server_->requests().size(), 2);
        reporter_->endSession();
        reporter_->endSession(); // once only
        QTRY_COMPARE(server_->requests().size(), 3);
        QTest::qWait(200); // negative check: the second end sends nothing
        QCOMPARE(server_->requests().size(), 3);

        const auto start = sessionOf(server_->requests()[0]);
        const auto end = sessionOf(server_->requests()[2]);
        QVERIFY(sessionOf(server_->requests()[1]).is_null()); // the error event
        struct Field {
            const char* name;
            nlohmann::json atStart; // null: checked below, or absent
            nlohmann::json atEnd;
        };
        const Field fields[] = {
            {"init", true, false},
            {"status", "ok", "exited"},
            {"errors", 0, 1},
            {"attrs",
             {{"release", reporter_->options().release.toStdString()},
              {"environment", reporter_->options().environment.toStdString()}},
             {{"release", reporter_->options().release.toStdString()},
              {"environment", reporter_->options().environment.toStdString()}}},
        };
        for (const Field& field : fields) {
            QVERIFY2(start[field.name] == field.atStart, field.name);
            QVERIFY2(end[field.name] == field.atEnd, field.name);
        }
        QVERIFY(QUuid::fromString(text(start["sid"])).toString(QUuid::WithoutBraces) ==
                text(start["sid"]));
        QCOMPARE(text(end["sid"]), text(start["sid"]));
        QCOMPARE(text(end["started"]), text(start["started"]));
        QCOMPARE(text(start["timestamp"]), text(start["started"]));
        QVERIFY(!start.contains("duration"));
        QVERIFY(end["duration"].get<double>() >= 0.0);
        QVERIFY(QDateTime::fromString(text(end["timestamp"]), Qt::ISODateWithMs) >=
                QDateTime::fromString(text(start["started"]), Qt::ISODateWithMs));
    }

    // A session file of an earlier run that is damaged (a field of the wrong type, not JSON at
    // all) neither stops the start nor stays: the program runs, the file goes, and the run it
    // speaks of is ended as far as the file still tells.
    void aDamagedSessionFileIsPassedOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("ended"); // whether that run's end is sent
        const QByteArray sid = "\"sid\": \"0b6a3cf1-7b7e-4d6e-9d4e-3f1a2b3c4d5e\"";
        QTest::newRow("start a number") << "{" + sid + ", \"started\": 17, \"errors\": 0}" << false;
        QTest::newRow("errors a string")
            << "{" + sid + ", \"started\": \"2026-12-31T09:00:00.000Z\", \"errors\": \"two\"}"
            << true;
        QTest::newRow("sid a number") << QByteArray("{\"sid\": 5}") << false;
        QTest::newRow("not JSON") << QByteArray("{\"sid\": ") << false;
    }
    void aDamagedSessionFileIsPassedOver() {
        QFETCH(QByteArray, content);
        QFETCH(bool, ended);
        const QString path = database_->path() + "/session-0123456789abcdef0123456789abcdef.json";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        startReporter(dsn(), CrashReporter::kPostDeadline, true);
        QCOMPARE(appRuns_, 1);
        QVERIFY(!QFile::exists(path));
        // This run's start, and the earlier run's end where the file still tells enough.
        QTRY_COMPARE(server_->requests().size(), ended ? 2 : 1);
        QTest::qWait(200); // negative check: nothing more is sent
        QCOMPARE(server_->requests().size(), ended ? 2 : 1);
    }

    // Over two runs: a normal end leaves nothing for the next start; a run that did not end
    // normally is ended by the next start, "crashed" where it left a crash record, "abnormal"
    // where it left nothing.
    void theNextStartEndsTheSessionOfTheRunBefore_data() {
        QTest::addColumn<bool>("endedNormally");
        QTest::addColumn<bool>("crashRecord");
        QTest::addColumn<QString>("status"); // of the first run, sent by the second; empty: none
        QTest::newRow("normal end") << true << false << QString();
        QTest::newRow("crash") << false << true << QStringLiteral("crashed");
        QTest::newRow("neither") << false << false << QStringLiteral("abnormal");
    }

    void theNextStartEndsTheSessionOfTheRunBefore() {
        QFETCH(bool, endedNormally);
        QFETCH(bool, crashRecord);
        QFETCH(QString, status);
        startReporter(dsn(), CrashReporter::kPostDeadline, true);
        QTRY_COMPARE(server_->requests().size(), 1);
        const QString firstSid = text(sessionOf(server_->requests()[0])["sid"]);
        const QString firstRun = reporter_->sessionId();
        if (endedNormally) {
            reporter_->endSession();
            QTRY_COMPARE(server_->requests().size(), 2);
        }
        reporter_.reset();
        if (crashRecord) {
            QFile file(NativeCrash::recordPath(database_->path(), firstRun));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("velmora-crash 1\nsignal 6\ntime 1798693200\nframe 0x1234\n");
        }
        server_->clearRequests();

        startReporter(dsn(), CrashReporter::kPostDeadline, true);
        QSignalSpy sent(reporter_.get(), &CrashReporter::queueSent);
        // The pass over what waits; the start's own delivery, should it end after that pass,
        // begins another over the empty queue.
        QTRY_VERIFY(sent.count() >= 1 && queued().isEmpty());
        QList<nlohmann::json> sessions;
        QStringList events;
        const auto read = [&] {
            sessions.clear();
            events.clear();
            for (const HttpRequestRecord& request : server_->requests()) {
                const auto session = sessionOf(request);
                if (!session.is_null())
                    sessions << session;
                const auto event = bodyOf(request);
                if (!event.is_null())
                    events << text(exceptionOf(event)["type"]);
            }
        };
        const qsizetype expectedSessions = status.isEmpty() ? 1 : 2;
        const qsizetype expectedEvents = crashRecord ? 1 : 0;
        QTRY_VERIFY(
            (read(), sessions.size() >= expectedSessions && events.size() >= expectedEvents));
        QTest::qWait(200); // negative check: nothing more is sent
        read();
        // This run's own start, and the end of the one before where it did not end itself.
        const auto ownStart = std::find_if(sessions.begin(), sessions.end(),
                                           [](const auto& s) { return s["init"] == true; });
        QVERIFY(ownStart != sessions.end());
        QVERIFY(text((*ownStart)["sid"]) != firstSid);
        QCOMPARE(sessions.size(), status.isEmpty() ? 1 : 2);
        if (!status.isEmpty()) {
            const auto ended = std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) {
                return text(s["sid"]) == firstSid;
            });
            QVERIFY(ended != sessions.end());
            QCOMPARE(text((*ended)["status"]), status);
            QVERIFY((*ended)["init"] == false);
            QVERIFY((*ended)["errors"] == (crashRecord ? 1 : 0));
            QVERIFY(ended->contains("duration"));
        }
        QCOMPARE(events, crashRecord ? QStringList{QStringLiteral("SIGABRT")} : QStringList());
        // Nothing of the first run is left to end again.
        QVERIFY(!QFile::exists(database_->path() + "/session-" + firstRun + ".json"));
    }

    // A limit that a delivery's answer announces for sessions only holds sessions back: the
    // run's end waits in the queue, an error still leaves.
    void aLimitOnSessionsHoldsOnlySessions() {
        QVERIFY(startWithSessionsLimited());
        reporter_->endSession();
        QTest::qWait(200); // negative check: the end is held, not sent
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(queued().size(), 1);
        QCOMPARE(CrashReportQueue::categoryOf(queued()[0]), QStringLiteral("session"));
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("boom"))));
        QTRY_COMPARE(server_->requests().size(), 2);
        QCOMPARE(text(exceptionOf(bodyOf(server_->requests()[1]))["value"]),
                 QStringLiteral("boom"));
        // The error's delivery sends the queue, but the session is still held.
        QTest::qWait(200); // negative check
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(queued().size(), 1);
    }

    // The start-up run is one transaction, a span per step with its result type; sampled at
    // the trace sample rate (1: every start, 0: none).
    void theStartUpRunIsATransaction_data() {
        QTest::addColumn<double>("rate");
        QTest::newRow("every start") << 1.0;
        QTest::newRow("none") << 0.0;
    }

    void theStartUpRunIsATransaction() {
        QFETCH(double, rate);
        reporter_ = std::make_unique<CrashReporter>();
        InitializationExecutor executor({timedStep<TraceAlpha>, timedStep<TraceBeta>});
        std::shared_ptr<PendingDependencies> run;
        QCoro::waitFor(reporter_->init(
            [this, rate](CrashReporterOptions& options) {
                options.dsn = dsn();
                options.sessions = false;
                options.tracesSampleRate = rate;
                options.database = database_->path();
            },
            [&] { run = executor.call(); }));
        QTRY_VERIFY(run->state() == PendingDependencies::State::Ready);
        // A second run of the same start is not another transaction.
        QTRY_VERIFY(!executor.isRunning());
        auto again = executor.call();
        QTRY_VERIFY(again->state() == PendingDependencies::State::Ready);
        QList<nlohmann::json> transactions;
        bool readable = true;
        const auto read = [&] {
            transactions.clear();
            for (const HttpRequestRecord& request : server_->requests()) {
                const auto envelope = ReadEnvelope::read(request.body);
                if (!envelope) {
                    readable = false;
                    continue;
                }
                const auto transaction = envelope->first("transaction");
                if (!transaction.is_null())
                    transactions << transaction;
            }
        };
        if (rate > 0)
            QTRY_VERIFY((read(), !transactions.isEmpty()));
        QTest::qWait(300); // negative check: no second transaction
        read();
        QVERIFY(readable);
        QCOMPARE(transactions.size(), rate > 0 ? 1 : 0);
        if (rate == 0)
            return;
        const auto& t = transactions[0];
        QCOMPARE(text(t["type"]), QStringLiteral("transaction"));
        QCOMPARE(text(t["transaction"]), QStringLiteral("startup"));
        QCOMPARE(text(t["release"]), reporter_->options().release);
        const auto& trace = t["contexts"]["trace"];
        QCOMPARE(text(trace["op"]), QStringLiteral("app.start"));
        QCOMPARE(text(trace["status"]), QStringLiteral("ok"));
        QCOMPARE(text(trace["trace_id"]).size(), 32);
        QCOMPARE(text(trace["span_id"]).size(), 16);
        QStringList descriptions;
        double previousEnd = t["start_timestamp"].get<double>();
        for (const auto& span : t["spans"]) {
            descriptions << text(span["description"]);
            QCOMPARE(text(span["trace_id"]), text(trace["trace_id"]));
            QCOMPARE(text(span["parent_span_id"]), text(trace["span_id"]));
            QVERIFY(text(span["span_id"]) != text(trace["span_id"]));
            // One after the other, each a step's time (20 ms at least), within the run.
            QVERIFY(span["start_timestamp"].get<double>() >= previousEnd);
            QVERIFY(span["timestamp"].get<double>() - span["start_timestamp"].get<double>() >=
                    0.015);
            previousEnd = span["timestamp"].get<double>();
        }
        QVERIFY(t["timestamp"].get<double>() >= previousEnd);
        QCOMPARE(descriptions, QStringList({"TraceAlpha", "TraceBeta"}));
    }

    // A held category waits in the queue without holding back what is behind it.
    void theQueuePassesOverWhatIsHeld() {
        QVERIFY(startWithSessionsLimited());
        reporter_->endSession(); // held: queued first
        QTRY_COMPARE(queued().size(), 1);
        server_->setAnswer(kPath, HttpAnswer::error(503));
        QSignalSpy failed(reporter_.get(), &CrashReporter::eventNotDelivered);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("first"))));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(queued().size(), 2); // the session, then the error

        server_->setAnswer(kPath, HttpAnswer::json("{}"));
        server_->clearRequests();
        QSignalSpy sent(reporter_.get(), &CrashReporter::queueSent);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("second"))));
        QTRY_COMPARE(sent.count(), 1);
        QStringList values;
        for (const HttpRequestRecord& request : server_->requests())
            values << text(exceptionOf(bodyOf(request))["value"]);
        QCOMPARE(values, QStringList({"second", "first"}));
        QCOMPARE(queued().size(), 1);
        QCOMPARE(CrashReportQueue::categoryOf(queued()[0]), QStringLiteral("session"));
    }

    // What could not be delivered is sent at the next start, and removed once delivered.
    void theQueueIsSentAtTheNextStart() {
        const QString address = dsn();
        server_->stop();
        startReporter(address);
        QSignalSpy failed(reporter_.get(), &CrashReporter::eventNotDelivered);
        reporter_->captureException(
            std::make_exception_ptr(FormatError(QStringLiteral("offline"))));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(queued().size(), 1);
        reporter_.reset();

        QVERIFY(server_->listen(QUrl(address).port()));
        startReporter(address);
        QSignalSpy sent(reporter_.get(), &CrashReporter::queueSent);
        QTRY_COMPARE(sent.count(), 1);
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(text(exceptionOf(bodyOf(server_->requests().constFirst()))["value"]),
                 QStringLiteral("offline"));
        QVERIFY(queued().isEmpty());
    }

    // A delivery opens the way for what waits: the queue follows it.
    void theQueueIsSentAfterTheNextDelivery() {
        server_->setAnswer(kPath, HttpAnswer::error(502));
        startReporter(dsn());
        QSignalSpy sent(reporter_.get(), &CrashReporter::queueSent);
        QSignalSpy failed(reporter_.get(), &CrashReporter::eventNotDelivered);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("first"))));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(queued().size(), 1);

        server_->setAnswer(kPath, HttpAnswer::json("{}"));
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("second"))));
        QTRY_COMPARE(sent.count(), 1);
        QVERIFY(queued().isEmpty());
        QStringList values;
        for (const auto& request : server_->requests())
            values << text(exceptionOf(bodyOf(request))["value"]);
        QCOMPARE(values, QStringList({"first", "second", "first"}));
    }

    // A 429 holds the next reports back for the time given, in the queue; nothing is posted
    // meanwhile, not even the queue after a later start.
    void aRateLimitHoldsTheNextReportBack_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("Retry-After") << QByteArray("Retry-After") << QByteArray("60");
        QTest::newRow("X-Sentry-Rate-Limits, errors")
            << QByteArray("X-Sentry-Rate-Limits") << QByteArray("60:error:key");
        QTest::newRow("X-Sentry-Rate-Limits, all")
            << QByteArray("X-Sentry-Rate-Limits") << QByteArray("60::organization");
    }

    void aRateLimitHoldsTheNextReportBack() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        HttpAnswer limited = HttpAnswer::error(429);
        limited.headers.append({header, value});
        server_->setAnswer(kPath, limited);
        startReporter(dsn());
        QSignalSpy failed(reporter_.get(), &CrashReporter::eventNotDelivered);
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("first"))));
        QTRY_COMPARE(failed.count(), 1);
        server_->setAnswer(kPath, HttpAnswer::json("{}"));
        reporter_->captureException(std::make_exception_ptr(Error(QStringLiteral("second"))));
        QTest::qWait(300); // negative check: the limit holds it back
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(queued().size(), 2);
    }
};

QTEST_MAIN(TestCrashReporter)
#include "test_crash_reporter.moc"
