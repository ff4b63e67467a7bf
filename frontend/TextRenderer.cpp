// Text rendering on SDL2_ttf.
#include "frontend/TextRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/TextEditing.h"

namespace frontend {

// Opens a font through SDL2_ttf and turns strings into white GL textures or plain pixel blocks.
// Both get and pixels go through render, which cleans the text and sets size and alignment on the
// one shared font; get keeps its result in a cache, pixels does not and needs no GL. open has to
// succeed first, or both come back empty. endFrame advances the frame counter by which cached
// textures age. Since close deletes textures, a GL context must still be current when it or the
// destructor runs with a filled cache.
TextRenderer::~TextRenderer() { close(); }

bool TextRenderer::open(const std::string& path, std::string& error) {
    // Lets open be called again: the old font, its cached textures and its TTF_Init are released
    // first.
    close();
    if (TTF_Init() != 0) {  // counted: every open is matched by one TTF_Quit
        error = std::string("font renderer: ") + TTF_GetError();
        return false;
    }
    // Set before any font is tried, so that close still calls TTF_Quit when none opens.
    ttfInit_ = true;
    std::vector<std::string> tries;
    if (!path.empty()) tries.push_back(path);
    if (path != kDefaultFontPath) tries.push_back(kDefaultFontPath);
    std::string reasons;
    for (auto& p : tries) {
        font_ = TTF_OpenFont(p.c_str(), 24);
        if (font_) {
            path_ = p;
            currentSize_ = 24;
            // The error text is also filled on this success, as a warning, so callers must go by
            // the return value.
            if (p != tries.front()) error = "font " + tries.front() + " did not open (" + reasons + "), using " + p;
            return true;
        }
        reasons += (reasons.empty() ? "" : "; ") + p + ": " + TTF_GetError();
    }
    error = "no font: " + reasons;
    return false;
}

void TextRenderer::close() {
    for (auto& [k, t] : cache_) glDeleteTextures(1, &t.id);
    cache_.clear();
    if (font_) TTF_CloseFont(font_);
    font_ = nullptr;
    if (ttfInit_) TTF_Quit();
    ttfInit_ = false;
}

void* TextRenderer::render(const std::string& raw, int pixelSize, int wrapWidth, int align) {
    if (!font_) return nullptr;
    const std::string text = utf8Sanitize(stripRichText(raw));
    if (text.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 4, 400);
    if (pixelSize != currentSize_) {
        TTF_SetFontSize(font_, pixelSize);
        currentSize_ = pixelSize;
    }
    TTF_SetFontWrappedAlign(font_, align == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!s) return nullptr;
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, as the GL upload and
    // pixels expect. The caller frees the returned surface.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return rgba;
}

const TextRenderer::Texture* TextRenderer::get(const std::string& text, int pixelSize, int wrapWidth, int align) {
    if (!font_ || text.empty()) return nullptr;
    std::string key = text;
    // The separator keeps text and numbers apart: without it "a1" at size 2 and "a" at size 12
    // would begin with the same key.
    key += '\x1f';
    key += std::to_string(pixelSize) + ',' + std::to_string(wrapWidth) + ',' + std::to_string(align);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUsed = frame_;
        return it->second.id ? &it->second : nullptr;
    }
    Texture t;
    t.lastUsed = frame_;
    if (auto* s = static_cast<SDL_Surface*>(render(text, pixelSize, wrapWidth, align))) {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // SDL may pad its rows, so GL is told the real row length in pixels. It is set back to 0
        // below, because it would also apply to later uploads.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s->w, s->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.width = s->w;
        t.height = s->h;
        SDL_FreeSurface(s);
    }
    // A failed render is stored too, with id 0, so it is not tried again every frame. The returned
    // pointer survives later insertions into the map, but not the entry's removal by endFrame or
    // close.
    auto& stored = cache_.emplace(std::move(key), t).first->second;
    return stored.id ? &stored : nullptr;
}

Pixels TextRenderer::pixels(const std::string& text, int pixelSize) {
    Pixels p;
    auto* s = static_cast<SDL_Surface*>(render(text, pixelSize, 0, 0));
    if (!s) return p;
    p.width = s->w;
    p.height = s->h;
    p.rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
    // Copied row by row, as the surface's pitch can be larger than width * 4 while the result is
    // tightly packed.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&p.rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return p;
}

void TextRenderer::endFrame() {
    ++frame_;
    // Sweeps every 120 frames, or every frame from 4000 entries on. An entry last used at frame
    // 100 survives the sweep at 240 and goes at 360, being 260 frames old; recent entries stay
    // even above 4000.
    if (frame_ % 120 != 0 && cache_.size() < 4000) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > 240) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
