#pragma once

#include <epoxy/gl.h>

// The renderer's texture settings (filter mode, LOD bias, anisotropy) as the sampler state of
// the pictures the scene draws with; the 2D layer keeps its own plain filtering. The pictures
// sampled this way carry a mip chain.
class cSceneSampling
{
public:
    // Reads what the current context offers: anisotropic filtering (core in GL 4.6, else the
    // extension) and the largest LOD bias.
    void Init();
    // The sampler set to the settings as they stand now.
    void Apply(GLuint sampler) const;
    // 0 when the context filters no anisotropy.
    float GetMaxAnisotropy() const { return mMaxAnisotropy; }

private:
    float mMaxAnisotropy = 0.0f;
    float mMaxLodBias = 0.0f;
};
