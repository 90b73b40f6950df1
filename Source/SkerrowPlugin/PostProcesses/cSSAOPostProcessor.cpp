/*
 * Builds a chain of ever smaller depth images and draws one occlusion quad from them into the
 * node's colour target. InitializePostProcessor creates the levels before the target context,
 * because that context takes the last level's image as a source. Execute then fills the levels in
 * order and binds some of them for the occlusion pass. Contexts copy the size, priority and field
 * of view when they are made, so a changed setting means tearing them down and building them
 * again. RemoveContexts undoes both kinds of context and leaves the level count at zero, which
 * permits the next build.
 */
#include "PostProcesses/cSSAOPostProcessor.h"

#include <algorithm>
#include <cmath>

#include "SkerrowModule.h"

#include "Vision/VRecorder.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisPostProcessContext.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

V_IMPLEMENT_SERIAL(cSSAOPostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)
// Offered to the editor with the base component's settings only.
V_START_VAR_TABLE(cSSAOPostProcessor, VPostProcessingBaseComponent, "cSSAOPostProcessor", 0, "SAO postprocessing")
V_END_VAR_TABLE

namespace
{
constexpr float SSAO_NEAR_CLIP = 0.001f;
constexpr float SSAO_FAR_CLIP = 1000000.0f;
}  // namespace

cSSAOPostProcessor::cSSAOPostProcessor()
{
    mBufferUsageFlags = 2;
    mPriority = PRIORITY;
}

cSSAOPostProcessor::cSSAOPostProcessor(VisRendererNode_cl* node) : VPostProcessingBaseComponent(node)
{
    mBufferUsageFlags = 2;
    mPriority = PRIORITY;
    // The priority has to be set before this call, since each context copies it on creation.
    if (node)
        cSSAOPostProcessor::InitializePostProcessor();
}

cSSAOPostProcessor::~cSSAOPostProcessor()
{
    cSSAOPostProcessor::DeInitializePostProcessor();
    // Levels built while inactive are not torn down by the de-initialisation.
    RemoveContexts();
    mOcclusionTechnique = nullptr;
    mMinifyTechnique = nullptr;
}

const cSSAOPostProcessor::cLevel* cSSAOPostProcessor::GetLevel(int index) const
{
    return index >= 0 && index < mLevelCount ? mLevels[index].get() : nullptr;
}

bool cSSAOPostProcessor::SetVariable(const char* name, const char* value)
{
    const bool result = VPostProcessingBaseComponent::SetVariable(name, value);
    // The base class has taken the value by now, so the rebuild works with the new one. Before
    // initialisation there is nothing to rebuild.
    if (mIsInitialized)
    {
        DeInitializePostProcessor();
        InitializePostProcessor();
    }
    return result;
}

void cSSAOPostProcessor::SetActive(bool active)
{
    // Only level 0 reads the node's G-buffer, so it alone carries the depth request. Without
    // contexts just the flag changes. After an inactive start, switching on does not load the
    // techniques: InitializePostProcessor has to run again for that.
    if (mTargetContext && mOwner && mLevelCount > 0)
        mLevels[0]->mContext->SetDepthTextureRequested(active);
    mActive = active;
}

// Each level halves the size once more: a 1280 x 720 node gets 640 x 360 at index 0 and 40 x 22 at
// index 4, the odd half pixel being dropped by the shift.
void cSSAOPostProcessor::CreateMinifyLevel(int index)
{
    // A context narrower than 32 pixels still gets 1 x 1 levels: the shader divides by their size.
    const int width = std::max(1, mWidth >> (index + 1));
    const int height = std::max(1, mHeight >> (index + 1));
    const VisRenderContext_cl* reference = VisRenderContext_cl::GetMainRenderContext();
    auto level = std::make_unique<cLevel>();
    level->mTarget = ScratchTexturePool_cl::GetScratchTexture(width, height, DEPTH_FORMAT, index % 2);
    level->mContext = new VisPostProcessContext(width, height, SSAO_NEAR_CLIP, SSAO_FAR_CLIP);
    level->mContext->SetRenderTarget(0, level->mTarget.GetPtr());
    if (index == 0)
    {
        level->mContext->SetDepthTextureRequested(true);
        level->mSource = mOwner->GetGBuffer(1);
    }
    else
        level->mSource = mLevels[index - 1]->mTarget;
    level->mContext->SetUserData(this);
    level->mContext->SetPriority(mPriority);
    level->mContext->SetFOV(reference->GetFovX(), reference->GetEffectiveFovY());
    mOwner->AddContext(level->mContext.GetPtr());
    // The level is stored at mLevelCount, not at index, so levels must be created in rising order
    // from zero. Taking the source from index - 1 above depends on the same order.
    mLevels[mLevelCount++] = std::move(level);
}

