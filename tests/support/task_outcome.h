#pragma once

#include "common/spawn.h"

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>

// Runs a task to its end on the event loop and keeps how it ended, for QTRY_* waits.
struct TaskOutcome {
    bool done = false;
    std::exception_ptr failure;
};

inline std::shared_ptr<TaskOutcome> startTask(QCoro::Task<void> task) {
    auto outcome = std::make_shared<TaskOutcome>();
    spawn([](QCoro::Task<void> t, std::shared_ptr<TaskOutcome> o) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            o->failure = std::current_exception();
        }
        o->done = true;
    }(std::move(task), outcome));
    return outcome;
}
