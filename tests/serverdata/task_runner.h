#pragma once

// Runs a task to its end on the test's event loop and keeps its result or its failure.

#include "common/spawn.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;

    // Rethrows the failure, if any, so that QVERIFY_THROWS_EXCEPTION can judge its type.
    const T& get() const {
        if (!done)
            throw std::runtime_error("the task did not end in time");
        if (failure)
            std::rethrow_exception(failure);
        return *value;
    }
};

template <typename T>
QCoro::Task<void> captureOutcome(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out) {
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}

// Waits (turning the event loop) at most `timeoutMs` for the task; `done` tells whether it ended.
template <typename T>
Outcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 20000) {
    auto out = std::make_shared<Outcome<T>>();
    spawn(captureOutcome(std::move(task), out));
    (void)QTest::qWaitFor([&out] { return out->done; }, timeoutMs);
    return *out;
}
