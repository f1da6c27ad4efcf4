#pragma once

#include <QString>
#include <exception>
#include <functional>

// The program's two failure hooks.
// - The platform hook receives failures that reach the event loop or escape a task started with
//   `spawn`. It answers whether it handled the failure; unhandled ones are logged by the caller.
// - The toolkit hook receives failures of building, laying out or painting views (the QML
//   engine's warnings and errors).
// Whoever sets a hook decides whether to chain the one it replaces (`toolkitHook()` gives it).
struct ToolkitFailureReport {
    QString exception;  // what went wrong, as the toolkit says it
    QString stackTrace; // empty when the toolkit gives none
};

class FailureHooks {
public:
    using PlatformHook = std::function<bool(std::exception_ptr, const QString& stackTrace)>;
    using ToolkitHook = std::function<void(const ToolkitFailureReport&)>;

    static void setPlatformHook(PlatformHook hook);
    // No caller in the program; tests use it.
    static const PlatformHook& platformHook();
    static void setToolkitHook(ToolkitHook hook);
    static const ToolkitHook& toolkitHook();

    // Runs the platform hook if one is set; false when none is set or it didn't handle it.
    static bool runPlatformHook(std::exception_ptr failure);
    static void runToolkitHook(const ToolkitFailureReport& report);
};