// Needs at least one level: the last one's image becomes the first source texture.
void cSSAOPostProcessor::CreateContext()
{
    const VisRenderContext_cl* reference = VisRenderContext_cl::GetMainRenderContext();
    auto* context = new VisPostProcessContext(mWidth, mHeight, SSAO_NEAR_CLIP, SSAO_FAR_CLIP);
    context->SetRenderTarget(0, mOwner->GetColorTarget());
    context->SetDepthStencilTarget(mOwner->GetDepthStencilTarget());
    context->SetUserData(this);
    context->SetPriority(mPriority);
    context->SetFOV(reference->GetFovX(), reference->GetEffectiveFovY());
    mOwner->AddContext(context);
    context->SetRenderLoop(new PostProcessRenderLoop_cl(this));
    mTargetContext = context;
    // mTargetContext is a plain pointer, so its reference is counted by hand; RemoveContexts gives
    // it back with Release.
    mTargetContext->AddRef();
    mSourceTextures[0] = mLevels[mLevelCount - 1]->mTarget.GetPtr();
    mSourceTextures[1] = mOwner->GetGBuffer(2);
    mNumSourceTextures = 2;
}

void cSSAOPostProcessor::InitializePostProcessor()
{
    if (mIsInitialized || !mOwner)
        return;
    // Initialising while inactive built the contexts already: reuse them.
    if (mLevelCount == 0)
    {
        mWidth = mOwner->GetReferenceWidth();
        mHeight = mOwner->GetReferenceHeight();
        for (int i = 0; i < LEVEL_COUNT; ++i)
            CreateMinifyLevel(i);
        CreateContext();
        mWidth = mTargetContext->GetWidth();
        mHeight = mTargetContext->GetHeight();
    }
    (void)VisShaders_cl::LoadShaderLibrary("\\shaders\\SkerrowShaders.ShaderLib", 1);
    if (!mActive)
    {
        // Withdraws the depth request that CreateMinifyLevel has just made. mIsInitialized stays
        // false, so a later call passes the guard at the top, skips the build and goes on to the
        // techniques.
        SetActive(false);
        return;
    }
    mMinifyTechnique = VisShaders_cl::CreateTechnique("SK_DepthMinify", "", nullptr, 0, nullptr);
    mOcclusionTechnique = VisShaders_cl::CreateTechnique("SK_AO", "", nullptr, 0, nullptr);
    // Set even if a technique came back null; Execute tests both pointers for itself.
    mIsInitialized = true;
}

void cSSAOPostProcessor::SetOcclusionConstants()
{
    VPostProcessPass* pass = mOcclusionTechnique->GetShader(0);
    const VisRenderContext_cl* reference = VisRenderContext_cl::GetMainRenderContext();
    const float* p = reference->GetProjectionMatrix().m;
    const VisMatrix4x4_cl world(reference->GetCameraRotation(), reference->GetCameraPosition());
    const float w = static_cast<float>(mTargetContext->GetWidth());
    const float h = static_cast<float>(mTargetContext->GetHeight());
    // Writes one pixel-shader constant and skips names the shader does not have. The constants
    // below belong together: with a radius of 10, radius2 is its square, 100, and intensityDivR6
    // is one over its sixth power, 0.000001. Changing the radius means changing all three.
    const auto set = [pass](const char* name, float x, float y, float z, float v) {
        const int index = pass->FindRegister(VPostProcessPass::STAGE_PIXEL, name);
        if (index >= 0)
            (void)pass->SetRegister(index, x, y, z, v);
    };
    set("projScale", 500.0f, 0.0f, 0.0f, 0.0f);
    set("radius", 10.0f, 0.0f, 0.0f, 0.0f);
    set("radius2", 100.0f, 0.0f, 0.0f, 0.0f);
    set("bias", 0.012f, 0.0f, 0.0f, 0.0f);
    set("intensityDivR6", static_cast<float>(1.0 / std::pow(10.0, 6.0)), 0.0f, 0.0f, 0.0f);
    // The shader rebuilds view positions in a view space looking along +z: its x and y scales are
    // where our projection (x forward, y left, z up) keeps them; our frusta are never off-centre.
    const float scaleX = -p[1];
    // p[6] is row 1, column 2: how much z, our up axis, adds to clip y. In the same way p[1] is
    // the share of y, our left axis, in clip x, hence its minus sign. With scaleX 1 and a width of
    // 1280, projInfo starts with -2 / 1280 = -0.0015625.
    const float scaleY = p[6];
    set("projInfo", -2.0f / (scaleX * w), -2.0f / (scaleY * h), 1.0f / scaleX, 1.0f / scaleY);
    set("widthHeight", w, h, 0.0f, 0.0f);
    // The normal matrix takes four registers from its name on, a row each.
    const int first = pass->FindRegister(VPostProcessPass::STAGE_PIXEL, "mNormalMatrix");
    // Each row is a row of the camera's world matrix times the projection matrix. The loop writes
    // nothing if the name is missing and stops at the last register if fewer than four remain.
    for (int r = 0; first >= 0 && r < 4 && first + r < pass->GetRegisterCount(); ++r)
    {
        float row[4];
        for (int c = 0; c < 4; ++c)
        {
            row[c] = 0.0f;
            for (int k = 0; k < 4; ++k)
                row[c] += world.m[r * 4 + k] * p[k * 4 + c];
        }
        (void)pass->SetRegister(first + r, row[0], row[1], row[2], row[3]);
    }
}

