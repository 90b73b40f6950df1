/*
 * Turns two shader sources into a linked program in the current GL context, deleting the objects
 * made so far on each failure before it returns 0.
 */
#include "Render/GLProgram.h"

namespace
{
GLuint CompileStage(GLenum kind, const char* source, std::string& log)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char text[1024] = {};
        glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
        log = text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}

GLuint LinkGLProgram(const char* vertexSource, const char* fragmentSource, std::string& log)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, vertexSource, log);
    // A failed vertex stage skips the fragment one, so the log keeps the vertex error.
    const GLuint fragment = vertex ? CompileStage(GL_FRAGMENT_SHADER, fragmentSource, log) : 0;
    if (!fragment)
    {
        // GL ignores the name 0, so this branch serves a failure of either stage.
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked here and goes when the program is deleted, so neither exit
    // below has to free it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof(text), nullptr, text);
        log = text;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}
