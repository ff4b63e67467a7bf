// Sound synthesis.
#include "frontend/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "frontend/ProceduralTextures.h"

namespace frontend {

namespace {

// Turns a clip's name into sound without any recording: keywords in the name choose a kind, the
// kind chooses a generator, and the generator's float samples go through toPcm to become 16-bit
// ones. The generators work out each sample from its time in seconds, so pitch and length stay the
// same at any sample rate. Nothing is kept between calls; what variation there is between clips of
// one kind comes from the seed, a hash of the name.
constexpr float kTau = 6.28318530718f;

std::string lower(std::string_view s) {
    std::string o(s);
    // Through unsigned char, since tolower is undefined for the negative values a plain char can
    // hold.
    for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return o;
}

// Matches anywhere in the string, also inside longer words, and expects both sides in lower case.
bool has(const std::string& s, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// A linear congruential generator that relies on unsigned wrap-around. The low 8 bits, the least
// random ones, are dropped; the other 24, divided by 2^23 and less 1, give values from -1 up to
// just below 1.
struct Noise {
    uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// Clamps before the cast, because converting a float beyond the range of int16_t is undefined;
// full scale is 32000, a little under the type's limit.
std::vector<int16_t> toPcm(const std::vector<float>& s, float gain) {
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(s[i] * gain, -1.0f, 1.0f) * 32000.0f);
    return out;
}

// Rises linearly to 1 over `attack`, then falls linearly to 0 at `length`. With 0.02 and 0.9, t =
// 0.46 gives 1 - 0.44 / 0.88 = 0.5. The floor of 0.001 avoids a division by zero when both are
// equal.
float envelope(float t, float attack, float length) {
    if (t < attack) return t / attack;
    return std::max(0.0f, 1.0f - (t - attack) / std::max(0.001f, length - attack));
}

std::vector<float> hum(int rate) {
    // One second of a diesel idling at 40 Hz: whole cycles of every partial, so it loops cleanly;
    // the played pitch follows the revs.
    std::vector<float> s(static_cast<size_t>(rate));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        // Swings between 0 and 1 twenty times a second, which moves the loudness between 0.7 and 1
        // so that every other 40 Hz cycle is stronger.
        const float firing = 0.5f + 0.5f * std::sin(kTau * 20 * t);
        s[i] = (0.5f * std::sin(kTau * 40 * t) + 0.3f * std::sin(kTau * 80 * t + 0.5f) +
                0.15f * std::sin(kTau * 120 * t) + 0.1f * std::sin(kTau * 200 * t)) *
               (0.7f + 0.3f * firing);
    }
    return s;
}

std::vector<float> horn(int rate) {
    const float len = 0.7f;
    std::vector<float> s(static_cast<size_t>(rate * len));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        float v = 0;
        // Two notes at once, each from its odd harmonics 1, 3 and 5 at 1/h strength, the start of
        // a square wave's series, for a reedy tone.
        for (float f : {349.0f, 440.0f})
            for (int h = 1; h <= 5; h += 2) v += std::sin(kTau * f * h * t) / static_cast<float>(h);
        // Ramps of 20 ms in and 50 ms out keep the ends from clicking.
        s[i] = v * 0.3f * std::min(1.0f, t / 0.02f) * std::min(1.0f, (len - t) / 0.05f);
    }
    return s;
}

std::vector<float> hiss(int rate, float len, float start, float end, uint32_t seed, bool thunk) {
    std::vector<float> s(static_cast<size_t>(rate * len));
    Noise n{seed};
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        low += (n.next() - low) * 0.25f;  // soften the noise into an air hiss
        const float level = start + (end - start) * (t / len);
        float v = low * level * envelope(t, 0.02f, len);
        // The thud fills the last 0.18 s, from 0.62 s in a sound of 0.8 s. It is added after the
        // envelope, which has nearly faded out by then and would swallow it.
        if (thunk && t > len - 0.18f) {
            const float tt = t - (len - 0.18f);
            v += 0.8f * std::sin(kTau * 70 * tt) * std::exp(-tt * 25);
        }
        s[i] = v;
    }
    return s;
}

std::vector<float> click(int rate) {
    std::vector<float> s(static_cast<size_t>(rate * 0.04f));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        s[i] = std::sin(kTau * 1800 * t) * std::exp(-t * 180);
    }
    return s;
}

// Notes are {frequency, amplitude} pairs. Each starts `noteLen` after the one before but rings on
// to the end of the buffer, so they overlap; the extra 0.6 s lets the last one fade.
std::vector<float> tones(int rate, const std::vector<std::pair<float, float>>& notes, float noteLen, float decay) {
    const size_t per = static_cast<size_t>(rate * noteLen);
    std::vector<float> s(per * notes.size() + static_cast<size_t>(rate * 0.6f), 0.0f);
    for (size_t k = 0; k < notes.size(); ++k) {
        const float f = notes[k].first, amp = notes[k].second;
        for (size_t i = 0; i < s.size() - per * k; ++i) {
            const float t = static_cast<float>(i) / rate;
            s[per * k + i] += amp * (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2 * f * t)) *
                              std::exp(-t * decay) * std::min(1.0f, t / 0.005f);
        }
    }
    return s;
}

