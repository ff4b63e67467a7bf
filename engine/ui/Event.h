// Interface events: listeners bound to a component's method (kept by a clone, pointed at the
// clone's component) and plain runtime listeners (not cloned).
#pragma once

#include <functional>
#include <vector>

#include "engine/Object.h"

namespace engine {

// Bound listeners hold a handle to their component and run first, in the order added; runtime
// listeners are bare functions that run after them.
template <class... Args>
class UiEvent {
public:
    UiEvent() = default;
    // The copied handles still name the source's components; nothing is retargeted here.
    UiEvent(const UiEvent& o) : bound_(o.bound_) {}
    UiEvent& operator=(const UiEvent& o) {
        bound_ = o.bound_;
        runtime_.clear();
        return *this;
    }

    template <class T>
    void AddListener(T* target, void (T::*method)(Args...)) {
        // The cast back to T holds because the handle was made from a T pointer.
        bound_.push_back(
            {Handle<Component>(target), [method](Component& c, Args... a) { (static_cast<T&>(c).*method)(a...); }});
    }
    void AddListener(std::function<void(Args...)> f) { runtime_.push_back(std::move(f)); }
    void RemoveAllListeners() {
        runtime_.clear();
        bound_.clear();
    }
    int listenerCount() const { return static_cast<int>(bound_.size() + runtime_.size()); }

    // Works on copies of both lists, so a listener may add or remove listeners while running; such
    // changes count from the next Invoke.
    void Invoke(Args... a) {
        auto bound = bound_;
        auto runtime = runtime_;
        for (auto& b : bound)
            if (Component* c = b.target.get()) b.call(*c, a...);
        for (auto& f : runtime) f(a...);
    }

private:
    struct Bound {
        Handle<Component> target;
        std::function<void(Component&, Args...)> call;
    };
    std::vector<Bound> bound_;
    std::vector<std::function<void(Args...)>> runtime_;
};

}  // namespace engine
