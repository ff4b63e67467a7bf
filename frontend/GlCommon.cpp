// Shader programs and procedural texture upload.
#include "frontend/GlCommon.h"

#include "frontend/CityTextures.h"
#include "frontend/PixelOps.h"

#include <algorithm>
#include <vector>

namespace frontend {

namespace {
// Builds shader programs and turns picture ids into OpenGL textures that are kept and reused.
// Program::build passes both sources through compile, links them, and leaves a name that uniform
// looks up locations in until destroy. TextureCache::get picks a painter by the form of the id,
// sends the pixels through uploadTexture and stores the resulting name, so later calls with the
// same key skip the painting. The anisotropy level is shared state: get applies it to new surfaces
// and pictures, and setAnisotropy changes it on textures already stored. All of this needs a
// current OpenGL context.
GLuint compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

bool Program::build(const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Once attached, the shaders are only marked for deletion here; OpenGL frees them when the
    // program itself is deleted, so destroy has just one name to release.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id_, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(id_);
        // Zero keeps a later destroy from deleting the failed program's name again.
        id_ = 0;
        return false;
    }
    return true;
}

void Program::destroy() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    // Locations belong to one linked program, so they must not outlive it.
    uniforms_.clear();
}

GLint Program::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    // A name the program lacks is stored too, as -1, so it is looked up once; glUniform calls
    // ignore location -1.
    uniforms_.emplace(name, loc);
    return loc;
}

void defineColorTexture(GLuint texture, int w, int h) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and with only level 0 defined the texture
    // would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool hasAnisotropy() {
    return epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
           epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
}

float maxAnisotropy() {
    // The query below is an invalid enum where the feature is absent, so 1, meaning off, is the
    // answer there.
    if (!hasAnisotropy()) return 1.0f;
    GLfloat m = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m);
    return m;
}

GLuint uploadTexture(const Pixels& p, bool mipmaps, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    if (!mipmaps) return t;
    // The smaller levels made here, not by glGenerateMipmap (see pixelops::halved).
    Pixels level = p;
    // The chain has to reach 1 x 1, or the mipmapped filter finds the texture incomplete: a 256 x
    // 64 picture needs levels 1 to 8. The longer side decides when the loop ends.
    for (int i = 1; level.width > 1 || level.height > 1; ++i) {
        level = pixelops::halved(level);
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.rgba.data());
    }
    return t;
}

GLuint TextureCache::get(const std::string& id, bool withLabel) {
    // The prefix keeps the labelled and the plain picture of one id as separate entries.
    const std::string key = (withLabel ? "ui:" : "3d:") + id;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    if (id.rfind("text:", 0) == 0) {
        Pixels words = textPainter ? textPainter(id.substr(5)) : Pixels{};
        // Without a painter, or when it returns no width, one white pixel stands in, so the
        // texture still has a valid level 0.
        if (words.width == 0) words = Pixels{1, 1, {255, 255, 255, 255}};
        const GLuint t = uploadTexture(words, true, false);
        textures_.emplace(key, t);
        return t;
    }
    if (isCityTexture(id)) {
        // Surfaces repeat along walls and streets; the palette and the sign boards are read cell by cell.
        const bool atlas = isSignAtlas(id) || id.rfind("palette:", 0) == 0;
        const Pixels p = isSignAtlas(id) ? makeSignAtlas(id, labelPainter) : makeCityTexture(id);
        const GLuint t = uploadTexture(p, true, !atlas);
        if (anisotropy_ > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
        textures_.emplace(key, t);
        return t;
    }
    const TextureRecipe r = recipeFor(id);
    Pixels p = makeTexture(id, preferredSize(r));
    // The label is printed into the pixels before the upload, so the mipmaps carry it as well.
    if (withLabel && r.kind != TextureKind::Surface && !r.label.empty() && labelPainter) labelPainter(p, r.label);
    const bool tiles = r.kind == TextureKind::Skin || r.kind == TextureKind::Surface;
    const GLuint t = uploadTexture(p, true, tiles);
    if (anisotropy_ > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    textures_.emplace(key, t);
    return t;
}

void TextureCache::setAnisotropy(float level) {
    // Without the extension the upper bound is 1, so the stored level can exceed 1 only where the
    // parameter exists; get relies on this when it tests the level alone. A request for 16 where
    // the driver allows 8 becomes 8.
    level = std::clamp(level, 1.0f, maxAnisotropy());
    if (level == anisotropy_) return;
    anisotropy_ = level;
    if (!hasAnisotropy()) return;
    for (auto& [id, t] : textures_) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy_);
    }
}

void TextureCache::clear() {
    // Names handed out by get are invalid after this; the next get for an id paints and uploads it
    // again.
    for (auto& [id, t] : textures_) glDeleteTextures(1, &t);
    textures_.clear();
}

}  // namespace frontend
