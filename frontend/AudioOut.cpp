// Audio output on SDL2_mixer with synthesised clips.
#include "frontend/AudioOut.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/Log.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Speech.h"
#include "frontend/Synth.h"

namespace frontend {

namespace {

// Turns the play counts and the play log of the audio sources into mixer channels. Each update()
// compares the live sources with the SourceState kept for them, starts, stops or retunes their
// loops and one-shots, then plays the log entries those sources did not account for and the speech
// that has become ready. Clips are built once, cached, and started through start(), which pairs
// the channel with its generation. The mixer's thread reads clip samples and LoopVoice objects
// directly, so both must outlive the channels that use them. Until open() succeeds, update() does
// nothing and voices() is empty.
constexpr int kChannels = 32;

// Bumped by the mixer whenever a channel ends, so a channel that was ours and finished (and may
// now play someone else's clip) is never halted or retuned by mistake.
std::array<std::atomic<uint32_t>, kChannels> channelGeneration{};
// Runs on the mixer's thread when a clip ends by itself and inside Mix_HaltChannel when it is
// halted, which is why the counters are atomic.
void onChannelFinished(int channel) {
    if (channel >= 0 && channel < kChannels) channelGeneration[static_cast<size_t>(channel)]++;
}

struct Clip {
    // chunk.abuf points into this buffer, so it must not be resized or freed while a channel plays
    // the chunk.
    std::vector<int16_t> samples;  // interleaved in the device's channel count
    size_t frames = 0;
    Mix_Chunk chunk{};
};

// A looping voice resamples its clip at the source's pitch inside a channel effect; the
// channel's own data (the same clip) is replaced, so the loop keeps the mixer's volume handling.
struct LoopVoice {
    const Clip* clip = nullptr;
    int deviceChannels = 2;
    // Read position in clip frames, carried from one buffer to the next so the wave continues
    // without a jump.
    double position = 0.0;
    // Written by update() while the mixer's thread reads it, hence atomic.
    std::atomic<float> pitch{1.0f};
};

// Overwrites the mixer's buffer with the clip read at the wanted pitch, blending neighbouring
// frames. At pitch 1.5 the positions are 0, 1.5, 3 and so on, and 1.5 is half of frame 1 plus half
// of frame 2.
void resampleEffect(int, void* stream, int len, void* udata) {
    auto* v = static_cast<LoopVoice*>(udata);
    auto* out = static_cast<int16_t*>(stream);
    const int ch = v->deviceChannels;
    // Bytes to frames: 4096 bytes in stereo are 2048 samples, or 1024 frames.
    const size_t frames = static_cast<size_t>(len) / sizeof(int16_t) / static_cast<size_t>(ch);
    const size_t n = v->clip->frames;
    if (n < 2) return;
    const double step = std::clamp(static_cast<double>(v->pitch.load()), 0.05, 8.0);
    double pos = v->position;
    for (size_t f = 0; f < frames; ++f) {
        const size_t i = static_cast<size_t>(pos);
        // The frame after the last is frame 0, so the end of the loop blends into its beginning.
        const size_t j = (i + 1) % n;
        const float t = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < ch; ++c) {
            const float a = v->clip->samples[i * ch + c], b = v->clip->samples[j * ch + c];
            out[f * ch + c] = static_cast<int16_t>(a + (b - a) * t);
        }
        // The wrap repeats because a step can be longer than a tiny clip: with 3 frames and a step
        // of 8, one subtraction would leave pos past the end and i out of range.
        pos += step;
        while (pos >= static_cast<double>(n)) pos -= static_cast<double>(n);
    }
    v->position = pos;
}

struct Playing {
    int channel = -1;
    uint32_t generation = 0;
    // Mix_Playing alone would also be true for a later clip on the same channel; the generation
    // tells the two apart.
    bool stillOurs() const {
        return channel >= 0 && channelGeneration[static_cast<size_t>(channel)].load() == generation &&
               Mix_Playing(channel);
    }
    // Forgets the channel even when it was no longer ours, so a second call has nothing to halt.
    void halt() {
        if (stillOurs()) Mix_HaltChannel(channel);
        channel = -1;
    }
};

// A spoken announcement waiting for its clip: it plays as soon as the synthesiser has it, or as
// its chime when the synthesiser cannot say it.
struct PendingSpeech {
    std::string text, chime, source;
    float volume = 1.0f;
    int framesLeft = 600;  // past ten seconds the moment has gone: say nothing
};

struct SourceState {
    // The map's key is a bare address that may outlive its source, so this handle decides whether
    // the source still exists.
    engine::Handle<engine::AudioSource> source;
    int lastPlayCount = 0;
    bool seen = false;
    Playing oneShot;
    Playing loop;
    std::string loopClip;
    // On the heap because the mixer holds its address, which must not change when the SourceState
    // is moved into the map.
    std::unique_ptr<LoopVoice> voice;
    std::string name;
};

}  // namespace

