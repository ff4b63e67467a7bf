// The event bus: one process-wide map from event key to its listeners.
#include "game/data/EventCtrl.h"

#include "engine/Engine.h"

EventCtrl& EventCtrl::Instance() {
    // Never destroyed: a controller torn down at exit still removes its listener.
    static EventCtrl& instance = *new EventCtrl;
    [[maybe_unused]] static const bool resetOnRestart = engine::OnRestart([] { instance.Clear(); });
    return instance;
}

void EventCtrl::AddListener(EventCtrlType key, Listener listener) { listeners_[key].push_back(std::move(listener)); }

void EventCtrl::PopListener(EventCtrlType key, const Listener& listener) {
    auto it = listeners_.find(key);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    for (auto i = list.size(); i-- > 0;) {
        if (list[i] == listener) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void EventCtrl::DispatchEvent(EventCtrlType key) {
    auto it = listeners_.find(key);
    if (it == listeners_.end() || it->second.empty()) return;
    const std::vector<Listener> snapshot = it->second;
    for (const Listener& l : snapshot) l();
}

int EventCtrl::ListenerCount(EventCtrlType key) const {
    auto it = listeners_.find(key);
    return it == listeners_.end() ? 0 : static_cast<int>(it->second.size());
}
