// Number plates.
#include "game/road/CarNbCtr.h"

#include "engine/Random.h"

// Draws one number before the loop, so the plates match; null entries are skipped.
void CarNbCtr::Awake() {
    const std::string number = std::to_string(engine::Random::Range(10000, 99999));
    for (auto& t : noText)
        if (t) t->text = number;
}
