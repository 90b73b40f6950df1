/*
 * Links GL programs for screen-mask passes and keeps them for reuse, keyed by the pass's two
 * shader file names. A draw calls Use, which looks the pass up through Find, links it on first
 * sight, then sets uniforms and blending. A failed link is kept too, as program 0, so it is
 * neither retried nor warned about again. Destroy empties the store, after which passes link
 * afresh.
 */
#include "Render/cMaskTechniquePrograms.h"

#include "Render/GLProgram.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisShaders_cl.h"
#include "Vision/VPrintableText.h"

const cMaskTechniquePrograms::cProgram& cMaskTechniquePrograms::Find(const VPostProcessPass& pass)
{
    // The newline keeps the two names apart: "ab" with "c" and "a" with "bc" would otherwise share
    // one key.
    const std::string key = std::string(pass.GetVertexFile()) + '\n' + pass.GetPixelFile();
    for (const cProgram& known : mPrograms)
        if (known.mKey == key)
            return known;
    static const cProgram NONE;
    if (mPrograms.size() >= MAX_PROGRAMS)
        return NONE;
    cProgram& made = mPrograms.emplace_back();
    made.mKey = key;
    const char* vertex = VisShaders_cl::GetShaderSource(pass.GetVertexFile());
    const char* pixel = VisShaders_cl::GetShaderSource(pass.GetPixelFile());
    std::string log = "its GLSL was not read";
    if (vertex && pixel)
        made.mProgram = LinkGLProgram(vertex, pixel, log);
    if (!made.mProgram)
        VisError_cl::Get().Warning("The screen-mask pass %s / %s draws plainly: %s",
                                   VPrintableText(pass.GetVertexFile()).c_str(),
                                   VPrintableText(pass.GetPixelFile()).c_str(), log.c_str());
    return made;
}

bool cMaskTechniquePrograms::Use(const VPostProcessPass& pass, const cFrame& frame)
{
    // The id is copied out at once, because a later Find may grow mPrograms and move what the
    // reference points to.
    const GLuint program = Find(pass).mProgram;
    if (!program)
        return false;
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "uViewport"), frame.mViewportWidth, frame.mViewportHeight);
    glUniform1f(glGetUniformLocation(program, "uTime"), frame.mTime);
    glUniform4f(glGetUniformLocation(program, "uRange"), frame.mRange[0], frame.mRange[1], frame.mRange[2],
                frame.mRange[3]);
    glUniform1i(glGetUniformLocation(program, "uTextured"), frame.mTextured ? 1 : 0);
    if (pass.GetSamplerCount() > 0)
        glUniform1i(glGetUniformLocation(program, pass.GetSamplerName(0)), 0);
    // Additive adds the source weighted by its alpha. The last case multiplies: over 0.8 a source
    // of 0.5 leaves 0.4.
    if (pass.mTransparency == VCompiledShaderPass::TRANSPARENCY_ADDITIVE)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else if (pass.mTransparency == VCompiledShaderPass::TRANSPARENCY_NONE)
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
    return true;
}

void cMaskTechniquePrograms::Destroy()
{
    for (const cProgram& program : mPrograms)
        if (program.mProgram)
            glDeleteProgram(program.mProgram);
    mPrograms.clear();
}
