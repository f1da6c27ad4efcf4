#pragma once

#include <QQuickWindow>

// The program's one window (created by Main.qml, hidden until the platform start-up step shows
// it). Null until the entry point has loaded the root view, which it does before the start-up
// run begins.
QQuickWindow* mainWindow();
void setMainWindow(QQuickWindow* window);
