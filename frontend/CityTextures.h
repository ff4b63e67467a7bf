// The city's surfaces made from their ids, so the streets need no image files: asphalt, paving,
// the facades of each city's kinds of building (window grids by storey and bay), shopfronts and
// roofs ("city/<name>"); a palette of flat colours in one texture ("palette:rrggbb,..."); and
// atlases of signs whose Chinese words the text renderer draws ("signs:<style>:<text>|<text>...").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "frontend/ProceduralTextures.h"

namespace frontend {

// True for the ids this file paints.
bool isCityTexture(std::string_view id);
// The picture of a "city/..." or "palette:..." id (empty pixels for any other id).
Pixels makeCityTexture(std::string_view id);
// The sign atlas of a "signs:..." id: one row per text, 128 pixels high, the words printed by
// `printText` (white on clear pixels, as the interface's label printer does). Without a printer
// the boards are blank.
Pixels makeSignAtlas(std::string_view id, const std::function<void(Pixels&, const std::string&)>& printText);
bool isSignAtlas(std::string_view id);

}  // namespace frontend
