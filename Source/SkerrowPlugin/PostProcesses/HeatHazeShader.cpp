/*
 * Defines the shader pass that bends the frame behind heat-haze particles and registers its type,
 * so that shader libraries can create it by class name. PostCompile looks up the register and
 * sampler once, and SetDrawParameters then fills them before a draw.
 */
#include "PostProcesses/HeatHazeShader.h"

namespace
{
VPostProcessPass* CreateHeatHazeShader(const std::vector<VString>& registerNames, const std::vector<int>& registerStages,
                                       const std::vector<VString>& samplerNames, const char* vertexFile,
                                       const char* pixelFile)
{
    return new HeatHazeShader(registerNames, registerStages, samplerNames, vertexFile, pixelFile);
}

}  // namespace

V_IMPLEMENT_PASS_TYPE(HeatHazeShader, VPostProcessPass, &CreateHeatHazeShader)

namespace
{
// Libraries name the class of their passes: this one is the game's.
const bool gHeatHazeShaderRegistered = VisShaders_cl::RegisterPassType(HeatHazeShader::classHeatHazeShader);
}  // namespace

void HeatHazeShader::PostCompile()
{
    // A negative index means the pass lacks that input, and SetDrawParameters then skips it.
    mDistortionScaleRegister = FindRegister(STAGE_PIXEL, "distortionScale");
    mFrameBufferSampler = GetSamplerIndexByName("FrameBufferTex");
}

void HeatHazeShader::SetDrawParameters(VTextureObject* sceneTexture, float scale)
{
    if (mFrameBufferSampler >= 0)
        SetSamplerTexture(mFrameBufferSampler, sceneTexture);
    if (mDistortionScaleRegister >= 0)
    {
        // The loop's default scale of 300 gives 300 / 255, about 1.18, for both x and y.
        const float s = scale / 255.0f;
        (void)SetRegister(mDistortionScaleRegister, s, s, 0.0f, 0.0f);
    }
}
