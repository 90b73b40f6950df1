/*
 * Keeps three texture settings for the whole process; a setter checks its value, stores it and
 * then logs it.
 */
#include "Vision/VisRenderer_cl.h"

#include "Vision/VRecorder.h"

#include <cmath>

namespace
{
int gFilterMode = VisRenderer_cl::FILTER_MIN_MAG_MIP_LINEAR;
float gLodBias = 0.0f;
float gMaxAnisotropy = 0.0f;
}

void VisRenderer_cl::SetDefaultTextureFilterMode(int mode)
{
    // A refused mode keeps the earlier one and logs nothing.
    if (mode < 0 || mode > FILTER_ANISOTROPIC)
        return;
    gFilterMode = mode;
    VRecorder::Record("Renderer TextureFilterMode %d", mode);
}

int VisRenderer_cl::GetDefaultTextureFilterMode() { return gFilterMode; }

void VisRenderer_cl::SetTextureLODBias(float bias)
{
    if (!std::isfinite(bias))
        return;
    gLodBias = bias;
    VRecorder::Record("Renderer TextureLODBias %.4f", bias);
}

float VisRenderer_cl::GetTextureLODBias() { return gLodBias; }

void VisRenderer_cl::SetMaxAnisotropy(float samples)
{
    // NaN needs the finite test, since comparing it with 0 is false.
    if (!std::isfinite(samples) || samples < 0.0f)
        return;
    gMaxAnisotropy = samples;
    VRecorder::Record("Renderer MaxAnisotropy %.1f", samples);
}

float VisRenderer_cl::GetMaxAnisotropy() { return gMaxAnisotropy; }

// Writes the variables directly, so a reset is not logged. Keep these values equal to the
// initialisers above.
void VisRenderer_cl::ResetSettings()
{
    gFilterMode = FILTER_MIN_MAG_MIP_LINEAR;
    gLodBias = 0.0f;
    gMaxAnisotropy = 0.0f;
}
