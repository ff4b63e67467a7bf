// The one random generator.
#include "engine/Random.h"

#include <chrono>
#include <random>

namespace engine {

namespace {
struct State {
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 gen{seed};
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    state().seed = seed;
    state().gen.seed(seed);
}
uint64_t Random::CurrentSeed() { return state().seed; }

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Rejection-free modulo is fine at these small ranges, and stays the same on every platform.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return lo + static_cast<int>(state().gen() % span);
}
float Random::Range(float lo, float hi) {
    if (hi <= lo) return lo;
    return lo + (hi - lo) * value();
}
float Random::value() { return static_cast<float>(static_cast<double>(state().gen() >> 11) / 9007199254740991.0); }

}  // namespace engine
