// Small OpenGL helpers shared by the scene and interface renderers: shader programs and the
// texture cache of procedural pictures.
#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "frontend/ProceduralTextures.h"

namespace frontend {

class Program {
public:
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void destroy();
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name);
    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// Uploads RGBA rows (top to bottom) as a texture with mipmaps.
GLuint uploadTexture(const Pixels& p, bool mipmaps, bool repeat);

// Gives `texture` an RGBA picture of w x h, contents undefined, to be drawn into: filtered
// linearly, clamped at its edges, no mipmaps (a render target's colour, or its copy).
void defineColorTexture(GLuint texture, int w, int h);

// Textures made from ids on first use and kept for the life of the window.
class TextureCache {
public:
    // Prints a badge's label onto its pixels (the interface renderer draws text); may be empty.
    std::function<void(Pixels&, const std::string& label)> labelPainter;
    // Draws a text texture: ids "text:<words>" on a 3D material (a bus's destination sign) are
    // the words as light letters on a dark board; may be empty, and then they are plain.
    std::function<Pixels(const std::string& words)> textPainter;
    // Interface pictures carry their label; the same id on a 3D material (a bus skin) does not.
    GLuint get(const std::string& id, bool withLabel);
    void setAnisotropy(float level);  // 1: off
    void clear();

private:
    std::unordered_map<std::string, GLuint> textures_;
    float anisotropy_ = 1.0f;
};

bool hasAnisotropy();
float maxAnisotropy();

}  // namespace frontend
