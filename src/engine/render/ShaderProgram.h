#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once.

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/Gl.h"

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; false and `error` (with the compiler's log) on failure.
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
    GLuint id() const { return program_; }
    /// Location of a uniform (-1 when the program has none of that name); cached.
    GLint uniform(const char* name);

private:
    GLuint program_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

/// Attribute slots shared by every program.
enum VertexSlot : GLuint { kSlotPosition = 0, kSlotNormal = 1, kSlotColor = 2, kSlotUv = 3 };

}  // namespace engine
