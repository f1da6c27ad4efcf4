#pragma once

#include "common/errors.h"
#include "common/listeners.h"
#include "runner/dependency.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The start-up run did not finish within its time limit.
class TimeoutError : public Error {
public:
    using Error::Error;
};

// The pending result of one start-up run, shared by everyone who asked for it. It moves once from
// waiting to ready (with the dependency list) or failed (with the failure), and says so with
// `finished`.
class PendingDependencies : public QObject {
    Q_OBJECT
public:
    enum class State { Waiting, Ready, Failed };

    State state() const { return state_; }
    // The finished list (ready only; null otherwise).
    std::shared_ptr<const DependencyList> list() const { return list_; }
    // The failure (failed only).
    std::exception_ptr failure() const { return failure_; }
    // The failure's text form, "Type: message" (failed only).
    QString failureText() const;

    // Waits for the outcome: the list, or the failure rethrown.
    static QCoro::Task<std::shared_ptr<const DependencyList>>
    result(std::shared_ptr<PendingDependencies> pending);

    void complete(std::shared_ptr<const DependencyList> list);
    void fail(std::exception_ptr failure);

signals:
    void finished();

private:
    State state_ = State::Waiting;
    std::shared_ptr<const DependencyList> list_;
    std::exception_ptr failure_;
};

// Runs the program's start-up steps one after another, within a time limit on the whole sequence,
// and collects their results into the dependency list. Before the steps it installs the failure
// hooks. Progress goes to the log at verbose level 6, one line per step:
//     Initialization | 3/5 (60%) | CustomTrayListener
class InitializationExecutor : public QObject {
    Q_OBJECT
public:
    // A step takes nothing and yields one result, or nothing (`Dependency()`).
    using Step = std::function<QCoro::Task<Dependency>()>;
    using ProgressCallback = std::function<void(int percent, const QString& message)>;
    using Listener = std::function<void()>;

    static constexpr std::chrono::milliseconds kTimeLimit = std::chrono::seconds(300);

    // The program's own steps (runner/initialize_dependencies.h) and the 300-second limit.
    InitializationExecutor();
    // For tests: other steps, a shorter limit.
    explicit InitializationExecutor(std::vector<Step> steps,
                                    std::chrono::milliseconds timeLimit = kTimeLimit);

    // The pending result of the current run. While a run is in progress every call shares it;
    // otherwise a new run starts, its body on a later turn of the event loop.
    std::shared_ptr<PendingDependencies> call();

    // Runs the steps in order and yields their results. `progress` receives, before each step,
    // the percentage reached once that step is done.
    QCoro::Task<DependencyList> initializeDependencies(ProgressCallback progress);

    // The progress callback of a run: ignores its arguments and notifies the listeners.
    void notifyProgress(int percent, const QString& message);

    // Installs the failure hooks: the platform hook (log, pass on to the hook that was there
    // before, mark handled) and the toolkit hook (log, then pass on to the hook that was there
    // before). Should
    // installing fail, logs "error" and completes normally.
    QCoro::Task<void> _catchExceptions();

    // The observable part. Looks odd, keep it: nothing in the program listens or asks
    // `isRunning`; test_executor checks when listeners are told, test_crash_reporter waits on
    // `isRunning`.
    int addListener(Listener listener);
    void removeListener(int id);
    void notifyListeners();

    bool isRunning() const { return current_ != nullptr; }

private:
    static QCoro::Task<void> run(QPointer<InitializationExecutor> self,
                                 std::shared_ptr<PendingDependencies> pending);
    QCoro::Task<DependencyList> runWithinLimit();

    std::vector<Step> steps_;
    std::chrono::milliseconds timeLimit_;
    std::shared_ptr<PendingDependencies> current_;
    Listeners<> listeners_;
};
