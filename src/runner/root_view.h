#pragma once

#include "runner/init.h"

#include <QQmlApplicationEngine>
#include <memory>

// Routes the QML engine's warnings and errors (building, laying out and painting views) to the
// toolkit failure hook instead of standard error.
void routeViewFailuresToHook(QQmlEngine& engine);

// Mounts the root view: loads Main.qml (the program's one window, whose root item is the
// dependencies scope), makes the window reachable through `mainWindow()` and hands the scope the
// start-up run. Throws Error when the view can't be built.
void mountRootView(QQmlApplicationEngine& engine,
                   std::shared_ptr<PendingDependencies> initialization);
