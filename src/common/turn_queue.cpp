/*
 * Admits numbered turns one by one by comparing each number with a counter.
 */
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
    if (number != current_)
        return; // not the running turn: a turn ends once
    // Raised before the signal, so woken waiters compare against the new number.
    ++current_;
    emit turnEnded();
}
