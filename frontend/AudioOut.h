// Makes the scene's audio sources heard through SDL2_mixer: looping sources (engine hum, music)
// hold a channel and follow their volume and pitch, every Play and PlayOneShot starts its clip.
// Announcements with words are spoken: opening the device starts the shared speech service, and
// an announcement plays its synthesised clip once ready, or its chime when no synthesiser is there.
// Without a sound device it stays closed and the game plays on in silence.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace frontend {

class AudioOut {
public:
    AudioOut();
    ~AudioOut();
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    bool open(std::string& error);
    void close();
    bool isOpen() const;

    // Once a frame, after the engine's frame: start, stop and retune channels from the sources.
    void update(const std::vector<engine::Scene*>& scenes);

    struct Voice {
        std::string clip;
        std::string source;
        bool loop = false;
        float volume = 1.0f, pitch = 1.0f;
    };
    // The channels that are sounding now.
    std::vector<Voice> voices() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace frontend
