/*
 * Throws from a timer, an event handler and a spawned task while the event loop runs, and checks
 * that each failure is logged once and the loop goes on. All of it depends on the application
 * object being a GuardedApplication, which main() creates before the tests start. The last test
 * shows that a platform hook can take over the logging.
 */
#include "common/await_signal.h"
#include "common/errors.h"
#include "common/failure_hooks.h"
#include "common/spawn.h"
#include "runner/guarded_application.h"
#include "support/test_env.h"

#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace guarded_test {

// The delay moves the throw to a later turn of the loop, when spawn() has returned and no caller
// is left to catch it.
QCoro::Task<void> failLater() {
    co_await delayFor(5ms);
    throw Error(QStringLiteral("task broke"));
}

class Thrower : public QObject {
    Q_OBJECT
public:
    // Throws for QEvent::User alone; other events go to the base class.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler broke");
        return QObject::event(e);
    }
};

} // namespace guarded_test

using namespace guarded_test;

// Runs inside GuardedApplication (see main below), as the program does.
class TestGuardedRegion : public QObject {
    Q_OBJECT
private slots:
    void init() { FailureHooks::setPlatformHook({}); }

    void aThrowFromATimerIsLoggedOnceAndTheLoopGoesOn() {
        LogRecorder log;
        bool later = false;
        QTimer::singleShot(0, [] { throw Error(QStringLiteral("timer broke")); });
        // Due after the throwing timer, so it can fire only if the loop survived the exception.
        QTimer::singleShot(20, [&] { later = true; });
        QTRY_VERIFY(later); // the loop kept running after the failure
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: timer broke"}));
        const auto& stack = log.messages().constFirst().stackTrace;
        QVERIFY(stack);
        QVERIFY2(stack->contains(frameOf(QStringLiteral("aThrowFromATimerIsLoggedOnce"))),
                 qPrintable(*stack));
    }

    void aThrowFromAnEventHandlerIsLoggedOnce() {
        LogRecorder log;
        Thrower thrower;
        // Posted, not sent, so the handler runs from the event loop; the queue takes ownership of
        // the event.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        QCOMPARE(log.lines(LogLevel::Error)[0],
                 QStringLiteral("std::runtime_error: handler broke"));
        QVERIFY(!log.messages().constFirst().stackTrace->isEmpty());
        // Still alive and delivering events.
        QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 2);
    }

    void aThrowFromASpawnedTaskIsLoggedOnce() {
        LogRecorder log;
        spawn(failLater());
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        QTest::qWait(20); // negative check: logged once
        QCOMPARE(log.lines(LogLevel::Error), QStringList({"Error: task broke"}));
    }

    void aHandlingPlatformHookTakesOverTheLogging() {
        LogRecorder log;
        QStringList seen;
        FailureHooks::setPlatformHook([&](std::exception_ptr f, const QString&) {
            // The message is the bare text; the type name seen in the log lines is not part of it.
            seen << describeFailure(f).message;
            return true;
        });
        QTimer::singleShot(0, [] { throw Error(QStringLiteral("hooked")); });
        QTRY_COMPARE(seen, QStringList({"hooked"}));
        QVERIFY(log.lines(LogLevel::Error).isEmpty());
        // The hook refers to the local list, so it has to be removed before this function returns.
        FailureHooks::setPlatformHook({});
    }
};

int main(int argc, char** argv) {
    // QTEST_MAIN would create one of Qt's own application classes, and the exceptions would not be
    // caught.
    GuardedApplication app(argc, argv);
    useTestStandardPaths();
    Log::openCaptureRegion();
    TestGuardedRegion test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guarded_region.moc"
