#pragma once

#include <epoxy/gl.h>

#include <string>

// A program of one vertex and one fragment stage; 0, with the compiler's or the linker's
// log, when either fails.
GLuint LinkGLProgram(const char* vertexSource, const char* fragmentSource, std::string& log);