struct AudioOut::Impl {
    bool open = false;
    int rate = 44100;
    int deviceChannels = 2;
    std::map<std::string, std::unique_ptr<Clip>> clips;
    std::unordered_map<const engine::AudioSource*, SourceState> sources;
    long logRead = 0;
    std::vector<std::pair<Playing, Voice>> shots;  // one-shots from the log, for voices()
    std::shared_ptr<engine::SpeechService> speech;
    std::vector<PendingSpeech> pendingSpeech;
    std::map<std::string, std::unique_ptr<Clip>> spoken;  // by text, at the device's rate

    // Any state but Unavailable counts, so an announcement made before the voice is ready waits
    // instead of falling back to its chime.
    bool speaks() const { return speech && speech->state() != engine::SpeechService::State::Unavailable; }

    // The synthesiser's mono clip resampled to the device's rate and channels.
    const Clip* spokenClip(const std::string& text, const engine::SpeechClip& pcm) {
        auto it = spoken.find(text);
        if (it != spoken.end()) return it->second.get();
        auto c = std::make_unique<Clip>();
        const size_t n = pcm.samples.size();
        const double step = static_cast<double>(pcm.sampleRate) / rate;
        // Stops at the last input sample: 1001 samples at 22050 Hz for a 44100 Hz device give a
        // step of 0.5 and 2000 frames. Below two samples the clip stays empty, and start() refuses
        // it.
        c->frames = n < 2 ? 0 : static_cast<size_t>(static_cast<double>(n - 1) / step);
        c->samples.resize(c->frames * static_cast<size_t>(deviceChannels));
        for (size_t f = 0; f < c->frames; ++f) {
            const double pos = static_cast<double>(f) * step;
            const size_t i = static_cast<size_t>(pos);
            const float t = static_cast<float>(pos - static_cast<double>(i));
            const float a = pcm.samples[i], b = pcm.samples[std::min(i + 1, n - 1)];
            const auto v = static_cast<int16_t>(a + (b - a) * t);
            for (int ch = 0; ch < deviceChannels; ++ch) c->samples[f * deviceChannels + ch] = v;
        }
        // Tells the mixer that the sample memory is not its own to free.
        c->chunk.allocated = 0;
        c->chunk.abuf = reinterpret_cast<Uint8*>(c->samples.data());
        c->chunk.alen = static_cast<Uint32>(c->samples.size() * sizeof(int16_t));
        c->chunk.volume = MIX_MAX_VOLUME;
        return spoken.emplace(text, std::move(c)).first->second.get();
    }

