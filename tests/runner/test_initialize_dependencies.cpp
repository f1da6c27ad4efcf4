/*
 * Runs the program's real initialization steps against fake window, tray and preference services
 * and checks the resulting list, the progress lines, the effect of stored settings and the point
 * at which a failure stops the run. Fixture holds the fakes and the executor; a test first sets
 * stored values or failing operations on the fakes, then calls run(), which waits for the outcome.
 * The order matters, because the steps read the preferences during the run. The number of progress
 * lines tells how many steps were finished.
 */
#include "audio/audio_repository_windows.h"
#include "common/custom_tray_listener.h"
#include "home/data_repository.h"
#include "runner/init.h"
#include "runner/initialize_dependencies.h"
#include "runner/structured_logger.h"
#include "support/fake_services.h"
#include "support/test_env.h"

#include <QTest>
#include <memory>

namespace {

// Plain HTTP is accepted for this loopback address; the failure table below shows that the same
// scheme is refused for a remote host.
const QString loopbackStation = QStringLiteral("http://127.0.0.1:8765");

// Members are destroyed in reverse order, so the executor goes first, while the services its steps
// point to still exist. Keep it last.
struct Fixture {
    FakeWindowService window;
    FakeTrayService tray;
    FakePreferenceStore preferences;
    std::unique_ptr<InitializationExecutor> executor;

    // Returns as soon as the run is ready or failed, or after 20 s at the latest. The result of
    // the wait is dropped, so a run that hangs comes back as Waiting and callers have to check the
    // state.
    std::shared_ptr<PendingDependencies> run(const QString& baseUrl = loopbackStation) {
        executor = std::make_unique<InitializationExecutor>(
            initializationSteps(DesktopServices{&window, &tray, &preferences}, baseUrl));
        std::shared_ptr<PendingDependencies> pending = executor->call();
        (void)QTest::qWaitFor(
            [&pending] { return pending->state() != PendingDependencies::State::Waiting; }, 20000);
        return pending;
    }
};

} // namespace

class TestInitializeDependencies : public QObject {
    Q_OBJECT
private slots:
    void init() { useTestStandardPaths(); }

    void buildsTheFiveEntriesWithTheirProgressLines() {
        LogRecorder log;
        Fixture f;
        const auto pending = f.run();
        QCOMPARE(pending->state(), PendingDependencies::State::Ready);

        QStringList progress;
        // Other code may log at this level too, so only lines with the progress prefix are taken.
        for (const QString& line : log.lines(LogLevel::Verbose6)) {
            if (line.startsWith(QStringLiteral("Initialization | ")))
                progress.append(line);
        }
        QCOMPARE(progress,
                 (QStringList{
                     QStringLiteral("Initialization | 1/5 (20%) | StructuredLogger"),
                     QStringLiteral("Initialization | 2/5 (40%) | Null"),
                     QStringLiteral("Initialization | 3/5 (60%) | CustomTrayListener"),
                     QStringLiteral("Initialization | 4/5 (80%) | DataRepository"),
                     QStringLiteral("Initialization | 5/5 (100%) | AudioRepositoryWindows"),
                 }));

        // A reference into the list that the pending run holds, so pending has to stay in scope as
        // long as it is used.
        const DependencyList& list = *pending->list();
        QCOMPARE(list.size(), std::size_t(5));
        QVERIFY(list.entries()[1].isNone());
        QVERIFY(list.maybeOf<StructuredLogger>() != nullptr);
        QVERIFY(list.maybeOf<DataRepository>() != nullptr);
        QVERIFY(list.maybeOf<AudioRepositoryWindows>() != nullptr);
        QVERIFY(list.maybeOf<AudioRepositoryImpl>() == nullptr); // only by its exact type
        int listeners = 0;
        // Counts over all entries because a lookup by type stops at the first match and would not
        // notice a second listener.
        for (const Dependency& entry : list.entries())
            listeners += entry.as<CustomTrayListener>() != nullptr ? 1 : 0;
        QCOMPARE(listeners, 1);

        // The platform start-up ran against the services, the listener installed its menu.
        QVERIFY(f.window.calls.contains(QStringLiteral("maximize")));
        // The comparison fixes the order as well: the tray flag is read for the listener in step
        // 3, the volume and the mute flag later for the audio repository in step 5.
        QCOMPARE(f.preferences.calls,
                 (QStringList{QStringLiteral("getBool(hide_in_tray)"),
                              QStringLiteral("getInt(volume)"), QStringLiteral("getBool(muted)")}));
        QCOMPARE(f.tray.installedMenu.size(), 6);
    }

