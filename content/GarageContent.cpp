// The garage interface, the showroom and the video reward panel.
#include "content/MenuParts.h"

namespace content {
void BuildGarageUi(engine::GameObject*, MainUICtr*) {}
void BuildShowroom(engine::Scene&, MainUICtr*) {}
engine::GameObject* BuildGetCoins(engine::GameObject* canvas) { return nullptr; }
}  // namespace content
