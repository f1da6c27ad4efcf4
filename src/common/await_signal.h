#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// Awaits one emission of a signal, safely. (Never call qCoro(obj, &Signal) directly: its queued
// connection can fire on a destroyed awaiter when the signal is emitted twice before the loop
// turns.) The first emission is taken through a direct connection that is cut at once; the
// coroutine resumes on a later turn of the loop through a short-lived relay object, which dies
// with the awaiter, so nothing can reach a finished await. Yields the signal's arguments, or no
// value when the sender is destroyed first or the optional time-out passes.
//
//     co_await awaitSignal(reply, &QNetworkReply::finished);
//     auto args = co_await awaitSignal(player, &Player::stateChanged, 500ms);
template <typename Sender, typename... Args>
class SignalAwaiter {
public:
    using Arguments = std::tuple<std::decay_t<Args>...>;
    using Signal = void (Sender::*)(Args...);

    SignalAwaiter(const Sender* sender, Signal signal, std::chrono::milliseconds timeout)
        : sender_(sender)
        , signal_(signal)
        , timeout_(timeout) {}
    SignalAwaiter(const SignalAwaiter&) = delete;
    SignalAwaiter& operator=(const SignalAwaiter&) = delete;
    SignalAwaiter(SignalAwaiter&&) = default;

    bool await_ready() const noexcept { return sender_ == nullptr; }

    void await_suspend(std::coroutine_handle<> handle) {
        handle_ = handle;
        relay_ = std::make_unique<QObject>();
        QObject::connect(
            sender_, signal_, relay_.get(),
            [this](Args... args) {
                if (!done_)
                    result_.emplace(args...);
                finish();
            },
            Qt::DirectConnection);
        QObject::connect(sender_, &QObject::destroyed, relay_.get(), [this] { finish(); });
        if (timeout_.count() >= 0) {
            timer_ = new QTimer(relay_.get());
            timer_->setSingleShot(true);
            QObject::connect(timer_, &QTimer::timeout, relay_.get(), [this] { finish(); });
            timer_->start(timeout_);
        }
    }

    std::optional<Arguments> await_resume() {
        // The relay may be the receiver of the event that resumed us: let the loop delete it.
        if (relay_)
            relay_.release()->deleteLater();
        return std::move(result_);
    }

private:
    void finish() {
        if (done_)
            return;
        done_ = true;
        QObject::disconnect(sender_, nullptr, relay_.get(), nullptr);
        if (timer_)
            timer_->stop();
        QMetaObject::invokeMethod(
            relay_.get(), [handle = handle_] { handle.resume(); }, Qt::QueuedConnection);
    }

    const Sender* sender_;
    Signal signal_;
    std::chrono::milliseconds timeout_;
    std::coroutine_handle<> handle_;
    std::unique_ptr<QObject> relay_;
    QTimer* timer_ = nullptr;
    std::optional<Arguments> result_;
    bool done_ = false;
};

template <typename Sender, typename Base, typename... Args>
requires std::is_base_of_v<Base, Sender>
auto awaitSignal(const Sender* sender, void (Base::*signal)(Args...),
                 std::chrono::milliseconds timeout = std::chrono::milliseconds{-1}) {
    return SignalAwaiter<Base, Args...>(sender, signal, timeout);
}

// Waits on the event loop without blocking it. Looks odd, keep it: the program waits on timers of
// its own; the tests' coroutines and the fake audio repository (tests/support) wait with this.
inline auto delayFor(std::chrono::milliseconds duration) {
    struct DelayAwaiter {
        std::chrono::milliseconds duration;
        std::unique_ptr<QTimer> timer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) {
            timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            QObject::connect(timer.get(), &QTimer::timeout, [handle] { handle.resume(); });
            timer->start(duration);
        }
        void await_resume() { timer.release()->deleteLater(); }
    };
    return DelayAwaiter{duration, nullptr};
}
