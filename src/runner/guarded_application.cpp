/*
 * Forwards each event to Qt inside a catch-all, so a handler's exception never unwinds through the
 * event loop; a failed event counts as unhandled.
 */
#include "runner/guarded_application.h"

#include "common/spawn.h"

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUncaughtFailure(std::current_exception());
        return false;
    }
}
