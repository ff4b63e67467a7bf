// Anti-aliasing as one screen pass over the finished 3D picture (in the manner of FXAA): it
// looks for contrast edges and blends along them. Software renderers draw multisampled frames
// far slower than this pass, so there the window smooths edges this way instead.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "frontend/GlCommon.h"

namespace frontend {

class EdgeSmoothing {
public:
    bool init(std::string& error);
    void shutdown();
    // Draws `source` (a colour texture of width x height) into the bound framebuffer, smoothed.
    void apply(GLuint source, int width, int height);
    // Whether composite() can run here (OpenGL 4.3).
    bool canComposite() const;
    // `source` smoothed (or as it is), the interface picture `overlay` over it, written into the
    // storage buffer `pixels` as the window copy takes it (see WindowCopy::picture).
    void composite(GLuint source, bool smooth, GLuint overlay, GLuint pixels, int width, int height);

private:
    void begin(Program& p, GLuint source, int width, int height);
    void drawScreen() const;

    Program program_, composite_, compositeFour_;
    GLuint vao_ = 0;
    GLuint emptyFbo_ = 0;
    int emptyWidth_ = 0, emptyHeight_ = 0;
};

}  // namespace frontend
