// Audio sources and the log of what played.
#include "engine/audio/AudioSource.h"

#include "engine/Engine.h"

namespace engine {

void AudioSource::Play() {
    isPlaying = true;
    ++playCount;
    AudioLog::add({clip, gameObject() ? gameObject()->name : std::string(), mute, text});
}

void AudioSource::PlayOneShot(const std::string& c) {
    AudioLog::add({c, gameObject() ? gameObject()->name : std::string(), mute, {}});
}

namespace {
struct State {
    std::vector<AudioLog::Entry> entries;
    long total = 0;
};
State& state() {
    static auto& s = *new State;  // never destroyed: used while scenes are torn down at exit
    return s;
}
}  // namespace

const std::vector<AudioLog::Entry>& AudioLog::entries() { return state().entries; }
long AudioLog::total() { return state().total; }
void AudioLog::add(Entry e) {
    auto& s = state();
    if (s.entries.size() > 4096) s.entries.erase(s.entries.begin(), s.entries.begin() + 2048);
    s.entries.push_back(std::move(e));
    ++s.total;
}
void AudioLog::clear() {
    state().entries.clear();
    state().total = 0;
}

static const bool audioReset = OnRestart([] { AudioLog::clear(); });

}  // namespace engine