    // Settles each waiting announcement in one of four ways: speak it, play its chime, keep it for
    // the next frame, or drop it silently when its frames run out. Only the waiting case leaves it
    // in the list.
    void sayPending() {
        if (speech)
            for (auto& note : speech->takeNotes()) engine::Log::Line(note);
        for (auto it = pendingSpeech.begin(); it != pendingSpeech.end();) {
            PendingSpeech& p = *it;
            const Clip* c = nullptr;
            if (auto pcm = speech ? speech->clip(p.text) : nullptr)
                c = spokenClip(p.text, *pcm);
            else if (!speech || speech->failed(p.text))
                c = clip(p.chime);  // the synthesiser is gone or cannot say it: today's chime
            else if (--p.framesLeft > 0) {
                ++it;
                continue;
            }
            if (c) {
                Playing played = start(c, false, p.volume);
                // Listed under the chime's name even when words are played, since Voice has no
                // field for the text.
                if (played.channel >= 0) shots.push_back({played, Voice{p.chime, p.source, false, p.volume, 1.0f}});
            }
            it = pendingSpeech.erase(it);
        }
    }

    // Synthesises a named clip on first use and copies the mono samples to every device channel.
    // The unique_ptr keeps the Clip's address fixed while the map grows, so the mixer may hold on
    // to its chunk.
    const Clip* clip(const std::string& name) {
        auto it = clips.find(name);
        if (it != clips.end()) return it->second.get();
        auto c = std::make_unique<Clip>();
        const auto mono = synthesizeClip(name, rate);
        c->frames = mono.size();
        c->samples.resize(mono.size() * static_cast<size_t>(deviceChannels));
        for (size_t i = 0; i < mono.size(); ++i)
            for (int ch = 0; ch < deviceChannels; ++ch) c->samples[i * deviceChannels + ch] = mono[i];
        c->chunk.allocated = 0;
        c->chunk.abuf = reinterpret_cast<Uint8*>(c->samples.data());
        c->chunk.alen = static_cast<Uint32>(c->samples.size() * sizeof(int16_t));
        c->chunk.volume = MIX_MAX_VOLUME;
        return clips.emplace(name, std::move(c)).first->second.get();
    }

    Playing start(const Clip* c, bool looping, float volume) {
        Playing p;
        // A missing or empty clip gives a Playing with channel -1, the same answer as when no
        // channel is free.
        if (!c || c->frames == 0) return p;
        const int channel = Mix_PlayChannel(-1, const_cast<Mix_Chunk*>(&c->chunk), looping ? -1 : 0);
        if (channel < 0 || channel >= kChannels) return p;
        p.channel = channel;
        // Read once the channel has started, so a later end of this clip makes the numbers differ.
        p.generation = channelGeneration[static_cast<size_t>(channel)].load();
        // A channel keeps the volume of its previous clip, so each start sets it anew.
        Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        return p;
    }

    void stopLoop(SourceState& s) {
        // The halt must come before the voice is freed, because until then the mixer's thread may
        // be inside resampleEffect with that pointer.
        s.loop.halt();  // the mixer drops the channel's effect with it
        s.voice.reset();
        s.loopClip.clear();
    }
};

AudioOut::AudioOut() : impl_(std::make_unique<Impl>()) {}
AudioOut::~AudioOut() { close(); }

