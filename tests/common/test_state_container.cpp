/*
 * Runs a state container, mostly through a small machine, to pin down how it delivers events and
 * publishes states. Added events wait for the event loop, then reach the handler in the order
 * added, while a publication reaches the subscribers before the call returns. The machine's
 * handler writes steps to a trace, and its subscriber collects the states that get through, so a
 * test can compare both lists with what it expects. Later cases cover closing, failing handlers
 * and a container destroyed with an event still queued.
 */
#include "common/await_signal.h"
#include "common/errors.h"
#include "common/state_container.h"
#include "support/test_env.h"

#include <QTest>
#include <variant>

using namespace std::chrono_literals;

namespace {

// Events of a small test machine: each names itself in the trace; `Slow` waits in the middle,
// `Publish` publishes its value, `Fail` raises after publishing.
struct Quick {
    QString name;
};
struct Slow {
    QString name;
    int waitMs;
};
struct Publish {
    int value;
};
struct Fail {
    int publishFirst;
};
using Event = std::variant<Quick, Slow, Publish, Fail>;
using Container = StateContainer<int, Event>;

// Owns a container and a trace of what its handlers did; the handler is a member coroutine
// dispatching by variant, as a real owner would write it.
class Machine {
public:
    explicit Machine(int initial = 0)
        : container(initial) {
        // Both lambdas hold this, so a Machine has to stay at the address where it was built. The
        // event is moved on into handle, because the lambda's own parameter is gone once handle
        // first suspends and the lambda returns.
        container.setHandler([this](Event e) { return handle(std::move(e)); });
        // Subscribing does not replay the current state: published stays empty until something is
        // published, which the "nothing" row below relies on.
        container.subscribe([this](const int& s) { published.append(s); });
    }

    Container container;
    QStringList trace;
    QList<int> published;

private:
    // The event is taken by value and so lives in the coroutine's frame. Pointers from get_if,
    // such as s, therefore stay valid after a co_await; with a reference parameter, s->name could
    // dangle once the wait is over.
    QCoro::Task<void> handle(Event event) {
        if (auto* q = std::get_if<Quick>(&event)) {
            trace << q->name;
        } else if (auto* s = std::get_if<Slow>(&event)) {
            trace << s->name + QStringLiteral(" start");
            const std::chrono::milliseconds wait{s->waitMs};
            co_await delayFor(wait);
            trace << s->name + QStringLiteral(" end");
        } else if (auto* p = std::get_if<Publish>(&event)) {
            container.publish(p->value);
        } else if (auto* f = std::get_if<Fail>(&event)) {
            container.publish(f->publishFirst);
            // The wait makes the throw happen after the handler has suspended, so the error comes
            // out of a running task and not out of the call that started it.
            co_await delayFor(1ms);
            throw Error(std::string("handler broke"));
        }
    }
};

} // namespace

class TestStateContainer : public QObject {
    Q_OBJECT
private slots:
    void eventsArriveInOrderAfterTheSendersStep() {
        Machine m;
        m.container.add(Quick{QStringLiteral("a")});
        m.container.add(Quick{QStringLiteral("b")});
        m.trace << QStringLiteral("sender done");
        m.container.add(Quick{QStringLiteral("c")});
        // The event loop has not run since the first add, so nothing but the sender's own line may
        // be here, even though two events were queued before it.
        QVERIFY(m.trace == QStringList{QStringLiteral("sender done")});
        QTRY_COMPARE(m.trace.size(), 4);
        QCOMPARE(m.trace, (QStringList{"sender done", "a", "b", "c"}));
    }

    // The waits of 80 and 10 ms make the end order differ from the start order: "short" was added
    // second but ends first.
    void handlersStartAtOnceAndInterleaveAtTheirWaits() {
        Machine m;
        m.container.add(Slow{QStringLiteral("long"), 80});
        m.container.add(Slow{QStringLiteral("short"), 10});
        m.container.add(Quick{QStringLiteral("quick")});
        QTRY_COMPARE(m.trace.size(), 5);
        // No event waits for an earlier one: all start before the first one ends.
        QCOMPARE(m.trace,
                 (QStringList{"long start", "short start", "quick", "short end", "long end"}));
    }

    void publishedStateIsCurrentAtOnceAndReachesEverySubscriber() {
        Machine m;
        QList<int> second;
        QList<int> seenCurrent;
        // Reading state() inside the callback shows that the new value is stored before
        // subscribers are told; storing it afterwards would record 0 here instead of 5.
        m.container.subscribe([&](const int& s) {
            second.append(s);
            seenCurrent.append(m.container.state());
        });
        m.container.publish(5);
        QCOMPARE(m.container.state(), 5);
        QCOMPARE(m.published, QList<int>{5});
        QCOMPARE(second, QList<int>{5});
        QCOMPARE(seenCurrent, QList<int>{5});
    }

