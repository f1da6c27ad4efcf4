/*
 * Opens on an explicit call or when the fallback timer fires, whichever comes first, and then
 * wakes the waiting coroutines through a signal.
 */
#include "common/first_page_latch.h"

#include "common/await_signal.h"
#include "common/log.h"

FirstPageLatch::FirstPageLatch(QObject* parent)
    : QObject(parent) {
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, [this] {
        openFor(QStringLiteral("No page on screen yet: starting what waited for it"));
    });
}

void FirstPageLatch::close(std::chrono::milliseconds fallback) {
    open_ = false;
    fallback_.start(fallback);
}

void FirstPageLatch::open() {
    openFor(QStringLiteral("First page on screen"));
}

void FirstPageLatch::openFor(const QString& reason) {
    fallback_.stop();
    if (open_)
        return;
    // Set before the signal, so that a waiter resumed by it finds the latch open and leaves its
    // loop.
    open_ = true;
    Log::info(reason);
    emit openedNow();
}

QCoro::Task<void> FirstPageLatch::opened() {
    while (!open_)
        co_await awaitSignal(this, &FirstPageLatch::openedNow);
}
