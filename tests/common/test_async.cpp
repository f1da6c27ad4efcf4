#include "common/await_signal.h"
#include "common/errors.h"
#include "common/spawn.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

class Emitter : public QObject {
    Q_OBJECT
signals:
    void value(int v, const QString& s);
    void bare();
};

class TestAsync : public QObject {
    Q_OBJECT
private slots:
    void awaitSignalTakesFirstEmissionOnly() {
        Emitter e;
        std::optional<std::tuple<int, QString>> got;
        bool resumed = false;
        spawn([](Emitter* e, auto* got, bool* resumed) -> QCoro::Task<void> {
            *got = co_await awaitSignal(e, &Emitter::value);
            *resumed = true;
        }(&e, &got, &resumed));
        // Two emissions before the loop turns: the second must not reach the finished await.
        emit e.value(1, QStringLiteral("a"));
        emit e.value(2, QStringLiteral("b"));
        QVERIFY(!resumed); // resumes on a later turn of the loop, not inside the emission
        QTRY_VERIFY(resumed);
        QVERIFY(got.has_value());
        QCOMPARE(std::get<0>(*got), 1);
        QCOMPARE(std::get<1>(*got), QStringLiteral("a"));
    }

    void awaitSignalTimesOutWithNoValue() {
        Emitter e;
        bool resumed = false;
        bool hadValue = true;
        spawn([](Emitter* e, bool* resumed, bool* hadValue) -> QCoro::Task<void> {
            auto r = co_await awaitSignal(e, &Emitter::bare, 20ms);
            *hadValue = r.has_value();
            *resumed = true;
        }(&e, &resumed, &hadValue));
        QTRY_VERIFY(resumed);
        QVERIFY(!hadValue);
        emit e.bare(); // after the await has ended: nothing happens
    }

    void awaitSignalEndsWhenSenderIsDestroyed() {
        auto* e = new Emitter;
        bool resumed = false;
        bool hadValue = true;
        spawn([](Emitter* e, bool* resumed, bool* hadValue) -> QCoro::Task<void> {
            auto r = co_await awaitSignal(e, &Emitter::bare);
            *hadValue = r.has_value();
            *resumed = true;
        }(e, &resumed, &hadValue));
        delete e;
        QTRY_VERIFY(resumed);
        QVERIFY(!hadValue);
    }

    void delayForWaitsWithoutBlocking() {
        bool done = false;
        spawn([](bool* done) -> QCoro::Task<void> {
            co_await delayFor(30ms);
            *done = true;
        }(&done));
        QVERIFY(!done);
        QTRY_VERIFY(done);
    }

    // A task's move-only value comes out of runTask whole.
    void runTaskReturnsAMoveOnlyValue() {
        const auto out = runTask([]() -> QCoro::Task<std::unique_ptr<int>> {
            co_await delayFor(1ms);
            co_return std::make_unique<int>(7);
        }());
        QVERIFY(out.succeeded());
        QVERIFY(out.get() != nullptr);
        QCOMPARE(*out.get(), 7);
    }

    void spawnLogsEscapingFailureOnceWithStack() {
        LogRecorder log;
        spawn([]() -> QCoro::Task<void> {
            co_await delayFor(1ms);
            throw FormatError(std::string("broken document"));
        }());
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        const auto& m = log.messages().constLast();
        QVERIFY(m.message.contains(QStringLiteral("FormatError")));
        QVERIFY(m.message.contains(QStringLiteral("broken document")));
        QVERIFY(m.stackTrace.has_value() && !m.stackTrace->isEmpty());
    }

    void transportErrorNamesAddressStatusAndDetail() {
        const TransportError e(QStringLiteral("http://h/x"), 404, QStringLiteral("HTTP 404"));
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("http://h/x: HTTP 404"));
        QCOMPARE(e.httpStatus(), 404);
        QVERIFY(!e.stackTrace().isEmpty());
    }
};

QTEST_MAIN(TestAsync)
#include "test_async.moc"
