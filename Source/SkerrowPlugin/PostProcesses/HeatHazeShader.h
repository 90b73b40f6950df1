#pragma once
#include "Vision/VisShaders_cl.h"

// A pass of the heat-haze techniques: it finds where its distortion scale and its copy of
// the frame go once the library made it.
class HeatHazeShader : public VPostProcessPass
{
    V_DECLARE_PASS_TYPE(HeatHazeShader)

public:
    using VPostProcessPass::VPostProcessPass;

    void PostCompile() override;
    // The frame's copy into "FrameBufferTex" and scale / 255 into "distortionScale", each when
    // the pass has it.
    void SetDrawParameters(VTextureObject* sceneTexture, float scale);

    int GetDistortionScaleRegister() const { return mDistortionScaleRegister; }
    int GetFrameBufferSampler() const { return mFrameBufferSampler; }

private:
    int mDistortionScaleRegister = -1;
    int mFrameBufferSampler = -1;
};
