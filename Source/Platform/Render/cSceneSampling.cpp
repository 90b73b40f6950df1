/*
 * Turns the engine's current filter settings into GL sampler parameters. Init asks the context for
 * its limits once it is current, and Apply clamps the settings to them each time it is called, so
 * a changed setting reaches a sampler only at the next Apply.
 */
#include "Render/cSceneSampling.h"

#include "Vision/VisRenderer_cl.h"

#include <algorithm>

namespace
{
// By the engine's filter mode: minification with its mip step, then magnification.
constexpr GLint MODE_FILTERS[VisRenderer_cl::FILTER_ANISOTROPIC + 1][2] = {
    {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST}, {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST},
    {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR},  {GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
    {GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST},  {GL_LINEAR_MIPMAP_LINEAR, GL_NEAREST},
    {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},   {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
    {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
};
}

void cSceneSampling::Init()
{
    mMaxAnisotropy = 0.0f;
    // Without the feature this query is a GL error, so the limit stays 0 and Apply leaves
    // anisotropy alone.
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic"))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &mMaxAnisotropy);
    mMaxLodBias = 0.0f;
    glGetFloatv(GL_MAX_TEXTURE_LOD_BIAS, &mMaxLodBias);
}

void cSceneSampling::Apply(GLuint sampler) const
{
    // The mode indexes the table above, so a value outside it is pulled to the nearest end.
    const int mode = std::clamp(VisRenderer_cl::GetDefaultTextureFilterMode(), 0, VisRenderer_cl::FILTER_ANISOTROPIC);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MODE_FILTERS[mode][0]);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, MODE_FILTERS[mode][1]);
    // The limit holds both ways: with a limit of 15, a bias of -20 becomes -15.
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS,
                        std::clamp(VisRenderer_cl::GetTextureLODBias(), -mMaxLodBias, mMaxLodBias));
    if (mMaxAnisotropy >= 1.0f)
    {
        // Only the anisotropic mode takes more than one sample; 0 asks for none.
        const float samples = mode == VisRenderer_cl::FILTER_ANISOTROPIC ? VisRenderer_cl::GetMaxAnisotropy() : 1.0f;
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, std::clamp(samples, 1.0f, mMaxAnisotropy));
    }
}