std::vector<float> music(int rate) {
    // Eight seconds of a gentle four-chord loop: a soft pad and an arpeggio on top.
    const float beat = 0.25f;
    const int beats = 32;
    std::vector<float> s(static_cast<size_t>(rate * beat * beats), 0.0f);
    const float chords[4][3] = {
        {261.6f, 329.6f, 392.0f}, {220.0f, 261.6f, 329.6f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 293.7f}};
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        const int b = static_cast<int>(t / beat);
        // Eight beats, or two seconds, to a chord.
        const int chord = (b / 8) % 4;
        const float tb = t - static_cast<float>(b) * beat;
        float pad = 0;
        for (float f : chords[chord]) pad += std::sin(kTau * f * 0.5f * t);
        // Three chord notes an octave up, then the same three as written: in the first chord beat
        // 0 plays 523.2 Hz and beat 4 plays 329.6 Hz.
        const float note = chords[chord][b % 3] * ((b % 6) < 3 ? 2.0f : 1.0f);
        // Uses the time within the beat, so each note starts at zero phase and full strength.
        const float arp = std::sin(kTau * note * tb) * std::exp(-tb * 9);
        // Fade each chord in and out a little so chord changes (and the loop point) do not click.
        const float tc = std::fmod(t, beat * 8);
        const float edge = std::min(1.0f, std::min(tc, beat * 8 - tc) / 0.03f);
        s[i] = (0.12f * pad + 0.35f * arp) * edge;
    }
    return s;
}

}  // namespace

// The first list that matches wins, so the order of the tests matters: "door_button" is a door,
// not a click. A door name without a closing word counts as opening, and a name that matches
// nothing becomes a blip.
SoundKind soundKindFor(std::string_view clipName) {
    const std::string n = lower(clipName);
    if (has(n, {"horn", "laba"})) return SoundKind::Horn;
    if (has(n, {"handbrake", "brake", "shousha", "zhidong", "shache"})) return SoundKind::Handbrake;
    if (has(n, {"door", "chemen"}))
        return has(n, {"close", "guan", "shut"}) ? SoundKind::DoorClose : SoundKind::DoorOpen;
    if (has(n, {"engine", "motor", "idle", "rev", "fadongji", "yinqing"})) return SoundKind::EngineHum;
    if (has(n, {"music", "bgm", "back", "yinyue", "menu"})) return SoundKind::Music;
    if (has(n, {"click", "btn", "button", "tap", "dianji"})) return SoundKind::Click;
    if (has(n, {"bobao", "announce", "station", "zhan", "chime", "voice", "ads", "people", "road", "path"}))
        return SoundKind::Chime;
    if (has(n, {"coin", "money", "reward", "gold", "win", "diamond"})) return SoundKind::Coin;
    if (has(n, {"warn", "alarm", "beep", "indicator", "turn", "light", "tick"})) return SoundKind::Beep;
    return SoundKind::Blip;
}

const char* soundKindName(SoundKind k) {
    switch (k) {
        case SoundKind::EngineHum:
            return "engine hum";
        case SoundKind::Horn:
            return "horn";
        case SoundKind::DoorOpen:
            return "door opening";
        case SoundKind::DoorClose:
            return "door closing";
        case SoundKind::Handbrake:
            return "handbrake";
        case SoundKind::Click:
            return "click";
        case SoundKind::Music:
            return "music";
        case SoundKind::Chime:
            return "chime";
        case SoundKind::Coin:
            return "coin";
        case SoundKind::Beep:
            return "beep";
        case SoundKind::Blip:
            return "blip";
    }
    return "blip";
}

std::vector<int16_t> synthesize(SoundKind kind, int rate, uint32_t seed) {
    // Keeps the buffer sizes and the divisions by `rate` valid for zero or negative input. Outside
    // these limits the samples are made for the clamped rate, not the one asked for.
    rate = std::clamp(rate, 8000, 192000);
    switch (kind) {
        case SoundKind::EngineHum:
            return toPcm(hum(rate), 0.8f);
        case SoundKind::Horn:
            return toPcm(horn(rate), 0.8f);
        case SoundKind::DoorOpen:
            return toPcm(hiss(rate, 0.9f, 1.0f, 0.4f, 7u, false), 0.9f);
        case SoundKind::DoorClose:
            return toPcm(hiss(rate, 0.8f, 0.5f, 1.0f, 11u, true), 0.9f);
        case SoundKind::Handbrake:
            return toPcm(hiss(rate, 0.45f, 1.2f, 0.2f, 5u, false), 0.9f);
        case SoundKind::Click:
            return toPcm(click(rate), 0.6f);
        case SoundKind::Music:
            return toPcm(music(rate), 0.7f);
        case SoundKind::Chime: {
            // Ding-dong-ding, shifted by the clip so that every announcement has its own call.
            const float base = 523.3f * std::pow(2.0f, static_cast<float>(seed % 5) / 12.0f);
            return toPcm(tones(rate, {{base, 0.5f}, {base * 0.7937f, 0.5f}, {base * 1.1892f, 0.5f}}, 0.45f, 2.5f),
                         0.7f);
        }
        case SoundKind::Coin:
            return toPcm(tones(rate, {{987.8f, 0.5f}, {1318.5f, 0.5f}}, 0.08f, 8.0f), 0.6f);
        case SoundKind::Beep:
            return toPcm(tones(rate, {{880.0f, 0.6f}}, 0.12f, 12.0f), 0.6f);
        case SoundKind::Blip: {
            // A whole number of hertz from 400 to 999; seed 1234 gives 434.
            const float f = 400.0f + static_cast<float>(seed % 600);
            return toPcm(tones(rate, {{f, 0.5f}}, 0.1f, 14.0f), 0.6f);
        }
    }
    return {};
}

std::vector<int16_t> synthesizeClip(std::string_view clipName, int rate) {
    // Without this an empty name would match no keyword and come out as a blip.
    if (clipName.empty()) return {};
    return synthesize(soundKindFor(clipName), rate, stableHash(clipName));
}

}  // namespace frontend
