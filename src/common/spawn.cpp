/*
 * Wraps a detached task in a coroutine that catches whatever escapes it.
 */
#include "common/spawn.h"

#include "common/errors.h"
#include "common/failure_hooks.h"
#include "common/log.h"

namespace {

QCoro::Task<void> guarded(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtFailure(std::current_exception());
    }
}

} // namespace

void spawn(QCoro::Task<void> task) {
    guarded(std::move(task));
}

void reportUncaughtFailure(std::exception_ptr failure) {
    // A true result ends the matter here: the failure is then not logged as well.
    if (FailureHooks::runPlatformHook(failure))
        return;
    const FailureDescription d = describeFailure(failure);
    Log::error(d.line(), d.stackTrace);
}
