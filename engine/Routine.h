// Routines: C++20 coroutines owned by a component, resumed once a frame after the updates.
//
//   engine::Routine Boarding::walkIn() {
//       co_await engine::Wait(2.7f);          // game time: stands still while paused
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([&] { return doorsOpen; });
//   }
//
// g++ 12 destroys the temporaries of a co_await expression a second time when a routine is
// destroyed while suspended there (a scene change, a restart). Never put a temporary that owns
// memory (a lambda capturing a shared_ptr, a Handle or a string) inside the co_await expression;
// name the awaiter first:
//       auto ready = engine::WaitUntil([request] { return request->isDone(); });
//       co_await ready;
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <string>

namespace engine {

class Routine {
public:
    struct promise_type {
        enum class WaitKind { None, Frame, GameTime, RealTime, Predicate };
        WaitKind kind = WaitKind::None;
        double until = 0.0;
        std::function<bool()> predicate;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using handle_type = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(handle_type h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    handle_type release() {
        auto h = h_;
        h_ = nullptr;
        return h;
    }

private:
    handle_type h_;
};

namespace detail {
struct WaitAwaiter {
    Routine::promise_type::WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept;
    void await_suspend(Routine::handle_type h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits this many seconds of game time.
detail::WaitAwaiter Wait(double seconds);
// Waits this many seconds of unscaled time (runs on while paused).
detail::WaitAwaiter WaitRealtime(double seconds);
// Resumes on the next frame.
detail::WaitAwaiter NextFrame();
// Resumes on the first frame on which the predicate holds (checked once a frame).
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate);

class Component;
// Engine internals: the routine scheduler.
namespace routines {
void start(Component* owner, Routine routine, std::string name);
void stop(const Component* owner, std::string_view name);
void stopAll(const Component* owner);
void runFrame();
void clear();
int count();
bool isRunning(const Component* owner, std::string_view name);
}  // namespace routines

}  // namespace engine