    void theStoredFlagReachesTheListener_data() {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<QString>("label");
        // The label offers the opposite of the current state: with the flag missing or false it
        // offers hiding in the tray, with the flag true it offers to stop that.
        QTest::newRow("first start") << std::optional<bool>() << QStringLiteral("Згортати в трей");
        QTest::newRow("stored false")
            << std::optional<bool>(false) << QStringLiteral("Згортати в трей");
        QTest::newRow("stored true")
            << std::optional<bool>(true) << QStringLiteral("Не згортати в трей");
    }
    void theStoredFlagReachesTheListener() {
        QFETCH(std::optional<bool>, stored);
        QFETCH(QString, label);
        Fixture f;
        // A missing value is left out of the store instead of being written as false, which keeps
        // the first start apart from a stored false.
        if (stored)
            f.preferences.values.insert(QStringLiteral("hide_in_tray"), *stored);
        const auto pending = f.run();
        QCOMPARE(pending->state(), PendingDependencies::State::Ready);
        CustomTrayListener* listener = nullptr;
        for (const Dependency& entry : pending->list()->entries()) {
            if (auto* l = entry.as<CustomTrayListener>())
                listener = l;
        }
        QVERIFY(listener != nullptr);
        QCOMPARE(listener->label(CustomTrayListener::HideInTray), label);
        // The menu handed to the tray has to agree with the listener's own label, so the flag must
        // be known before the menu is installed.
        QCOMPARE(f.tray.installedMenu[CustomTrayListener::HideInTray].label, label);
        // The window holds back closing only when hiding in the tray is on; a missing flag counts
        // as off.
        QCOMPARE(f.window.preventClose, stored.value_or(false));
    }

    // The listener's volume is read once, at start, into the audio repository; what can't be a
    // level counts as 100 %, what isn't stored as not muted.
    void theStoredVolumeReachesTheAudioRepository_data() {
        QTest::addColumn<std::optional<int>>("level");
        QTest::addColumn<std::optional<bool>>("muted");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("isMuted");
        QTest::newRow("first start")
            << std::optional<int>() << std::optional<bool>() << 100 << false;
        QTest::newRow("stored 35, muted")
            << std::optional<int>(35) << std::optional<bool>(true) << 35 << true;
        // Zero is a valid level and must not be mistaken for a missing one, which would give 100.
        QTest::newRow("stored 0") << std::optional<int>(0) << std::optional<bool>(false) << 0
                                  << false;
        QTest::newRow("above 100")
            << std::optional<int>(250) << std::optional<bool>() << 100 << false;
        // Values out of range are replaced, not clamped: -5 becomes 100 and not 0. The mute flag
        // is read on its own and stays true beside the bad level.
        QTest::newRow("negative") << std::optional<int>(-5) << std::optional<bool>(true) << 100
                                  << true;
    }
    void theStoredVolumeReachesTheAudioRepository() {
        QFETCH(std::optional<int>, level);
        QFETCH(std::optional<bool>, muted);
        QFETCH(int, percent);
        QFETCH(bool, isMuted);
        Fixture f;
        // The fake store keeps integers and booleans in separate maps, so the level goes into
        // numbers and the flag into values.
        if (level)
            f.preferences.numbers.insert(QStringLiteral("volume"), *level);
        if (muted)
            f.preferences.values.insert(QStringLiteral("muted"), *muted);
        const auto pending = f.run();
        QCOMPARE(pending->state(), PendingDependencies::State::Ready);
        const ListenerVolume volume =
            pending->list()->of<AudioRepositoryWindows>().listenerVolume();
        QCOMPARE(volume.percent, percent);
        QCOMPARE(volume.muted, isMuted);
    }

    void aFailingStepFailsTheRun_data() {
        QTest::addColumn<QString>("failingWindowOp");
        QTest::addColumn<QString>("failingTrayOp");
        QTest::addColumn<QString>("failingPreferenceOp");
        QTest::addColumn<QString>("baseUrl");
        // Counts the steps finished before the failing one, as a step is logged only after it has
        // returned: 1 means that step 2 failed, 4 that step 5 did.
        QTest::addColumn<int>("stepsLogged");
        QTest::newRow("window service") << "ensureInitialized"
                                        << ""
                                        << "" << loopbackStation << 1;
        QTest::newRow("tray service") << ""
                                      << "setIcon"
                                      << "" << loopbackStation << 1;
        // Both flags are read with getBool, but the first such read is the tray flag in step 3, so
        // the run stops with two lines logged.
        QTest::newRow("preference store") << ""
                                          << ""
                                          << "getBool" << loopbackStation << 2;
        // The first getInt is the volume in step 5, so four steps are already logged by then.
        QTest::newRow("preference store, the volume") << ""
                                                      << ""
                                                      << "getInt" << loopbackStation << 4;
        // The address is turned down in step 4, where the data repository is built, so three lines
        // are logged.
        QTest::newRow("plain HTTP to a remote station")
            << ""
            << ""
            << "" << QStringLiteral("http://radio.example.org") << 3;
    }
    void aFailingStepFailsTheRun() {
        QFETCH(QString, failingWindowOp);
        QFETCH(QString, failingTrayOp);
        QFETCH(QString, failingPreferenceOp);
        QFETCH(QString, baseUrl);
        QFETCH(int, stepsLogged);
        LogRecorder log;
        Fixture f;
        f.window.failing.insert(failingWindowOp);
        f.tray.failing.insert(failingTrayOp);
        f.preferences.failing.insert(failingPreferenceOp);
        const auto pending = f.run(baseUrl);
        QCOMPARE(pending->state(), PendingDependencies::State::Failed);
        // Entries built before the failure are not handed out; a failed run has no list, not a
        // partial one.
        QVERIFY(pending->list() == nullptr);

        int logged = 0;
        for (const QString& line : log.lines(LogLevel::Verbose6))
            logged += line.startsWith(QStringLiteral("Initialization | ")) ? 1 : 0;
        QCOMPARE(logged, stepsLogged); // the later steps never ran
        QVERIFY(!log.lines(LogLevel::Error).isEmpty());
    }
};

QTEST_MAIN(TestInitializeDependencies)
#include "test_initialize_dependencies.moc"
