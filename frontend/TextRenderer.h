// Interface text through SDL2_ttf with a CJK font, rendered white once per (text, pixel size,
// wrap width, alignment) and tinted when drawn, so a colour change costs nothing.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "frontend/ProceduralTextures.h"

typedef struct _TTF_Font TTF_Font;

namespace frontend {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TextRenderer {
public:
    ~TextRenderer();
    // Opens `path`, falling back to the default CJK font; false (with the reason) when neither opens.
    bool open(const std::string& path, std::string& error);
    void close();
    bool ready() const { return font_ != nullptr; }
    const std::string& fontPath() const { return path_; }

    struct Texture {
        GLuint id = 0;
        int width = 0, height = 0;
        long lastUsed = 0;
    };
    // Horizontal alignment: 0 left, 1 centre. Null when there is nothing to draw.
    const Texture* get(const std::string& text, int pixelSize, int wrapWidth, int align);
    // The text as white-on-clear pixels (for labels printed into pictures).
    Pixels pixels(const std::string& text, int pixelSize);
    // Drops textures not drawn for a while (texts like the clock change every second).
    void endFrame();
    size_t cachedCount() const { return cache_.size(); }

private:
    void* render(const std::string& text, int pixelSize, int wrapWidth, int align);  // SDL_Surface*, RGBA32
    TTF_Font* font_ = nullptr;
    bool ttfInit_ = false;
    std::string path_;
    int currentSize_ = 0;
    long frame_ = 0;
    std::unordered_map<std::string, Texture> cache_;
};

}  // namespace frontend
