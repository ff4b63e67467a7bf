// The routine scheduler: resumes each waiting routine once a frame when its wait is over.
#include "engine/Routine.h"

#include <algorithm>
#include <vector>

#include "engine/Object.h"
#include "engine/Time.h"

namespace engine {

using Kind = Routine::promise_type::WaitKind;

namespace {
// One started routine. The entry owns the coroutine frame behind `h` until sweep() or clear()
// destroys it. `ownerLife` is held as a shared pointer so the alive flag can be read after the
// component is gone; after start(), `owner` is only compared, never dereferenced.
struct Entry {
    Component* owner;
    std::shared_ptr<Lifetime> ownerLife;
    std::string name;
    Routine::handle_type h;
    long startedFrame;
    bool stopped = false;
    bool running = false;
};
// Entries sit behind unique_ptr so their addresses hold when a resumed routine starts another and
// the vector grows.
std::vector<std::unique_ptr<Entry>>& entries() {
    static auto& all = *new std::vector<std::unique_ptr<Entry>>;
    return all;
}

bool ready(const Entry& e) {
    const auto& p = e.h.promise();
    switch (p.kind) {
        case Kind::None:
            return true;
        case Kind::Frame:
            return true;
        case Kind::GameTime:
            // The tolerance absorbs rounding in summed frame times: with `until` 2.7, a clock at
            // 2.6999999995 already counts as reached.
            return Time::time >= p.until - 1e-9;
        case Kind::RealTime:
            return Time::unscaledTime >= p.until - 1e-9;
        case Kind::Predicate:
            return !p.predicate || p.predicate();
    }
    return true;
}

void resume(Entry& e) {
    e.running = true;
    // Clears the finished wait; the next co_await writes a new one through await_suspend().
    e.h.promise().kind = Kind::None;
    e.h.resume();
    e.running = false;
}

void sweep() {
    auto& all = entries();
    std::erase_if(all, [](const std::unique_ptr<Entry>& e) {
        // A routine may get here through its own call chain, and destroying a frame that is
        // executing is undefined, so running entries stay for a later sweep.
        if (e->running) return false;
        const bool dead = e->stopped || !e->ownerLife->alive || e->h.done();
        if (dead) e->h.destroy();
        return dead;
    });
}
}  // namespace

bool detail::WaitAwaiter::await_ready() const noexcept { return false; }
// Leaves the wait in the promise, where ready() reads it each frame. Deadlines are absolute:
// Wait(2.7) at game time 10.0 stores 12.7.
void detail::WaitAwaiter::await_suspend(Routine::handle_type h) const {
    auto& p = h.promise();
    p.kind = kind;
    p.predicate = predicate;
    if (kind == Kind::GameTime) p.until = Time::time + seconds;
    if (kind == Kind::RealTime) p.until = Time::unscaledTime + seconds;
}

detail::WaitAwaiter Wait(double seconds) { return {Kind::GameTime, seconds, {}}; }
detail::WaitAwaiter WaitRealtime(double seconds) { return {Kind::RealTime, seconds, {}}; }
detail::WaitAwaiter NextFrame() { return {Kind::Frame, 0.0, {}}; }
detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) { return {Kind::Predicate, 0.0, std::move(predicate)}; }

namespace routines {

void start(Component* owner, Routine routine, std::string name) {
    auto h = routine.release();
    // An empty Routine has no frame to run and is ignored.
    if (!h) return;
    auto e = std::make_unique<Entry>();
    e->owner = owner;
    e->ownerLife = owner->lifetime();
    e->name = std::move(name);
    e->h = h;
    e->startedFrame = Time::frameCount;
    Entry* raw = e.get();
    entries().push_back(std::move(e));
    resume(*raw);  // runs up to its first wait now
}

void stop(const Component* owner, std::string_view name) {
    // Only marks the entry, so a routine can stop itself; the frame is destroyed in a later sweep.
    for (auto& e : entries())
        if (e->owner == owner && e->name == name) e->stopped = true;
}

void stopAll(const Component* owner) {
    for (auto& e : entries())
        if (e->owner == owner) e->stopped = true;
}

bool isRunning(const Component* owner, std::string_view name) {
    for (auto& e : entries())
        if (e->owner == owner && e->name == name && !e->stopped && !e->h.done()) return true;
    return false;
}

void runFrame() {
    sweep();
    // Routines started during this pass wait for the next frame.
    const size_t n = entries().size();
    for (size_t i = 0; i < n && i < entries().size(); ++i) {
        Entry* e = entries()[i].get();
        if (e->stopped || e->running || !e->ownerLife->alive || e->h.done()) continue;
        // The first stretch already ran inside start(), so a routine begun earlier this frame is
        // not resumed a second time in it.
        if (e->startedFrame == Time::frameCount) continue;
        if (!ready(*e)) continue;
        resume(*e);
    }
    // Frees routines that ended during this pass now, along with their locals, instead of a frame
    // later.
    sweep();
}

void clear() {
    for (auto& e : entries())
        if (!e->running) e->h.destroy();
    entries().clear();
}

int count() { return static_cast<int>(entries().size()); }

}  // namespace routines
}  // namespace engine
