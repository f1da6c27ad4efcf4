#pragma once

#include <QString>
#include <exception>
#include <functional>

// The program's two failure hooks.
// - The platform hook receives failures that reach the event loop or escape a task started with
//   `spawn`. It answers whether it handled the failure; unhandled ones are logged by the caller.
// - The toolkit hook receives failures of building views: a component that fails to load or to
//   be created. (A view's own warnings while it runs, such as a binding loop or a picture that
//   can't be opened, are logged at warning level and are no failures.)
// Whoever sets a hook decides whether to chain the one it replaces (`platformHook()` and
// `toolkitHook()` give it).
// A hook that logs a toolkit failure passes it on marked `logged`, so that a hook further down
// the chain that logs too (the program's first one) does not log it a second time.
struct ToolkitFailureReport {
    QString exception;  // what went wrong, as the toolkit says it
    QString stackTrace; // empty when the toolkit gives none
    bool logged = false;
};

class FailureHooks {
public:
    using PlatformHook = std::function<bool(std::exception_ptr, const QString& stackTrace)>;
    using ToolkitHook = std::function<void(const ToolkitFailureReport&)>;

    static void setPlatformHook(PlatformHook hook);
    static const PlatformHook& platformHook();
    static void setToolkitHook(ToolkitHook hook);
    static const ToolkitHook& toolkitHook();

    // Runs the platform hook if one is set; false when none is set or it didn't handle it.
    static bool runPlatformHook(std::exception_ptr failure);
    static void runToolkitHook(const ToolkitFailureReport& report);
};
