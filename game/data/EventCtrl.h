// The event bus by which code announces a change others show: the coin or diamond balance, the
// bus shown in the showroom and its paint.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Handle.h"

enum class EventCtrlType {
    StartGame = 0,
    GameOver = 1,
    minimapsScale = 2,
    videoAD_over = 3,
    UpdateCoin = 4,
    BusShown = 5,         // the bus holder shows another bus model (GameTempDate.carIndex)
    BusPaintChanged = 6,  // the shown bus took another colour or skin
};

class EventCtrl {
public:
    // A callback identified by its owner and method: two listeners made separately from the same
    // object and member function are equal, so the owner can remove what it added.
    class Listener {
    public:
        // The method may be the owner's own or one it inherits (Of(this, &Base::Refresh)).
        template <class T, class M>
        requires std::is_base_of_v<M, T>
        static Listener Of(T* owner, void (M::*method)()) {
            Listener l;
            l.owner_ = static_cast<const void*>(owner);
            l.identity_ = std::string("method:") + typeid(method).name() + ':';
            char bytes[sizeof(method)];
            std::memcpy(bytes, &method, sizeof(method));
            l.identity_.append(bytes, sizeof(method));
            M* target = owner;
            if constexpr (std::is_base_of_v<engine::Trackable, T>) {
                // A destroyed scene object that forgot to unsubscribe is skipped, not called.
                std::shared_ptr<engine::Lifetime> life = owner ? owner->lifetime() : nullptr;
                l.call_ = [target, method, life] {
                    if (target && life && life->alive) (target->*method)();
                };
            } else {
                l.call_ = [target, method] {
                    if (target) (target->*method)();
                };
            }
            return l;
        }
        // A lambda listener, identified by the owner pointer and a tag of the owner's choosing.
        static Listener Make(const void* owner, const std::string& tag, std::function<void()> call) {
            Listener l;
            l.owner_ = owner;
            l.identity_ = "tag:" + tag;
            l.call_ = std::move(call);
            return l;
        }

        void operator()() const {
            if (call_) call_();
        }
        friend bool operator==(const Listener& a, const Listener& b) {
            return a.owner_ == b.owner_ && a.identity_ == b.identity_;
        }

    private:
        const void* owner_ = nullptr;
        std::string identity_;
        std::function<void()> call_;
    };

    static EventCtrl& Instance();

    void AddListener(EventCtrlType key, Listener listener);
    // Removes the last registration equal to the listener; nothing when there is none.
    void PopListener(EventCtrlType key, const Listener& listener);
    // Calls the key's listeners in registration order. Listeners added or removed meanwhile count
    // from the next dispatch on.
    void DispatchEvent(EventCtrlType key);

    int ListenerCount(EventCtrlType key) const;
    bool HasKey(EventCtrlType key) const { return listeners_.count(key) != 0; }
    // Forgets every key, as at a fresh program start.
    void Clear() { listeners_.clear(); }

private:
    EventCtrl() = default;
    std::map<EventCtrlType, std::vector<Listener>> listeners_;
};
