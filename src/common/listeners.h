#pragma once

#include <functional>
#include <map>
#include <type_traits>
#include <utility>

// Callbacks under the ids `add` hands out, told in the order they were added.
//
// `notify` tells the listeners present when it starts: a listener may add or remove listeners
// (itself too) while it is told; one removed meanwhile is not told any more, one added meanwhile
// first hears the next notification. A listener that notifies again while it is told starts a
// round of its own within this one.
template <typename... Args>
class Listeners {
public:
    using Listener = std::function<void(Args...)>;

    int add(Listener listener) {
        const int id = nextId_++;
        listeners_.emplace(id, std::move(listener));
        return id;
    }
    void remove(int id) { listeners_.erase(id); }
    bool empty() const { return listeners_.empty(); }

    void notify(const std::decay_t<Args>&... args) {
        // A copy: a listener removed while it is told must not be destroyed while it runs.
        const auto present = listeners_;
        for (const auto& [id, listener] : present)
            if (listeners_.contains(id))
                listener(args...);
    }

private:
    std::map<int, Listener> listeners_;
    int nextId_ = 1;
};