void cSSAOPostProcessor::Execute()
{
    if (!mIsInitialized || !mMinifyTechnique || !mOcclusionTechnique || mLevelCount == 0)
        return;
    VPostProcessPass* minify = mMinifyTechnique->GetShader(0);
    // The order matters: level i reads the image that level i - 1 has just drawn.
    for (int i = 0; i < mLevelCount; ++i)
    {
        cLevel& level = *mLevels[i];
        // The offset is one texel of the level being drawn, so it must be set again for each
        // level: 1/640 by 1/360 for the first level of a 1280 x 720 node.
        const int offset = minify->FindRegister(VPostProcessPass::STAGE_PIXEL, "NeighbourOffset");
        if (offset >= 0)
            (void)minify->SetRegister(offset, 1.0f / static_cast<float>(level.mContext->GetWidth()),
                                      1.0f / static_cast<float>(level.mContext->GetHeight()), 0.0f, 0.0f);
        (void)VPostProcessDraw::DrawFullScreenPass(level.mContext.GetPtr(), mMinifyTechnique.GetPtr(),
                                                   level.mSource.GetPtr());
    }
    VPostProcessPass* occlusion = mOcclusionTechnique->GetShader(0);
    // With five levels the last three entries are levels 2, 3 and 4. The clamp to zero covers
    // shorter chains: with a single level all three would be level 0.
    VTextureObject* const bound[] = {mLevels[0]->mSource.GetPtr(), mOwner->GetGBuffer(2),
                                     mLevels[std::max(0, mLevelCount - 3)]->mTarget.GetPtr(),
                                     mLevels[std::max(0, mLevelCount - 2)]->mTarget.GetPtr(),
                                     mLevels[mLevelCount - 1]->mTarget.GetPtr()};
    // The shader may declare fewer samplers than there are textures here; the surplus textures are
    // left unbound.
    for (int i = 0; i < occlusion->GetSamplerCount() && i < 5; ++i)
        occlusion->SetSamplerTexture(i, bound[i]);
    SetOcclusionConstants();
    (void)VPostProcessDraw::DrawScreenQuad(mTargetContext, occlusion, mLevels[mLevelCount - 1]->mTarget.GetPtr());
}

void cSSAOPostProcessor::RemoveContexts()
{
    // The contexts leave the node before their references are dropped further down. Without an
    // owner only the references go.
    for (int i = 0; i < mLevelCount; ++i)
        if (mOwner)
            (void)mOwner->RemoveContext(mLevels[i]->mContext.GetPtr());
    if (mTargetContext)
    {
        if (mOwner)
            (void)mOwner->RemoveContext(mTargetContext);
        mTargetContext->Release();
        mTargetContext = nullptr;
    }
    // Counting down to zero is what makes InitializePostProcessor build a new chain instead of
    // reusing this one.
    while (mLevelCount > 0)
        mLevels[--mLevelCount].reset();
    mNumSourceTextures = 0;
}

void cSSAOPostProcessor::DeInitializePostProcessor()
{
    if (!mIsInitialized)
        return;
    for (int i = 0; i < mLevelCount; ++i)
    {
        mLevels[i]->mContext->SetDepthTextureRequested(false);
        mLevels[i]->mSource = nullptr;
        mLevels[i]->mTarget = nullptr;
    }
    mMinifyTechnique = nullptr;
    mOcclusionTechnique = nullptr;
    mIsInitialized = false;
    RemoveContexts();
}
