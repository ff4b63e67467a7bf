// Animator time.
#include "engine/anim/Animator.h"

#include "engine/Time.h"

namespace engine {

void Animator::Update() { stateTime += Time::deltaTime * speed; }

}  // namespace engine
