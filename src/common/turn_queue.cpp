#include "common/turn_queue.h"

#include "common/await_signal.h"
#include "common/errors.h"

QCoro::Task<TurnQueue::Turn> TurnQueue::waitFor(quint64 number) {
    QPointer<TurnQueue> self(this);
    while (current_ != number) {
        co_await awaitSignal(this, &TurnQueue::turnEnded);
        // Checked before the loop reads current_ again, which dies with the queue.
        if (!self)
            throw Error(QStringLiteral("The queue went away while a turn waited"));
    }
    co_return Turn(this, number);
}

void TurnQueue::end(quint64 number) {
    // Only the running turn exists (waitFor makes a Turn once its number is current) and it
    // ends once (a moved-from Turn holds no queue).
    Q_ASSERT(number == current_);
    Q_UNUSED(number);
    ++current_;
    emit turnEnded();
}
