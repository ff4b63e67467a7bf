// The frame-rate watch.
#include "game/level/hud/FPSDisplay.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/render/RenderData.h"
#include "game/data/FieldRegistry.h"
#include "game/data/GameTempDate.h"

namespace {

// The console's stand-in frame time; 0 leaves the engine's own.
float simulatedFrameTime = 0.0f;

const bool resetOnRestart = engine::OnRestart([] {
    FrameTimeSource::override = nullptr;
    simulatedFrameTime = 0.0f;
});

}  // namespace

float FrameTimeSource::Read() {
    if (override) return override();
    if (simulatedFrameTime > 0.0f) return simulatedFrameTime;
    return engine::Time::unscaledDeltaTime;
}

float SmoothFrameTime(float smoothed, float frameSeconds) { return smoothed + (frameSeconds - smoothed) * 0.1f; }

void FPSDisplay::OnEnable() { exceedTime = 0; }

void FPSDisplay::Update() { deltaTime = SmoothFrameTime(deltaTime, FrameTimeSource::Read()); }

void FPSDisplay::OnGUI() {
    if (!enabled() || deltaTime <= 0.0f || 1.0f / deltaTime >= kLowRate) return;
    exceedTime += 1;
    if (exceedTime <= kSlowPasses) return;
    // Too slow for good: the lowest quality that still looks like the game, from now on. The
    // level's traffic and view distance follow the next time they are set.
    GameTempDate.Qualityvalue = 1;
    engine::QualitySettings::SetQualityLevel(1);
    setEnabled(false);
}

void FPSDisplay::RegisterConsoleFields() {
    static const bool done = [] {
        FieldRegistry::Add(
            "FPSDisplay.frameTime", [] { return nlohmann::json(simulatedFrameTime); },
            [](const nlohmann::json& v, std::string& error) {
                float seconds = 0.0f;
                if (!fieldjson::fromJson(v, seconds, error)) return false;
                if (!std::isfinite(seconds) || seconds < 0.0f || seconds > 10.0f) {
                    error = "expected seconds per frame from 0 to 10 (0: the measured frame time)";
                    return false;
                }
                simulatedFrameTime = seconds;
                return true;
            });
        return true;
    }();
    (void)done;
}
