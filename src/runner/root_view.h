#pragma once

#include "runner/init.h"

#include <QQmlApplicationEngine>
#include <memory>

class QQmlError;

// Routes what the QML engine says instead of printing it to standard error: a component that
// failed to load or to be created goes to the toolkit failure hook; a view's own warning while
// it runs (isViewWarning) is logged at warning level and goes no further.
void routeViewFailuresToHook(QQmlEngine& engine);

// Whether an engine message is a view's own warning while it runs, not a component that failed
// to load or to be created: an item's complaint (the engine writes "QML Type: ..."; binding loops,
// pictures that can't be opened, anchors), a script error raised in a binding or a handler
// ("TypeError: ...", "ReferenceError: ..."), or a binding's value that doesn't fit its property
// ("Unable to assign ..."). Anything else counts as a failure.
bool isViewWarning(const QQmlError& error);

// The toolkit hook for the time before the start-up run installs its own: it logs a failure at
// error level (unless a hook before it in the chain has logged it). main installs it first, so
// that the crash reporter and the start-up run chain it.
void installFallbackToolkitHook();

// Mounts the root view: loads Main.qml (the program's one window, whose root item is the
// dependencies scope), makes the window reachable through `mainWindow()` and hands the scope the
// start-up run. Throws Error when the view can't be built.
void mountRootView(QQmlApplicationEngine& engine,
                   std::shared_ptr<PendingDependencies> initialization);
