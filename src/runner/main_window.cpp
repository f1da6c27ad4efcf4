/*
 * Holds the window in a QPointer, so mainWindow() returns null once the window is destroyed.
 */
#include "runner/main_window.h"

#include <QPointer>

namespace {
QPointer<QQuickWindow>& window() {
    static QPointer<QQuickWindow> w;
    return w;
}
} // namespace

QQuickWindow* mainWindow() {
    return window();
}
void setMainWindow(QQuickWindow* w) {
    window() = w;
}
