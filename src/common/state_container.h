#pragma once

#include "common/listeners.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

// The part of the event-driven state container that doesn't depend on the state and event types:
// queued delivery on the event loop and the guarded start of handlers.
class StateContainerCore {
public:
    StateContainerCore();
    StateContainerCore(const StateContainerCore&) = delete;
    StateContainerCore& operator=(const StateContainerCore&) = delete;
    ~StateContainerCore();

protected:
    // Runs `delivery` on a later turn of the event loop, after the current step has ended.
    // Deliveries run in the order they were posted; none runs once this object is gone.
    void postDelivery(std::function<void()> delivery);
    // Starts a handler's task without waiting for it. A failure that escapes it, or that the
    // handler raises before its task exists, ends that handler and goes to the guarded region.
    static void startHandler(const std::function<QCoro::Task<void>()>& start);

private:
    std::unique_ptr<QObject> context_;
};

// An event-driven state container: events in, states out.
//
// - One handler is registered for all events; it dispatches by the event's variant itself.
// - `add` queues an event; events are delivered in the order they were added, each on a later turn
//   of the event loop (after the step of the sender that added it has ended).
// - Every delivered event starts its handler at once, while handlers of earlier events may still
//   be waiting: handlers interleave at their waits; no event waits for another, none is dropped.
// - `publish` makes a state the current one at once and passes it to every subscriber, in
//   subscription order. A state equal to the current one is not published again once any state
//   has been published (the initial state itself can be published once).
// - After `close` nothing more is delivered or published; events added later are ignored.
// - A failure escaping a handler ends that handler and reaches the guarded region (`spawn`);
//   states published before it stay.
//
// Handlers that outlive the object owning the container must check that their owner still exists
// after each wait; the container itself drops undelivered events when it is destroyed.
template <typename State, typename Event>
class StateContainer : private StateContainerCore {
public:
    using Handler = std::function<QCoro::Task<void>(Event)>;
    using Subscriber = std::function<void(const State&)>;

    explicit StateContainer(State initial)
        : state_(std::move(initial)) {}

    const State& state() const { return state_; }
    bool isClosed() const { return closed_; }

    // Registers the one handler for all events. Events delivered before there is one are dropped.
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    void add(Event event) {
        if (closed_)
            return;
        pending_.push_back(std::move(event));
        postDelivery([this] { deliverNext(); });
    }

    void publish(State state) {
        if (closed_)
            return;
        if (published_ && state == state_)
            return;
        state_ = std::move(state);
        published_ = true;
        // A subscriber may subscribe, unsubscribe or publish while being told: tell the ones
        // present now, each with the state it was published with.
        const State current = state_;
        subscribers_.notify(current);
    }

    int subscribe(Subscriber subscriber) { return subscribers_.add(std::move(subscriber)); }
    void unsubscribe(int id) { subscribers_.remove(id); }

    void close() {
        closed_ = true;
        pending_.clear();
    }

private:
    void deliverNext() {
        if (closed_ || pending_.empty())
            return;
        Event event = std::move(pending_.front());
        pending_.pop_front();
        if (!handler_)
            return;
        const Handler handler = handler_;
        startHandler([&handler, &event] { return handler(std::move(event)); });
    }

    State state_;
    bool published_ = false;
    bool closed_ = false;
    Handler handler_;
    std::deque<Event> pending_;
    Listeners<const State&> subscribers_;
};
