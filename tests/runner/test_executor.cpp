/*
 * Runs InitializationExecutor over made-up steps that note their start in a Trace, and checks
 * order, progress, logging, failures, the time limit and the failure hooks. A Step is a callable
 * that starts a fresh coroutine; the executor awaits one after another and collects the results in
 * a DependencyList. Tests enter through initializeDependencies(), which yields the list directly,
 * through call(), which starts a run later and reports through a shared PendingDependencies, or
 * through _catchExceptions(), which puts the hooks in place. The hooks are state of the whole
 * process, so init() clears them before each test.
 */
#include "common/await_signal.h"
#include "common/failure_hooks.h"
#include "common/spawn.h"
#include "runner/init.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace executor_test {

struct Alpha {};
struct Beta {};
struct Repository {
    virtual ~Repository() = default;
};
struct RepositoryWindows : Repository {};

// What happened, in order: "p20" for a progress report, "s3" for the third step starting.
struct Trace {
    QStringList events;
    // Indexed by the step number, which starts at 1, so slot 0 stays unused and a number must not
    // go above 7.
    int runs[8] = {};
};

using Step = InitializationExecutor::Step;

Step step(Trace* trace, int n, std::function<Dependency()> make,
          std::chrono::milliseconds wait = 0ms) {
    // The coroutine itself captures nothing: what it needs comes in as parameters.
    auto body = [](Trace* trace, int n, std::function<Dependency()> make,
                   std::chrono::milliseconds wait) -> QCoro::Task<Dependency> {
        // Noted before the first suspension, so the trace shows when a step began and not when it
        // finished.
        trace->events << QStringLiteral("s%1").arg(n);
        ++trace->runs[n];
        if (wait > 0ms)
            co_await delayFor(wait);
        co_return make();
    };
    // Every call makes a new coroutine from copies of the arguments, so one Step can serve several
    // runs. Only the pointer to the trace is copied; the Trace itself has to outlive the run.
    return [=] { return body(trace, n, make, wait); };
}

// The co_await makes this a coroutine even when wait is 0, so the exception is kept in the task
// and comes out where the task is awaited, not from the call that starts it.
QCoro::Task<Dependency> brokenStep(Trace* trace, int n, std::chrono::milliseconds wait) {
    trace->events << QStringLiteral("s%1").arg(n);
    ++trace->runs[n];
    if (wait > 0ms)
        co_await delayFor(wait);
    throw Error(QStringLiteral("step %1 broke").arg(n));
}
Step failingStep(Trace* trace, int n, std::chrono::milliseconds wait = 0ms) {
    return [=] { return executor_test::brokenStep(trace, n, wait); };
}

// The five steps as the program has them: an object, nothing, an object handed out under its
// interface, two more objects.
std::vector<Step> fiveSteps(Trace* trace, std::chrono::milliseconds wait = 0ms) {
    return {
        step(
            trace, 1, [] { return Dependency(std::make_unique<Alpha>()); }, wait),
        step(
            trace, 2, [] { return Dependency(); }, wait),
        step(
            trace, 3, [] { return Dependency(std::unique_ptr<Repository>(new RepositoryWindows)); },
            wait),
        step(
            trace, 4, [] { return Dependency(std::make_shared<Beta>()); }, wait),
        step(
            trace, 5, [] { return Dependency(std::make_unique<Alpha>()); }, wait),
    };
}

// Spins a nested event loop until the run ends, which lets the delays and the deferred start go
// ahead. A failed run would rethrow its exception here.
std::shared_ptr<const DependencyList> waitForList(std::shared_ptr<PendingDependencies> pending) {
    return QCoro::waitFor(PendingDependencies::result(pending));
}

} // namespace executor_test

using namespace executor_test;

