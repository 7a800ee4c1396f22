/*
 * Compiles a vertex and a fragment shader, links them into one GL program and looks up its
 * uniforms by name. Failures come back as false with the GL log in `error`. Uniform lookups need a
 * successful build first, since locations exist only in a linked program.
 */
#include "engine/render/ShaderProgram.h"

#include <vector>

namespace engine {

namespace {
GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so with an empty log (length 0) `log.data()` still reads as an
        // empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Attribute slots take effect only at link time, so they must be bound before glLinkProgram.
    glBindAttribLocation(program_, kSlotPosition, "aPosition");
    glBindAttribLocation(program_, kSlotNormal, "aNormal");
    glBindAttribLocation(program_, kSlotColor, "aColor");
    glBindAttribLocation(program_, kSlotUv, "aUv");
    glLinkProgram(program_);
    // Still attached, the shaders are only marked for deletion here; GL frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(program_, len, nullptr, log.data());
        error = std::string("link: ") + log.data();
        return false;
    }
    return true;
}

// Asks GL once per name; a miss (-1) is cached too, and glUniform calls ignore that location.
GLint ShaderProgram::uniform(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint loc = glGetUniformLocation(program_, name);
    locations_.emplace(name, loc);
    return loc;
}

}  // namespace engine
