/*
 * Runs the start-up steps in sequence and turns their outcome into one shared pending result.
 * call() makes that result and queues run(), which installs the failure hooks, awaits
 * runWithinLimit() and then settles the result with the list or the failure. The steps report to a
 * second, inner PendingDependencies through a separately spawned collector, so the time limit can
 * end the wait without ending the step at work. run() holds the executor only through a QPointer
 * and checks it after each wait before touching the object again.
 */
#include "runner/init.h"

#include "common/await_signal.h"
#include "common/failure_hooks.h"
#include "common/log.h"
#include "common/spawn.h"
#include "common/startup_trace.h"
#include "runner/initialize_dependencies.h"

#include <QCoreApplication>
#include <algorithm>

QString PendingDependencies::failureText() const {
    if (!failure_)
        return {};
    return describeFailure(failure_).line();
}

// Static and given the shared pointer by value, so the coroutine's own frame keeps the pending
// object alive while it waits.
QCoro::Task<std::shared_ptr<const DependencyList>>
PendingDependencies::result(std::shared_ptr<PendingDependencies> pending) {
    // The state is read first because `finished` is emitted only once: waiting for it after the
    // outcome is in would never wake up.
    if (pending->state() == State::Waiting)
        co_await awaitSignal(pending.get(), &PendingDependencies::finished);
    if (pending->state() == State::Failed)
        std::rethrow_exception(pending->failure());
    co_return pending->list();
}

// The first outcome wins; a later complete() or fail() changes nothing and emits nothing.
void PendingDependencies::complete(std::shared_ptr<const DependencyList> list) {
    if (state_ != State::Waiting)
        return;
    list_ = std::move(list);
    // List and state are both set before the signal, since a directly connected slot reads them
    // during the emit.
    state_ = State::Ready;
    emit finished();
}

void PendingDependencies::fail(std::exception_ptr failure) {
    if (state_ != State::Waiting)
        return;
    failure_ = std::move(failure);
    state_ = State::Failed;
    emit finished();
}

namespace {

// Runs the steps to their end and records the outcome, also when nobody waits for it any more.
QCoro::Task<void> collect(QCoro::Task<DependencyList> steps,
                          std::shared_ptr<PendingDependencies> into) {
    // `into` is shared, so it outlives a runWithinLimit() that has already thrown on the time
    // limit, and a late outcome still has a place to go.
    try {
        DependencyList list = co_await std::move(steps);
        into->complete(std::make_shared<const DependencyList>(std::move(list)));
    } catch (...) {
        into->fail(std::current_exception());
    }
}

} // namespace

InitializationExecutor::InitializationExecutor()
    : InitializationExecutor(initializationSteps()) {}

InitializationExecutor::InitializationExecutor(std::vector<Step> steps,
                                               std::chrono::milliseconds timeLimit)
    : steps_(std::move(steps))
    , timeLimit_(timeLimit) {}

std::shared_ptr<PendingDependencies> InitializationExecutor::call() {
    if (current_)
        return current_;
    auto pending = std::make_shared<PendingDependencies>();
    // Set before the body is queued, so a second call() made before the body starts already shares
    // this run.
    current_ = pending;
    // The body starts once the caller has returned.
    QMetaObject::invokeMethod(
        this, [self = QPointer(this), pending] { spawn(run(self, pending)); },
        Qt::QueuedConnection);
    return pending;
}

QCoro::Task<void> InitializationExecutor::run(QPointer<InitializationExecutor> self,
                                              std::shared_ptr<PendingDependencies> pending) {
    // The queued call is dropped when the executor is destroyed first, so `self` is still set
    // here. After a co_await it may be null.
    self->notifyListeners();
    StartupTrace::instance()->begin();
    try {
        // The application object is the toolkit's binding; the program makes it before anything.
        if (QCoreApplication::instance() == nullptr)
            throw Error(QStringLiteral("The application object does not exist"));
        co_await self->_catchExceptions();
        if (!self)
            throw Error(QStringLiteral("The start-up run lost its executor"));
        DependencyList list = co_await self->runWithinLimit();
        if (!self)
            throw Error(QStringLiteral("The start-up run lost its executor"));
        self->notifyListeners();
        // Cleared before complete(), so a slot on `finished` already sees isRunning() as false and
        // can start a new run with call().
        self->current_.reset();
        StartupTrace::instance()->finish(true);
        pending->complete(std::make_shared<const DependencyList>(std::move(list)));
    } catch (...) {
        const auto failure = std::current_exception();
        const FailureDescription d = describeFailure(failure);
        Log::error(d.line(), d.stackTrace);
        // Clears only this run's own result: after the reset above, current_ may be empty or
        // belong to a newer run.
        if (self && self->current_ == pending)
            self->current_.reset();
        StartupTrace::instance()->finish(false);
        pending->fail(failure);
    }
}

