#pragma once

// Runs a task to its end on the test's event loop and keeps how it ended: its value (for a
// task with one) or its failure.
//
//     const auto out = runTask(api.fetchAppConfig());      // waits, then
//     QCOMPARE(out.get().urlHi(), ...);                      // value, or rethrows the failure
//
//     auto play = startTask(repository.play());              // runs on while the test goes on
//     QTRY_VERIFY(play->done);

#include "common/spawn.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace task_runner_detail {
template <typename T>
struct Value {
    std::optional<T> value;
};
template <>
struct Value<void> {};
} // namespace task_runner_detail

template <typename T = void>
struct TaskOutcome : task_runner_detail::Value<T> {
    bool done = false;
    std::exception_ptr failure;

    bool succeeded() const { return done && !failure; }

    // The value (nothing for a task without one); rethrows the failure, if any, so that
    // QVERIFY_THROWS_EXCEPTION can judge its type.
    decltype(auto) get() const {
        if (!done)
            throw std::runtime_error("the task did not end in time");
        if (failure)
            std::rethrow_exception(failure);
        if constexpr (!std::is_void_v<T>)
            return (*this->value);
    }

    // The failure's message (`what()`), or an empty text when there was none.
    QString failureText() const {
        if (!failure)
            return {};
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("(not a std::exception)");
        }
    }
};

namespace task_runner_detail {
template <typename T>
QCoro::Task<void> keepOutcome(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->failure = std::current_exception();
    }
    out->done = true;
}
} // namespace task_runner_detail

// Starts the task; the outcome fills in when it ends.
template <typename T>
std::shared_ptr<TaskOutcome<T>> startTask(QCoro::Task<T> task) {
    auto out = std::make_shared<TaskOutcome<T>>();
    spawn(task_runner_detail::keepOutcome(std::move(task), out));
    return out;
}

// Waits (turning the event loop) at most `timeoutMs` for the task; `done` tells whether it ended.
template <typename T>
TaskOutcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 20000) {
    const auto out = startTask(std::move(task));
    (void)QTest::qWaitFor([&out] { return out->done; }, timeoutMs);
    return std::move(*out); // moved, so that a move-only value can be returned
}

// Runs the task to its end and fails the test when it fails or doesn't end within 30 s (generous:
// the real media player on a loaded machine).
#define RUN_TASK(task)                                                                             \
    do {                                                                                           \
        const auto outcome_ = startTask(task);                                                     \
        QTRY_VERIFY_WITH_TIMEOUT(outcome_->done, 30000);                                           \
        QVERIFY2(!outcome_->failure, qPrintable(outcome_->failureText()));                         \
    } while (false)
