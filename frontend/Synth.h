// The game's sounds, synthesised from the clip's name so that nothing is downloaded: engine hum,
// horn, doors, handbrake, clicks, background music, station chimes and a few more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

enum class SoundKind { EngineHum, Horn, DoorOpen, DoorClose, Handbrake, Click, Music, Chime, Coin, Beep, Blip };

SoundKind soundKindFor(std::string_view clipName);
const char* soundKindName(SoundKind k);

// Mono 16-bit samples of the clip at `sampleRate`. Loops (engine hum, music) end where they
// start, so they repeat without a click; `seed` varies chimes and blips between clips.
std::vector<int16_t> synthesize(SoundKind kind, int sampleRate, uint32_t seed = 0);
std::vector<int16_t> synthesizeClip(std::string_view clipName, int sampleRate);

}  // namespace frontend
