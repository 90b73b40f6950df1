#pragma once

// The renderer's global texture settings (written to the call log as they change). The GL
// renderer reads them every frame into the samplers of the scene's pictures.
class VisRenderer_cl
{
public:
    // The engine's filter modes, point sampling 0 to anisotropic 8.
    static constexpr int FILTER_MIN_MAG_MIP_LINEAR = 7;
    static constexpr int FILTER_ANISOTROPIC = 8;

    // Values outside 0 to 8 are ignored.
    static void SetDefaultTextureFilterMode(int mode);
    static int GetDefaultTextureFilterMode();
    // Non-finite biases are ignored.
    static void SetTextureLODBias(float bias);
    static float GetTextureLODBias();
    // The anisotropic filter's sample limit; 0 for none. Negative or non-finite values are ignored.
    static void SetMaxAnisotropy(float samples);
    static float GetMaxAnisotropy();
    // Back to the start-up values.
    static void ResetSettings();
};
