#pragma once
// Anti-aliasing by a filter over the drawn picture: where the brightness steps sharply
// between neighbouring pixels, a pixel is blended with its neighbour across the step, which
// softens the stairs of slanted edges. One full-screen pass of five texture reads a pixel,
// a fraction of what multisampling costs on a software renderer.

#include <string>

#include "engine/render/ShaderProgram.h"

namespace engine {

class EdgeSmoother {
public:
    EdgeSmoother() = default;
    ~EdgeSmoother();
    EdgeSmoother(const EdgeSmoother&) = delete;
    EdgeSmoother& operator=(const EdgeSmoother&) = delete;
    bool init(std::string& error);
    /// Draws the smoothed `texture` (`width` × `height` pixels) over the bound framebuffer's viewport.
    void draw(GLuint texture, int width, int height);

private:
    ShaderProgram program_;
    GLint texel_ = -1, picture_ = -1;
    GLuint vao_ = 0;
};

}  // namespace engine
