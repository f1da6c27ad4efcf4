/*
 * Runs the platform start-up task against a fake window and a fake tray and checks which calls it
 * makes, in which order, and how it ends. Each test creates its own fakes, passes them through
 * run() and then compares the call lists they recorded. Naming an operation in a fake's failing
 * set makes that operation fail, which shows whether a step is awaited, so that its failure ends
 * start-up, or just started, so that its failure is logged. The two fakes record separately, so
 * the order between window and tray calls shows only in the failure rows.
 */
#include "common/errors.h"
#include "common/spawn.h"
#include "generated/l10n.h"
#include "runner/platform_init.h"
#include "support/fake_services.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QTest>

namespace {

// The fakes are taken by reference, so the caller can read their recorded calls once the task has
// ended. Callers check done before failure, because an absent failure alone does not prove that
// the task ran to its end.
TaskOutcome<> run(WindowService& window, TrayService& tray) {
    return runTask(PlatformInit::platformInitialization(window, tray));
}

} // namespace

class TestPlatformInit : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again before each data row, so no row
    // inherits paths from the one before.
    void init() { useTestStandardPaths(); }

    void showsCentredThenMaximizedWithUkrainianTexts() {
        // Whatever was loaded before, the title and tooltip are Ukrainian.
        AppLocalizations::loadNow(AppLocale::fromName(QStringLiteral("ru")));
        FakeWindowService window;
        FakeTrayService tray;
        const TaskOutcome<> outcome = run(window, tray);
        QVERIFY(outcome.done);
        QVERIFY(!outcome.failure);

        // The show request comes from the ready callback, inside show-when-ready.
        QCOMPARE(window.calls,
                 (QStringList{QStringLiteral("ensureInitialized"), QStringLiteral("showWhenReady"),
                              QStringLiteral("show"), QStringLiteral("maximize")}));
        QCOMPARE(tray.calls, (QStringList{QStringLiteral("setIcon(assets/images/app_icon.ico)"),
                                          QStringLiteral("setToolTip(Радіо Велмора)")}));
        // The locale was "ru" before the run, so "uk" here shows that the start-up task loads the
        // language itself.
        QCOMPARE(AppLocalizations::currentLocaleName(), QStringLiteral("uk"));

        // QVERIFY leaves the test on failure, so the dereference on the next line is reached only
        // when options were passed.
        QVERIFY(window.lastOptions.has_value());
        const WindowOptions& o = *window.lastOptions;
        QCOMPARE(o.title, QStringLiteral("Велмора"));
        QVERIFY(o.center);
        // QCOMPARE needs the same type on both sides, hence the explicit optional around the size.
        QCOMPARE(o.minimumSize, std::optional<QSize>(QSize(360, 480)));
        QCOMPARE(o.size, std::nullopt);
        QCOMPARE(o.maximumSize, std::nullopt);
        QCOMPARE(o.alwaysOnTop, std::nullopt);
        QCOMPARE(o.backgroundColor, std::nullopt);
        QVERIFY(!o.fullScreen);
        QVERIFY(!o.skipTaskbar);
        QCOMPARE(o.titleBarStyle, TitleBarStyle::Normal);
    }

    // The expected lists include the failing call itself, since the fakes record a call even when
    // it fails. What must be absent is everything after it.
    void aFailingStepStopsTheRest_data() {
        QTest::addColumn<QString>("failingWindowOp");
        QTest::addColumn<QString>("failingTrayOp");
        QTest::addColumn<QStringList>("windowCalls");
        QTest::addColumn<QStringList>("trayCalls");
        QTest::newRow("window initialisation")
            << "ensureInitialized"
            << "" << QStringList{QStringLiteral("ensureInitialized")} << QStringList{};
        // The failure comes before the ready callback has run, so "show" is missing from the
        // window's calls.
        QTest::newRow("show when ready")
            << "showWhenReady"
            << ""
            << QStringList{QStringLiteral("ensureInitialized"), QStringLiteral("showWhenReady")}
            << QStringList{};
        // This row fixes the order between the two services: "show" is already recorded and
        // "maximize" is not, so the icon is set between them.
        QTest::newRow("tray icon")
            << ""
            << "setIcon"
            << QStringList{QStringLiteral("ensureInitialized"), QStringLiteral("showWhenReady"),
                           QStringLiteral("show")}
            << QStringList{QStringLiteral("setIcon(assets/images/app_icon.ico)")};
        // Maximizing is the last step, so both tray calls are already recorded when it fails.
        QTest::newRow("maximize") << "maximize"
                                  << ""
                                  << QStringList{QStringLiteral("ensureInitialized"),
                                                 QStringLiteral("showWhenReady"),
                                                 QStringLiteral("show"), QStringLiteral("maximize")}
                                  << QStringList{
                                         QStringLiteral("setIcon(assets/images/app_icon.ico)"),
                                         QStringLiteral("setToolTip(Радіо Велмора)")};
    }
    void aFailingStepStopsTheRest() {
        QFETCH(QString, failingWindowOp);
        QFETCH(QString, failingTrayOp);
        QFETCH(QStringList, windowCalls);
        QFETCH(QStringList, trayCalls);
        FakeWindowService window;
        FakeTrayService tray;
        window.failing.insert(failingWindowOp);
        tray.failing.insert(failingTrayOp);
        const TaskOutcome<> outcome = run(window, tray);
        QVERIFY(outcome.done);
        QVERIFY(outcome.failure);
        // The null check above must come first, as rethrowing a null exception pointer is
        // undefined. The rethrow then checks the type, so a failure other than Error does not
        // pass.
        QVERIFY_THROWS_EXCEPTION(Error, std::rethrow_exception(outcome.failure));
        QCOMPARE(window.calls, windowCalls);
        QCOMPARE(tray.calls, trayCalls);
    }

    void aFailingShowRequestIsLoggedNotFatal() {
        // The show request is started, not awaited: its failure goes to the guarded region.
        LogRecorder log;
        FakeWindowService window;
        FakeTrayService tray;
        window.failing.insert(QStringLiteral("show"));
        const TaskOutcome<> outcome = run(window, tray);
        QVERIFY(outcome.done);
        QVERIFY(!outcome.failure);
        // "maximize" comes after "show" in the normal order, so finding it here proves that
        // start-up went on past the failed request.
        QVERIFY(window.calls.contains(QStringLiteral("maximize")));
        // Exactly one line is expected, which also guarantees that first() below has an element to
        // return.
        QCOMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(
            log.lines(LogLevel::Error).first().contains(QStringLiteral("fake failure of show")));
    }
};

QTEST_MAIN(TestPlatformInit)
#include "test_platform_init.moc"