// Each failing step undoes the ones before it, so a failed open() leaves nothing running and can
// be tried again. Calling it while open changes nothing.
bool AudioOut::open(std::string& error) {
    if (impl_->open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The device may differ from what was asked for; clips are built for the rate and channel
    // count reported here. The format must be 16-bit, because clips and the loop effect write
    // int16_t samples.
    Mix_QuerySpec(&rate, &format, &channels);
    if (format != AUDIO_S16SYS || channels < 1) {
        error = "the audio device wants a sample format the game does not make";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    impl_->rate = rate;
    impl_->deviceChannels = channels;
    // Has to match the size of channelGeneration, as a channel beyond it would have no counter.
    Mix_AllocateChannels(kChannels);
    Mix_ChannelFinished(onChannelFinished);
    impl_->open = true;
    impl_->logRead = engine::AudioLog::total();  // what played before the window is not replayed
    // Announcements are spoken only where they can be heard; the voice loads on its own thread.
    engine::SpeechService::StartShared();
    impl_->speech = engine::SpeechService::Shared();
    return true;
}

void AudioOut::close() {
    if (!impl_->open) return;
    // Order matters: channels stop before the loop voices are freed, and the mixer closes before
    // the clips it points into are cleared. Clearing the clips also lets a later open() build them
    // at another rate.
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
    impl_->sources.clear();
    impl_->shots.clear();
    impl_->pendingSpeech.clear();
    Mix_CloseAudio();
    impl_->clips.clear();
    impl_->spoken.clear();
    impl_->speech.reset();
    engine::SpeechService::StopShared();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    impl_->open = false;
}

bool AudioOut::isOpen() const { return impl_->open; }

void AudioOut::update(const std::vector<engine::Scene*>& scenes) {
    Impl& m = *impl_;
    if (!m.open) return;

    std::vector<engine::AudioSource*> live;
    for (engine::Scene* s : scenes)
        if (s)
            for (auto& r : s->roots()) r->GetComponentsInChildren<engine::AudioSource>(live);

    const long total = engine::AudioLog::total();
    if (total < m.logRead) m.logRead = total;  // the log was cleared (a restart)
    const auto& entries = engine::AudioLog::entries();
    // Only the newest entries are unread: with a total of 130 and 120 already read, the last 10.
    // The minimum covers a log that holds fewer entries than were added.
    const size_t fresh = static_cast<size_t>(std::min<long>(total - m.logRead, static_cast<long>(entries.size())));
    m.logRead = total;
    std::map<std::pair<std::string, std::string>, int> freshCount;
    for (size_t i = entries.size() - fresh; i < entries.size(); ++i) ++freshCount[{entries[i].clip, entries[i].source}];

    for (auto& [ptr, st] : m.sources) st.seen = false;
    // Plays this frame that the sources account for; the rest of the log are one-shots.
    std::multimap<std::pair<std::string, std::string>, int> played;
    std::map<std::pair<std::string, std::string>, bool> loopingNow;

    for (engine::AudioSource* src : live) {
        auto it = m.sources.find(src);
        // A new source can be allocated where a destroyed one was; without this check it would
        // inherit the old play count and channels.
        if (it != m.sources.end() && it->second.source.get() != src) {  // same address, new source
            m.stopLoop(it->second);
            it->second.oneShot.halt();
            m.sources.erase(it);
            it = m.sources.end();
        }
        if (it == m.sources.end()) {
            SourceState st;
            st.source = src;
            // A source seen for the first time counts the play it just made (it can still cut it off);
            // earlier plays are history.
            const bool justPlayed = freshCount.count({src->clip, src->gameObject()->name}) > 0;
            // With a play count of 3 and a fresh log entry this gives 2, so the play is started
            // below; without one it gives 3 and nothing starts.
            st.lastPlayCount = src->playCount - (justPlayed && src->playCount > 0 ? 1 : 0);
            it = m.sources.emplace(src, std::move(st)).first;
        }
        SourceState& st = it->second;
        st.seen = true;
        st.name = src->gameObject()->name;
        // Silenced in the sweep below; its play count is left unread until it is active again.
        if (!src->isActiveAndEnabled()) continue;
        const bool restarted = src->playCount != st.lastPlayCount;
        // One entry for each play since the last frame, to be crossed off against the log further
        // down.
        for (int k = st.lastPlayCount; k < src->playCount; ++k) played.emplace(std::make_pair(src->clip, st.name), 0);
        st.lastPlayCount = src->playCount;
        const float volume = src->mute ? 0.0f : std::clamp(src->volume, 0.0f, 1.0f);

        if (src->loop) {
            st.oneShot.halt();
            // A muted loop gives up its channel and starts from the beginning when unmuted.
            const bool want = src->isPlaying && !src->mute && !src->clip.empty();
            if (want) loopingNow[{src->clip, st.name}] = true;
            if (!want) {
                m.stopLoop(st);
                continue;
            }
            // Also true when no channel was free last time, so a loop that could not start is
            // tried again every frame.
            if (restarted || st.loopClip != src->clip || !st.loop.stillOurs()) {
                m.stopLoop(st);
                const Clip* c = m.clip(src->clip);
                st.loop = m.start(c, true, volume);
                if (st.loop.channel >= 0) {
                    // The voice is filled in before it is registered, since the mixer may call the
                    // effect at once.
                    st.voice = std::make_unique<LoopVoice>();
                    st.voice->clip = c;
                    st.voice->deviceChannels = m.deviceChannels;
                    st.voice->pitch = src->pitch;
                    Mix_RegisterEffect(st.loop.channel, resampleEffect, nullptr, st.voice.get());
                    st.loopClip = src->clip;
                }
            }
            if (st.loop.stillOurs()) {
                Mix_Volume(st.loop.channel, static_cast<int>(volume * MIX_MAX_VOLUME));
                if (st.voice) st.voice->pitch = src->pitch;
            }
        } else {
            m.stopLoop(st);
            if (!src->isPlaying) {
                st.oneShot.halt();
            } else if (restarted && !src->clip.empty()) {
                st.oneShot.halt();  // a new Play cuts off what the source was playing
                if (!src->mute && !src->text.empty() && m.speaks()) {
                    m.speech->prepare(src->text);  // mostly said ahead by the level already
                    // The volume is fixed here; later changes of the source do not reach a spoken
                    // clip.
                    m.pendingSpeech.push_back({src->text, src->clip, st.name, volume});
                } else if (!src->mute)
                    st.oneShot = m.start(m.clip(src->clip), false, volume);
            } else if (st.oneShot.stillOurs()) {
                // Muting a one-shot only sets its volume to 0, so it runs on and can be heard
                // again if unmuted in time.
                Mix_Volume(st.oneShot.channel, static_cast<int>(volume * MIX_MAX_VOLUME));
            }
        }
    }
    // Sources that went away, or sit on inactive objects, fall silent.
    for (auto it = m.sources.begin(); it != m.sources.end();) {
        engine::AudioSource* src = it->second.source.get();
        if (!it->second.seen || !src || !src->isActiveAndEnabled()) {
            m.stopLoop(it->second);
            it->second.oneShot.halt();
            // An inactive source keeps its entry and play count; only one that is gone from the
            // scenes or destroyed is erased.
            if (!it->second.seen || !src) {
                it = m.sources.erase(it);
                continue;
            }
        }
        ++it;
    }

    // Each play counted above cancels one equal log entry. If a source played a clip twice and the
    // log has it three times, the third is started here as a one-shot.
    for (size_t i = entries.size() - fresh; i < entries.size(); ++i) {
        const auto& e = entries[i];
        const auto key = std::make_pair(e.clip, e.source);
        if (auto p = played.find(key); p != played.end()) {
            played.erase(p);
            continue;
        }
        if (e.muted || e.clip.empty() || loopingNow.count(key)) continue;
        float volume = 1.0f;
        for (auto& [ptr, st] : m.sources)
            if (st.name == e.source && st.source) volume = std::clamp(st.source->volume, 0.0f, 1.0f);
        Playing p = m.start(m.clip(e.clip), false, volume);
        if (p.channel >= 0) m.shots.push_back({p, Voice{e.clip, e.source, false, volume, 1.0f}});
    }
    // Comes after the sources so that an announcement whose clip is ready starts in the same
    // frame.
    m.sayPending();
    m.shots.erase(std::remove_if(m.shots.begin(), m.shots.end(), [](auto& s) { return !s.first.stillOurs(); }),
                  m.shots.end());
}

std::vector<AudioOut::Voice> AudioOut::voices() const {
    std::vector<Voice> out;
    if (!impl_->open) return out;
    // Reads volume and pitch from the live source, so sources already destroyed are passed over.
    for (auto& [ptr, st] : impl_->sources) {
        engine::AudioSource* src = st.source.get();
        if (!src) continue;
        if (st.loop.stillOurs()) out.push_back({st.loopClip, st.name, true, src->volume, src->pitch});
        if (st.oneShot.stillOurs()) out.push_back({src->clip, st.name, false, src->volume, 1.0f});
    }
    for (auto& [p, v] : impl_->shots)
        if (p.stillOurs()) out.push_back(v);
    return out;
}

}  // namespace frontend
