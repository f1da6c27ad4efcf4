#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <utility>

// Lets coroutines run one at a time, in the order they asked: each takes a number when it is
// called (before its first wait) and then waits until every number taken before it has ended.
//
//     const quint64 number = turns_.take();
//     const TurnQueue::Turn turn = co_await turns_.waitFor(number);
//     ... // runs alone; the next one starts once `turn` goes
//
// The wait fails with `Error` when the queue is destroyed meanwhile.
class TurnQueue : public QObject {
    Q_OBJECT
public:
    // A turn that is running; ends when it goes (also when its coroutine ends by a failure).
    class Turn {
    public:
        Turn(TurnQueue* queue, quint64 number)
            : queue_(queue)
            , number_(number) {}
        Turn(Turn&& other) noexcept
            : queue_(std::exchange(other.queue_, nullptr))
            , number_(other.number_) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (queue_)
                queue_->end(number_);
        }

    private:
        QPointer<TurnQueue> queue_;
        quint64 number_;
    };

    using QObject::QObject;

    // The number of the next turn.
    quint64 take() { return next_++; }
    // Completes once every turn numbered before `number` has ended.
    QCoro::Task<Turn> waitFor(quint64 number);

signals:
    void turnEnded();

private:
    void end(quint64 number);

    quint64 next_ = 0;
    quint64 current_ = 0;
};
