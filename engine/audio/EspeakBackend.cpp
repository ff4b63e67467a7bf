// The espeak-ng synthesiser as a speech backend: synchronous synthesis into memory at the
// library's own rate (22050 Hz), mono, with the game's Mandarin voice.
#include "engine/audio/Speech.h"

#ifdef CITYBUS_HAS_ESPEAK
#include <espeak-ng/speak_lib.h>
#endif

namespace engine {

#ifdef CITYBUS_HAS_ESPEAK

namespace {

// espeak-ng keeps one global synthesiser: only one backend may hold it at a time. It is started
// once per process and never terminated: espeak_Terminate of 1.51 can wait forever on the
// library's own thread, and starting it again after that is not safe either.
std::mutex espeakOwner;
bool espeakTaken = false;
int espeakRate = 0;  // the library's sample rate once started

// The synthesis callback has no user pointer of its own beyond the event's; the one synthesis
// that runs at a time writes here.
std::vector<int16_t>* collecting = nullptr;

int collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && collecting) collecting->insert(collecting->end(), wav, wav + count);
    return 0;  // go on
}

class EspeakBackend : public SpeechBackend {
public:
    static constexpr int kWordsPerMinute = 220;

    explicit EspeakBackend(std::string voice) : voice_(std::move(voice)) {}
    ~EspeakBackend() override {
        if (!holding_) return;
        std::lock_guard lock(espeakOwner);
        espeakTaken = false;
    }

    bool open(std::string& error) override {
        std::lock_guard lock(espeakOwner);
        if (espeakTaken) {
            error = "espeak-ng is already in use by another speech service";
            return false;
        }
        if (espeakRate <= 0) {
            // DONT_EXIT: a missing data folder must be an error for us, not the end of the program.
            espeakRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
            if (espeakRate <= 0) {
                espeakRate = 0;
                error = "espeak-ng could not start (is its data installed?)";
                return false;
            }
            espeak_SetSynthCallback(collect);
        }
        if (espeak_SetVoiceByName(voice_.c_str()) != EE_OK) {
            error = "espeak-ng has no voice \"" + voice_ + "\"";
            return false;
        }
        espeakTaken = true;
        holding_ = true;
        rate_ = espeakRate;
        // A little quicker than the library's default, nearer the pace of a city bus's recordings.
        espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
        const char* version = espeak_Info(nullptr);
        identity_ = "espeak-ng " + std::string(version ? version : "?") + " voice " + voice_ + " speed " +
                    std::to_string(kWordsPerMinute) + " at " + std::to_string(rate_) + " Hz";
        return true;
    }

    std::string identity() const override { return identity_; }

    bool synthesize(const std::string& text, SpeechClip& out, std::string& error) override {
        out.sampleRate = rate_;
        out.samples.clear();
        collecting = &out.samples;
        const espeak_ERROR r =
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        collecting = nullptr;
        if (r != EE_OK) {
            error = "espeak-ng refused the text";
            return false;
        }
        return true;
    }

private:
    std::string voice_;
    std::string identity_;
    int rate_ = 0;
    bool holding_ = false;
};

}  // namespace

std::unique_ptr<SpeechBackend> MakeEspeakBackend(const std::string& voice) {
    return std::make_unique<EspeakBackend>(voice);
}

#else

std::unique_ptr<SpeechBackend> MakeEspeakBackend(const std::string&) { return nullptr; }

#endif

}  // namespace engine
