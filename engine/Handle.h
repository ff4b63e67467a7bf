// Non-owning references to scene objects and components that know when their target is gone.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

struct Lifetime {
    bool alive = true;
};

namespace internal {
// Moves StructureEpoch() on (see Object.h).
void structureChanged();
}  // namespace internal

// Base of everything a handle can point at. A copy gets an identity of its own.
class Trackable {
public:
    Trackable() : life_(std::make_shared<Lifetime>()) {}
    Trackable(const Trackable&) : life_(std::make_shared<Lifetime>()) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() { life_->alive = false; }

    const std::shared_ptr<Lifetime>& lifetime() const { return life_; }
    bool isAlive() const { return life_->alive; }
    // Destroyed objects read as null at once, even before their memory goes at the end of the frame.
    void markDestroyed() {
        life_->alive = false;
        internal::structureChanged();
    }

private:
    std::shared_ptr<Lifetime> life_;
};

namespace detail {
// While a subtree is cloned, handles copied into the clone are remembered so that those which
// pointed into the original subtree can be pointed at the matching clone afterwards.
struct CloneContext {
    std::unordered_map<const Trackable*, Trackable*> map;
    std::vector<std::function<void()>> fixups;
};
inline thread_local CloneContext* activeClone = nullptr;
}  // namespace detail

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) : ptr_(p), life_(p ? p->lifetime() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& o) : Handle(o.get()) {}

    Handle(const Handle& o) : ptr_(o.ptr_), life_(o.life_) { registerFixup(); }
    Handle& operator=(const Handle& o) {
        ptr_ = o.ptr_;
        life_ = o.life_;
        return *this;
    }
    Handle(Handle&&) noexcept = default;
    Handle& operator=(Handle&&) noexcept = default;

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    void registerFixup() {
        auto* ctx = detail::activeClone;
        if (!ctx || !ptr_) return;
        const Trackable* old = ptr_;
        ctx->fixups.push_back([this, old, ctx] {
            auto it = ctx->map.find(old);
            if (it == ctx->map.end()) return;
            if (auto* fresh = dynamic_cast<T*>(it->second)) *this = Handle(fresh);
        });
    }

    T* ptr_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace engine
