#pragma once

#include <QCoro/QCoroTask>
#include <utility>

// Starts a task that nobody awaits. This is the program's guarded region for such work: any
// failure escaping the task is logged at error level with its stack trace and goes no further;
// it never ends the process. Every task that is not awaited goes through here.
void spawn(QCoro::Task<void> task);

template <typename T>
void spawn(QCoro::Task<T> task) {
    spawn([](QCoro::Task<T> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task)));
}

// Logs a failure caught by a guarded region: at error level, with its stack trace, and hands it
// to whoever is listening for uncaught failures (the crash reporter's platform hook).
void reportUncaughtFailure(std::exception_ptr failure);
