#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <string>
#include <vector>

class VPostProcessPass;

// The GL programs of screen masks drawn with a technique: each pass's GLSL from its library,
// linked once. A pass takes the overlay's vertex layout (location 0 the position in pixels, 1
// the texture coordinates, 2 the colour) and these uniforms: uViewport (pixels), uTime (the
// game's seconds), uRange (the mask's texture range u0, v0, u1, v1), uTextured (1 when the
// mask's picture is bound) and its first sampler on unit 0.
class cMaskTechniquePrograms
{
public:
    struct cFrame
    {
        float mViewportWidth = 1.0f;
        float mViewportHeight = 1.0f;
        float mTime = 0.0f;
        float mRange[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        bool mTextured = false;
    };

    // Binds the pass's program with the frame's uniforms and blending; false when the pass
    // cannot be drawn (one warning a pass), the program then unchanged.
    bool Use(const VPostProcessPass& pass, const cFrame& frame);
    // Deletes the programs; the GL context current.
    void Destroy();

private:
    // Few techniques ever reach the masks: past this many programs a new pass is not linked.
    static constexpr size_t MAX_PROGRAMS = 32;
    struct cProgram
    {
        std::string mKey;
        GLuint mProgram = 0;
    };
    const cProgram& Find(const VPostProcessPass& pass);

    std::vector<cProgram> mPrograms;
};
