#pragma once

#include <QApplication>

// The application object of the program and its guarded region for event handlers: an exception
// that escapes the handling of any event (a timer, a signal delivered by the loop, input) is
// logged at error level with its stack trace (through `reportUncaughtFailure`) and the program
// goes on. Tasks started with `spawn` are guarded the same way.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