    void equalStatesAreNotPublishedAgain_data() {
        QTest::addColumn<QList<int>>("publications");
        QTest::addColumn<QList<int>>("seen");
        QTest::addColumn<int>("finalState");
        // The initial state is 0.
        QTest::newRow("nothing") << QList<int>{} << QList<int>{} << 0;
        // The first publication goes through although it equals the initial state; the second 0 is
        // dropped as a repeat.
        QTest::newRow("initial state once") << QList<int>{0, 0} << QList<int>{0} << 0;
        // Each value is compared with the one before it, not with the whole history, so the final
        // 1 is heard again after 2.
        QTest::newRow("repeats dropped") << QList<int>{1, 1, 2, 2, 1} << QList<int>{1, 2, 1} << 1;
        QTest::newRow("back to initial") << QList<int>{3, 0, 0} << QList<int>{3, 0} << 0;
    }
    void equalStatesAreNotPublishedAgain() {
        QFETCH(QList<int>, publications);
        QFETCH(QList<int>, seen);
        QFETCH(int, finalState);
        Machine m;
        for (int p : publications)
            m.container.publish(p);
        QCOMPARE(m.published, seen);
        QCOMPARE(m.container.state(), finalState);
    }

    void unsubscribedSubscriberHearsNothing() {
        Machine m;
        QList<int> other;
        const int id = m.container.subscribe([&](const int& s) { other.append(s); });
        m.container.publish(1);
        m.container.unsubscribe(id);
        m.container.publish(2);
        QCOMPARE(other, QList<int>{1});
        // The machine's own subscriber still hears 2: unsubscribing by id leaves the others in
        // place.
        QCOMPARE(m.published, (QList<int>{1, 2}));
    }

    void publicationsFromHandlersFollowDeliveryOrder() {
        Machine m;
        m.container.add(Publish{1});
        m.container.add(Publish{2});
        m.container.add(Publish{2});
        m.container.add(Publish{3});
        // Four events give three publications, as the second 2 equals the current state. Waiting
        // for a size of 4 would time out.
        QTRY_COMPARE(m.published.size(), 3);
        QCOMPARE(m.published, (QList<int>{1, 2, 3}));
    }

    void nothingHappensAfterClose() {
        Machine m;
        m.container.add(Slow{QStringLiteral("running"), 30});
        // Without this wait, close() would find the slow event still in the queue and its handler
        // would not have started.
        QTRY_COMPARE(m.trace.size(), 1); // the slow handler has started and waits
        m.container.add(Publish{7});     // queued, not yet delivered
        m.container.close();
        QVERIFY(m.container.isClosed());
        m.container.add(Quick{QStringLiteral("late")});
        m.container.publish(9);
        // The running handler finishes its own steps; nothing queued or added later runs, and no
        // state is published.
        QTRY_COMPARE(m.trace.size(), 2);
        QTest::qWait(50); // negative check: nothing more runs
        QCOMPARE(m.trace, (QStringList{"running start", "running end"}));
        // Empty because both ways in are shut: the queued event that would publish 7 is dropped,
        // and the direct publish of 9 is ignored.
        QCOMPARE(m.published, QList<int>{});
        QCOMPARE(m.container.state(), 0);
    }

    void failureEndsItsHandlerOnlyAndKeepsEarlierStates() {
        LogRecorder log;
        Machine m;
        m.container.add(Fail{4});
        m.container.add(Slow{QStringLiteral("other"), 20});
        // Waiting for the log line lets the handler publish 4, suspend and throw before the state
        // is checked.
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error).constFirst().contains(QStringLiteral("handler broke")));
        QCOMPARE(m.container.state(), 4);
        QCOMPARE(m.published, QList<int>{4});
        // The other handler and later events go on.
        QTRY_COMPARE(m.trace, (QStringList{"other start", "other end"}));
        m.container.add(Publish{8});
        QTRY_COMPARE(m.published, (QList<int>{4, 8}));
    }

    // Here the error leaves the handler call itself, so there is no task to carry it; the
    // container has to catch it around the call as well.
    void failureRaisedBeforeTheHandlersTaskExistsIsReported() {
        LogRecorder log;
        StateContainer<int, int> c(0);
        // A plain function, not a coroutine: it raises while being called.
        c.setHandler([](int) -> QCoro::Task<void> { throw Error(std::string("no task")); });
        c.add(1);
        QTRY_COMPARE(log.lines(LogLevel::Error).size(), 1);
        QVERIFY(log.lines(LogLevel::Error).constFirst().contains(QStringLiteral("no task")));
    }

    void destroyedContainerDropsUndeliveredEvents() {
        bool handled = false;
        {
            StateContainer<int, int> c(0);
            // The outer lambda is no coroutine, so handled is set the moment it is called. The
            // inner one captures nothing and only supplies a finished task to return.
            c.setHandler([&handled](int) -> QCoro::Task<void> {
                handled = true;
                return []() -> QCoro::Task<void> { co_return; }();
            });
            c.add(1);
        }
        // The loop has to run here: delivery needs it, so without the wait handled would be false
        // even if the event had survived.
        QTest::qWait(20); // negative check: the event dies with the container
        QVERIFY(!handled);
    }
};

QTEST_MAIN(TestStateContainer)
#include "test_state_container.moc"
