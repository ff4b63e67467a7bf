// Audio sources as data: the clip and how it plays. The front end makes them heard; the
// automation console lists what played.
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class AudioSource : public Component {
    ENGINE_COMPONENT(AudioSource)
public:
    std::string clip;
    // The words of a spoken announcement; the front end speaks them when it can, and plays
    // `clip` (a chime) when it cannot.
    std::string text;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool isPlaying = false;
    int playCount = 0;  // bumped on every Play, so the front end can tell a restart

    void Play();
    void Stop() { isPlaying = false; }
    void PlayOneShot(const std::string& oneShotClip);
    void Awake() override {
        if (playOnAwake && !clip.empty()) Play();
    }
};

struct AudioLog {
    struct Entry {
        std::string clip;
        std::string source;  // the object's name
        bool muted;
        std::string text;  // what a spoken announcement said
    };
    // Every clip started since the program began (bounded); consumers keep their own read position.
    static const std::vector<Entry>& entries();
    static long total();  // entries ever added, for read positions
    static void add(Entry e);
    static void clear();
};

}  // namespace engine
