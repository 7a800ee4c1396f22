#include "engine/render/EdgeSmoother.h"

namespace engine {

namespace {

const char* kVertex = R"(#version 300 es
precision highp float;
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The step across an edge is found from the four neighbours' brightness; the pixel then
// takes a bilinear read half a pixel towards the neighbour across it (half its own colour,
// half the neighbour's), weighted by how sharp the step is. Branch-free: a software
// renderer runs both sides of a branch anyway.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform sampler2D uPicture;
uniform vec2 uTexel;
out vec4 fragColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uPicture, vUv).rgb;
    float lm = luma(m);
    float ln = luma(texture(uPicture, vUv + vec2(0.0, uTexel.y)).rgb);
    float ls = luma(texture(uPicture, vUv - vec2(0.0, uTexel.y)).rgb);
    float le = luma(texture(uPicture, vUv + vec2(uTexel.x, 0.0)).rgb);
    float lw = luma(texture(uPicture, vUv - vec2(uTexel.x, 0.0)).rgb);
    float lo = min(lm, min(min(ln, ls), min(le, lw)));
    float hi = max(lm, max(max(ln, ls), max(le, lw)));
    float edge = smoothstep(0.06, 0.2, (hi - lo) / max(hi, 0.1));
    // Across a horizontal edge (the step runs up and down) the blend goes up or down.
    bool across = abs(ln - lm) + abs(ls - lm) >= abs(le - lm) + abs(lw - lm);
    vec2 step = across ? vec2(0.0, abs(ln - lm) > abs(ls - lm) ? uTexel.y : -uTexel.y)
                       : vec2(abs(le - lm) > abs(lw - lm) ? uTexel.x : -uTexel.x, 0.0);
    vec3 blended = texture(uPicture, vUv + step * 0.5).rgb;
    fragColor = vec4(mix(m, blended, edge), 1.0);
}
)";

}  // namespace

EdgeSmoother::~EdgeSmoother() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool EdgeSmoother::init(std::string& error) {
    if (!program_.build(kVertex, kFragment, error)) return false;
    texel_ = program_.uniform("uTexel");
    picture_ = program_.uniform("uPicture");
    glGenVertexArrays(1, &vao_);
    return true;
}

void EdgeSmoother::draw(GLuint texture, int width, int height) {
    glUseProgram(program_.id());
    glUniform2f(texel_, 1.0f / float(std::max(width, 1)), 1.0f / float(std::max(height, 1)));
    glUniform1i(picture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

}  // namespace engine