QCoro::Task<DependencyList> InitializationExecutor::runWithinLimit() {
    // Copied into the frame because the executor may be gone when the wait ends, and the timeout
    // message still needs the value.
    const auto limit = timeLimit_;
    auto outcome = std::make_shared<PendingDependencies>();
    auto steps =
        initializeDependencies([self = QPointer(this)](int percent, const QString& message) {
            if (self)
                self->notifyProgress(percent, message);
        });
    spawn(collect(std::move(steps), outcome));
    // Steps that never had to wait are already done here and `finished` has been emitted, so
    // waiting for it would just use up the limit.
    if (outcome->state() == PendingDependencies::State::Waiting)
        co_await awaitSignal(outcome.get(), &PendingDependencies::finished, limit);
    // Still waiting at this point means that the limit ran out. The slot below captures a raw
    // pointer because a shared one, stored in the object's own connection, would keep the object
    // alive for good.
    if (outcome->state() == PendingDependencies::State::Waiting) {
        // A step still at work is not cancelled; should it fail later, that is logged.
        QObject::connect(outcome.get(), &PendingDependencies::finished, outcome.get(),
                         [raw = outcome.get()] {
                             if (raw->state() != PendingDependencies::State::Failed)
                                 return;
                             const FailureDescription d = describeFailure(raw->failure());
                             Log::error(QStringLiteral("A start-up step failed after the time "
                                                       "limit: ") +
                                            d.line(),
                                        d.stackTrace);
                         });
        // Fractions survive the conversion: a limit of 50 ms reads "0.05 s", the default one "300
        // s".
        const auto seconds = std::chrono::duration<double>(limit).count();
        throw TimeoutError(
            QStringLiteral("The start-up steps did not finish within %1 s").arg(seconds));
    }
    if (outcome->state() == PendingDependencies::State::Failed)
        std::rethrow_exception(outcome->failure());
    // Copies the list, since the shared one is const. The entries hold shared owners, so the copy
    // refers to the same objects.
    co_return *outcome->list();
}

QCoro::Task<DependencyList>
InitializationExecutor::initializeDependencies(ProgressCallback progress) {
    // Taken now: nothing of the executor is touched once a step has started waiting.
    const std::vector<Step> steps = steps_;
    const int count = static_cast<int>(steps.size());
    std::vector<Dependency> results;
    for (int n = 1; n <= count; ++n) {
        // Multiplying before the integer division matters: 3 steps give 33, 66 and 100, whereas n
        // / count would stay 0 until the last. An empty step list never enters the loop, so there
        // is no division by zero.
        const int percent = std::clamp(n * 100 / count, 0, 100);
        progress(percent, QStringLiteral("Initialization %1/%2").arg(n).arg(count));
        const QDateTime start = QDateTime::currentDateTimeUtc();
        auto task = steps[n - 1]();
        // An exception from a step leaves the loop here: later steps are not started and the
        // results gathered so far are released.
        Dependency result = co_await std::move(task);
        StartupTrace::instance()->step(result.typeName(), start, QDateTime::currentDateTimeUtc());
        Log::v6(QStringLiteral("Initialization | %1/%2 (%3%) | %4")
                    .arg(n)
                    .arg(count)
                    .arg(percent)
                    .arg(result.typeName()));
        // Empty results are stored too, so the result of step n stays at index n - 1.
        results.push_back(std::move(result));
    }
    co_return DependencyList(std::move(results));
}

void InitializationExecutor::notifyProgress(int, const QString&) {
    notifyListeners();
}

QCoro::Task<void> InitializationExecutor::_catchExceptions() {
    try {
        // Logged here, then passed on to the hook that was there before (the crash reporter's),
        // as the toolkit hook below does; handled either way, so that the caller does not log it
        // a second time.
        FailureHooks::PlatformHook previousPlatform = FailureHooks::platformHook();
        FailureHooks::setPlatformHook(
            [previousPlatform](std::exception_ptr failure, const QString& stackTrace) {
                Log::error(describeFailure(failure).line(), stackTrace);
                if (previousPlatform)
                    previousPlatform(failure, stackTrace);
                return true;
            });
        FailureHooks::ToolkitHook previous = FailureHooks::toolkitHook();
        FailureHooks::setToolkitHook([previous](const ToolkitFailureReport& report) {
            // A stack is captured here only when the report brings none.
            const QString stack =
                report.stackTrace.isEmpty() ? StackTrace::capture(1).toString() : report.stackTrace;
            Log::error(report.exception, stack);
            if (previous) {
                // The report is const, so a copy carries the `logged` mark that tells the earlier
                // hooks the error line is already written.
                ToolkitFailureReport passed = report;
                passed.logged = true;
                previous(passed);
            }
        });
    } catch (...) {
        // Looks odd, keep it: log readers know a failed hook installation by this bare word.
        Log::error(QStringLiteral("error"));
    }
    // Nothing in this body is awaited; this statement is what makes the function a coroutine.
    co_return;
}

int InitializationExecutor::addListener(Listener listener) {
    return listeners_.add(std::move(listener));
}

void InitializationExecutor::removeListener(int id) {
    listeners_.remove(id);
}

void InitializationExecutor::notifyListeners() {
    listeners_.notify();
}
