// The interface's drawn pictures: icons (coin, diamond, star, lock, bus, avatar, route map ...),
// panels, frames and the skyline behind the start screens, painted with smooth edges.
#pragma once

#include "frontend/ProceduralTextures.h"

namespace frontend {

// Paints the picture of an icon, panel, frame or scenery recipe onto `p` (already sized).
void paintPicture(Pixels& p, const TextureRecipe& r);

}  // namespace frontend
