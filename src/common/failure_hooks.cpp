/*
 * Holds both hooks in function-local statics built on first use; a run calls a copy of the stored
 * hook, and an empty hook is skipped.
 */
#include "common/failure_hooks.h"

#include "common/errors.h"

namespace {
FailureHooks::PlatformHook& platform() {
    static FailureHooks::PlatformHook hook;
    return hook;
}
FailureHooks::ToolkitHook& toolkit() {
    static FailureHooks::ToolkitHook hook;
    return hook;
}
} // namespace

void FailureHooks::setPlatformHook(PlatformHook hook) {
    platform() = std::move(hook);
}
// Refers to the live slot, not a snapshot: copy it before setting a new hook that chains to it, or
// the chain would lead to the new hook itself.
const FailureHooks::PlatformHook& FailureHooks::platformHook() {
    return platform();
}
void FailureHooks::setToolkitHook(ToolkitHook hook) {
    toolkit() = std::move(hook);
}
const FailureHooks::ToolkitHook& FailureHooks::toolkitHook() {
    return toolkit();
}

bool FailureHooks::runPlatformHook(std::exception_ptr failure) {
    const auto hook = platform(); // a hook may replace itself while it runs
    if (!hook)
        return false;
    return hook(failure, describeFailure(failure).stackTrace);
}

void FailureHooks::runToolkitHook(const ToolkitFailureReport& report) {
    const auto hook = toolkit();
    if (hook)
        hook(report);
}
