/*
 * Queues work on the event loop and contains handler failures.
 */
#include "common/state_container.h"

#include "common/spawn.h"

#include <QMetaObject>

StateContainerCore::StateContainerCore()
    : context_(std::make_unique<QObject>()) {}

StateContainerCore::~StateContainerCore() = default;

void StateContainerCore::postDelivery(std::function<void()> delivery) {
    // Qt drops calls still queued when their context object is destroyed.
    QMetaObject::invokeMethod(context_.get(), std::move(delivery), Qt::QueuedConnection);
}

void StateContainerCore::startHandler(const std::function<QCoro::Task<void>()>& start) {
    try {
        spawn(start());
    } catch (...) {
        // Reached when start() itself throws; spawn catches the task's own failures.
        reportUncaughtFailure(std::current_exception());
    }
}