class TestExecutor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. A run puts its own hooks on top of the earlier
    // ones, so without the reset they would pile up, and hooks that refer to a finished test's
    // locals would still be called.
    void init() {
        FailureHooks::setPlatformHook({});
        FailureHooks::setToolkitHook({});
    }

    void stepsRunInOrderWithProgressBeforeEachAndLogLines() {
        Trace trace;
        LogRecorder log;
        // The 5 ms wait makes each step suspend, so the order below also holds when control goes
        // back to the event loop in mid-step.
        InitializationExecutor executor(fiveSteps(&trace, 5ms));
        const DependencyList list =
            QCoro::waitFor(executor.initializeDependencies([&](int percent, const QString&) {
                trace.events << QStringLiteral("p%1").arg(percent);
            }));

        // A percentage is reported before its step starts: 20 comes ahead of step 1, and 100 means
        // that the last step is about to run, not that all is done.
        QCOMPARE(trace.events,
                 QStringList({"p20", "s1", "p40", "s2", "p60", "s3", "p80", "s4", "p100", "s5"}));
        // These lines name the result, so each is written after its step. The name is that of the
        // actual object: step 3 hands out a Repository, yet RepositoryWindows is logged.
        QCOMPARE(log.lines(LogLevel::Verbose6),
                 QStringList(
                     {"Initialization | 1/5 (20%) | Alpha", "Initialization | 2/5 (40%) | Null",
                      "Initialization | 3/5 (60%) | RepositoryWindows",
                      "Initialization | 4/5 (80%) | Beta", "Initialization | 5/5 (100%) | Alpha"}));
        QCOMPARE(list.size(), std::size_t(5));
        QVERIFY(list.entries()[1].isNone());
        QVERIFY(list.maybeOf<RepositoryWindows>());
        QVERIFY(!list.maybeOf<Repository>());
        QCOMPARE(list.maybeOf<Alpha>(), list.entries()[0].as<Alpha>()); // first match wins
    }

    void progressPercentages_data() {
        QTest::addColumn<int>("steps");
        QTest::addColumn<QList<int>>("percents");
        QTest::newRow("one") << 1 << QList<int>{100};
        // The share is cut off, not rounded: 2 of 3 is 66.67 and gives 66. With seven steps, 6 of
        // 7 is 85.71 and gives 85.
        QTest::newRow("three truncate") << 3 << QList<int>{33, 66, 100};
        QTest::newRow("seven") << 7 << QList<int>{14, 28, 42, 57, 71, 85, 100};
        // With no steps there is no report at all, not even a closing 100, and the list is empty.
        QTest::newRow("none") << 0 << QList<int>{};
    }

    void progressPercentages() {
        QFETCH(int, steps);
        QFETCH(QList<int>, percents);
        Trace trace;
        std::vector<Step> list;
        // All steps use number 1, as only the percentages and the list size matter here; this also
        // keeps the index within Trace::runs.
        for (int n = 1; n <= steps; ++n)
            list.push_back(step(&trace, 1, [] { return Dependency(); }));
        InitializationExecutor executor(list);
        QList<int> seen;
        const DependencyList result = QCoro::waitFor(
            executor.initializeDependencies([&](int percent, const QString&) { seen << percent; }));
        QCOMPARE(seen, percents);
        QCOMPARE(result.size(), std::size_t(steps));
    }

    void callStartsTheRunOnALaterTurnAndCompletes() {
        Trace trace;
        LogRecorder log;
        InitializationExecutor executor(fiveSteps(&trace));
        int notified = 0;
        executor.addListener([&] { ++notified; });

        auto pending = executor.call();
        // The run counts as going from the moment of call(), although no step has started and no
        // listener has been told yet.
        QVERIFY(executor.isRunning());
        QCOMPARE(trace.runs[1], 0); // nothing runs before the caller has returned
        QCOMPARE(notified, 0);
        QCOMPARE(pending->state(), PendingDependencies::State::Waiting);

        const auto list = waitForList(pending);
        QCOMPARE(pending->state(), PendingDependencies::State::Ready);
        QVERIFY(list);
        QCOMPARE(list->size(), std::size_t(5));
        QVERIFY(!executor.isRunning());
        // Start, one per step (the progress callback), end.
        QCOMPARE(notified, 7);
        QCOMPARE(log.lines(LogLevel::Verbose6).size(), 5);
        QVERIFY(log.lines(LogLevel::Error).isEmpty());
    }

    void twoCallsShareOneRunAndALaterCallStartsANewOne() {
        Trace trace;
        InitializationExecutor executor(fiveSteps(&trace, 10ms));
        auto first = executor.call();
        // Made before the event loop has turned, so it must join the run that is still waiting to
        // start.
        auto second = executor.call();
        QCOMPARE(first.get(), second.get());
        waitForList(first);
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(trace.runs[n], 1);

        auto third = executor.call();
        // The first result is still held, so its address can't have been reused and a different
        // pointer proves a new object.
        QVERIFY(third.get() != first.get());
        waitForList(third);
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(trace.runs[n], 2);
        // The second run reports to its own object; whoever kept the first result sees no change
        // in it.
        QCOMPARE(first->state(), PendingDependencies::State::Ready);
    }

    void aFailingThirdStepStopsTheRunAndIsLoggedOnce() {
        Trace trace;
        LogRecorder log;
        auto steps = fiveSteps(&trace, 5ms);
        // The vector counts from 0, so index 2 is the third step.
        steps[2] = failingStep(&trace, 3, 5ms);
        InitializationExecutor executor(steps);
        int notified = 0;
        executor.addListener([&] { ++notified; });

        auto pending = executor.call();
        QTRY_COMPARE(pending->state(), PendingDependencies::State::Failed);
        QVERIFY(!executor.isRunning());
        QVERIFY(!pending->list());
        QCOMPARE(trace.runs[4], 0);
        QCOMPARE(trace.runs[5], 0);
        QCOMPARE(pending->failureText(), QStringLiteral("Error: step 3 broke"));
        // The third step yields no object to name, so its progress report is made but its log line
        // is missing.
        QCOMPARE(log.lines(LogLevel::Verbose6), QStringList({"Initialization | 1/5 (20%) | Alpha",
                                                             "Initialization | 2/5 (40%) | Null"}));
        QTest::qWait(20); // negative check: nothing else arrives later
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: step 3 broke"}));
        const LogMessage& error = log.messages().last();
        // The stack is the one of the raise (an optimised build inlines the frames' names away,
        // so only its presence is checked here).
        QVERIFY(error.stackTrace && error.stackTrace->contains(QStringLiteral("#1 ")));
        QCOMPARE(notified, 4); // start and three progress reports; none for the failure

        // Whoever awaits the result gets the failure itself.
        const auto outcome = startTask(PendingDependencies::result(pending));
        QTRY_VERIFY(outcome->done);
        // The awaited exception gives its bare text here, while the text kept by the pending run
        // has the type name in front.
        QCOMPARE(outcome->failureText(), QStringLiteral("step 3 broke"));
        QVERIFY(!outcome->value);
    }

    void theTimeLimitFailsTheRunWithoutCancellingTheStep() {
        Trace trace;
        LogRecorder log;
        auto steps = fiveSteps(&trace);
        steps[1] = failingStep(&trace, 2, 300ms); // still at work when the limit passes
        // Step 1 doesn't wait, so the 50 ms limit passes while step 2 is in its 300 ms delay.
        InitializationExecutor executor(steps, 50ms);

        auto pending = executor.call();
        QTRY_COMPARE(pending->state(), PendingDependencies::State::Failed);
        QCOMPARE(trace.runs[3], 0);
        QVERIFY(pending->failureText().startsWith(QStringLiteral("TimeoutError: ")));
        QVERIFY(!executor.isRunning());
        QCOMPARE(log.lines(LogLevel::Error), QStringList({pending->failureText()}));

        // The step goes on; its late failure is logged, not lost.
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 2);
        QVERIFY(log.lines(LogLevel::Error)[1].contains(QStringLiteral("step 2 broke")));
        // The late failure must not replace the outcome that was already settled by the time
        // limit.
        QCOMPARE(pending->state(), PendingDependencies::State::Failed);
    }

    void aRunWithinTheLimitIsNotTimedOut() {
        Trace trace;
        // Five waits of 20 ms take about 100 ms, far under the limit of 2 s.
        InitializationExecutor executor(fiveSteps(&trace, 20ms), 2s);
        auto pending = executor.call();
        QCOMPARE(waitForList(pending)->size(), std::size_t(5));
    }

    void hooksLogAndChainBothHooks() {
        QList<ToolkitFailureReport> toolkitSeen;
        int platformSeen = 0;
        // Both hooks are set before _catchExceptions(), so that the new hooks find them and have
        // something to pass on to.
        FailureHooks::setToolkitHook([&](const ToolkitFailureReport& r) { toolkitSeen << r; });
        FailureHooks::setPlatformHook([&](std::exception_ptr, const QString&) {
            ++platformSeen;
            // False means not handled; the failure is then still logged. A hook that returns true
            // takes the logging over.
            return false;
        });
        InitializationExecutor executor(std::vector<Step>{});
        QCoro::waitFor(executor._catchExceptions());

        LogRecorder log;
        FailureHooks::runToolkitHook({QStringLiteral("view broke"), QStringLiteral("#0 here\n")});
        FailureHooks::runToolkitHook({QStringLiteral("no stack"), QString()});
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"view broke", "no stack"}));
        QCOMPARE(log.messages()[0].stackTrace, std::optional<QString>(QStringLiteral("#0 here\n")));
        // The second report came without a stack, so a non-empty one here must have been filled in
        // on the way to the log.
        QVERIFY(log.messages()[1].stackTrace && !log.messages()[1].stackTrace->isEmpty());
        QCOMPARE(toolkitSeen.size(), 2);
        // The earlier hook gets the report's own text and stack, so putting another hook on top
        // loses nothing for it.
        QCOMPARE(toolkitSeen[0].exception, QStringLiteral("view broke"));
        QCOMPARE(toolkitSeen[0].stackTrace, QStringLiteral("#0 here\n"));

        log.clear();
        reportUncaughtFailure(std::make_exception_ptr(Error(QStringLiteral("platform broke"))));
        // Logged once, by the run's hook, and passed on to the earlier one (the crash reporter's).
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: platform broke"}));
        QCOMPARE(platformSeen, 1);
    }

    void theRunInstallsTheHooksBeforeTheFirstStep() {
        bool hookSetWhenStepRan = false;
        auto probe = [](bool* seen) -> QCoro::Task<Dependency> {
            *seen = static_cast<bool>(FailureHooks::platformHook());
            co_return Dependency();
        };
        // init() has emptied the platform hook, so the flag can turn true only if the run set one
        // before this step. The lambda refers to locals, which is fine because waitForList()
        // returns after the run has ended.
        InitializationExecutor executor({[&] { return probe(&hookSetWhenStepRan); }});
        waitForList(executor.call());
        QVERIFY(hookSetWhenStepRan);
    }
};

QTEST_MAIN(TestExecutor)
#include "test_executor.moc"
