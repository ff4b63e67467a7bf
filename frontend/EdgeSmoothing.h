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

private:
    Program program_;
    GLuint vao_ = 0;
};

}  // namespace frontend
