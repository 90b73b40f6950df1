/*
 * Smooths the edges of a node's picture in two full-screen passes, through a scratch texture.
 * InitializePostProcessor picks a shader library by the quality setting, makes the main context
 * through cHeatHazePostProcessor, so that heat haze is drawn there too, and then builds the
 * techniques, scratch texture and intermediate context from that context's size. Execute relies on
 * all of these, and DeInitializePostProcessor takes them down again. AttachToFirstPlayerNode is
 * the entry point that puts the component on a node.
 */
#include "PostProcesses/cFXAAPostProcessor.h"

#include "MyGameManager.h"
#include "PostProcesses/HeatHazeRenderLoop_cl.h"
#include "PostProcesses/cHeatHazePostProcessor.h"
#include "SkerrowModule.h"
#include "core/cSettingsDatabase.h"
#include "player/cPlayer.h"

#include "Vision/VRecorder.h"
#include "Vision/VVideo.h"
#include "Vision/VisPostProcessContext.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisShaders_cl.h"

V_IMPLEMENT_SERIAL(cFXAAPostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)

namespace
{
// The format of the reference context's target 0 (our nodes draw 8-bit RGBA).
constexpr int FXAA_SCRATCH_FORMAT = 2;
}

cFXAAPostProcessor::cFXAAPostProcessor()
{
    mBufferUsageFlags = 1;
    mPriority = PRIORITY;
}

cFXAAPostProcessor::cFXAAPostProcessor(VisRendererNode_cl* node, bool unused) : VPostProcessingBaseComponent(node)
{
    (void)unused;
    mBufferUsageFlags = 1;
    mPriority = PRIORITY;
    // The qualified name spells out what holds in a constructor anyway: an override in a derived
    // class cannot run yet.
    if (node)
        cFXAAPostProcessor::InitializePostProcessor();
}

cFXAAPostProcessor::~cFXAAPostProcessor()
{
    cFXAAPostProcessor::DeInitializePostProcessor();
    // Called again here because DeInitializePostProcessor returns early when set-up never
    // finished; a second release only nulls null pointers.
    ReleaseResources();
}

void cFXAAPostProcessor::Serialize(VArchive& archive) { VPostProcessingBaseComponent::Serialize(archive); }

const char* cFXAAPostProcessor::GetLibraryForQuality(int quality)
{
    switch (quality)
    {
    case 1:
        return "\\shaders\\SkerrowFXAA_Low.ShaderLib";
    case 2:
        return "\\shaders\\SkerrowFXAA_Medium.ShaderLib";
    case 3:
        return "\\shaders\\SkerrowFXAA_High.ShaderLib";
    default:
        // Null makes InitializePostProcessor stop before it creates a context, so this component
        // then brings no heat-haze loop either.
        return nullptr;
    }
}

void cFXAAPostProcessor::CreateContext()
{
    VisPostProcessContext* context =
        cHeatHazePostProcessor::CreateHeatHazeContext(this, mOwner, mPriority, mRenderLoop);
    if (mTargetContext)
        mTargetContext->Release();
    mTargetContext = context;
    // This reference is the component's own, and RemoveContext gives it back.
    mTargetContext->AddRef();
    mSourceTextures[0] = mOwner->GetGBuffer(0);
    mNumSourceTextures = 1;
}

void cFXAAPostProcessor::RemoveContext()
{
    if (!mTargetContext)
        return;
    // The node lets go first, while the component's reference still keeps the context alive.
    if (mOwner)
        (void)mOwner->RemoveContext(mTargetContext);
    mTargetContext->Release();
    mTargetContext = nullptr;
    // The context holds the loop, so this plain pointer must not outlive it.
    mRenderLoop = nullptr;
}

void cFXAAPostProcessor::InitializePostProcessor()
{
    if (mIsInitialized || !mOwner)
        return;
    MyGameManager& game = MyGameManager::GlobalManager();
    // Preset, so the default stands when there is no settings database.
    int quality = DEFAULT_QUALITY;
    if (cSettingsDatabase* settings = game.GetSettings())
        (void)settings->GetGroup("GfxDetail.FXAAShader").GetInt(game.GetDetailLevelName(), &quality);
    const char* library = GetLibraryForQuality(quality);
    VRecorder::Record("FXAA quality %d", quality);
    // mIsInitialized stays false here, so Execute does nothing and there is nothing to tear down.
    if (!library)
        return;
    // Has to come first: the scratch texture and intermediate context below take their size, clip
    // planes and depth target from this context.
    CreateContext();
    mWidth = mTargetContext->GetWidth();
    mHeight = mTargetContext->GetHeight();
    (void)VisShaders_cl::LoadShaderLibrary(library, 1);
    mTechnique = VisShaders_cl::CreateTechnique("FXAA", "", nullptr, 2, nullptr);
    mCopyTechnique = VisShaders_cl::CreateTechnique("FXAA_Copy", "", nullptr, 0, nullptr);
    mScratchTexture = ScratchTexturePool_cl::GetScratchTexture(mWidth, mHeight, FXAA_SCRATCH_FORMAT, 0);
    mIntermediateContext = new VisPostProcessContext(mWidth, mHeight, mTargetContext->GetNearClip(),
                                                     mTargetContext->GetFarClip());
    mIntermediateContext->SetRenderTarget(0, mScratchTexture.GetPtr());
    mIntermediateContext->SetDepthStencilTarget(mTargetContext->GetDepthStencilTarget());
    mIsInitialized = true;
    // Written once and not per frame, so the constants keep the video mode found at
    // initialisation.
    SetShaderConstants();
}

void cFXAAPostProcessor::SetShaderConstants()
{
    VPostProcessPass* pass = mTechnique ? mTechnique->GetShader(0) : nullptr;
    if (!pass)
        return;
    // The whole screen's mode, not the context: a split view still smooths by screen pixels.
    VVideoMode mode;
    // An unknown or empty mode gives zeros for all constants instead of a division by zero.
    const bool known = VVideo::GetAdapterMode(0, mode) && mode.mWidth > 0 && mode.mHeight > 0;
    const float w = known ? static_cast<float>(mode.mWidth) : 0.0f;
    const float h = known ? static_cast<float>(mode.mHeight) : 0.0f;
    const float rw = known ? 1.0f / w : 0.0f;
    const float rh = known ? 1.0f / h : 0.0f;
    // For a 1000x500 mode, rcpFrame is (0.001, 0.002), rcpFrameOpt is (0.002, 0.004, 0.0005,
    // 0.001) and halfPixel is (0.0005, 0.001).
    const struct
    {
        int mStage;
        const char* mName;
        float mValue[4];
    } constants[] = {
        {VPostProcessPass::STAGE_PIXEL, "rcpFrame", {rw, rh, 0.0f, 0.0f}},
        {VPostProcessPass::STAGE_PIXEL, "rcpFrameOpt", {2.0f * rw, 2.0f * rh, 0.5f * rw, 0.5f * rh}},
        {VPostProcessPass::STAGE_VERTEX, "halfPixel", {0.5f * rw, 0.5f * rh, 0.0f, 0.0f}},
    };
    for (const auto& constant : constants)
    {
        // A library's pass need not have every constant; those it lacks are skipped.
        const int index = pass->FindRegister(constant.mStage, constant.mName);
        if (index >= 0)
            (void)pass->SetRegister(index, constant.mValue[0], constant.mValue[1], constant.mValue[2],
                                    constant.mValue[3]);
    }
}

void cFXAAPostProcessor::Execute()
{
    // The detour through the scratch texture is needed because the smoothing pass cannot sample
    // the target it is writing to.
    if (!mIsInitialized || !mTechnique || !mCopyTechnique)
        return;
    (void)VPostProcessDraw::DrawFullScreenPass(mIntermediateContext.GetPtr(), mCopyTechnique.GetPtr(),
                                               GetSourceTexture(0));
    (void)VPostProcessDraw::DrawFullScreenPass(mTargetContext, mTechnique.GetPtr(), mScratchTexture.GetPtr());
}

void cFXAAPostProcessor::ReleaseResources()
{
    mTechnique = nullptr;
    mCopyTechnique = nullptr;
    mScratchTexture = nullptr;
    mIntermediateContext = nullptr;
}

void cFXAAPostProcessor::DeInitializePostProcessor()
{
    if (!mIsInitialized)
        return;
    // The intermediate context shares the main context's depth target, so it goes before the main
    // one.
    ReleaseResources();
    RemoveContext();
    mIsInitialized = false;
}

void cFXAAPostProcessor::AttachToFirstPlayerNode()
{
    MyGameManager& game = MyGameManager::GlobalManager();
    // Preset to true, so anti-aliasing stays on without a settings database.
    bool antialiasing = true;
    if (cSettingsDatabase* settings = game.GetSettings())
        (void)settings->GetGroup("Global").GetBool("Antialiasing", &antialiasing);
    if (!antialiasing)
        return;
    const cPlayer* player = game.GetPlayer(0);
    // Only a first player with index 1 selects node 1; any other index, or no player, selects node
    // 0.
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(player && player->GetIndex() == 1 ? 1 : 0);
    if (!node)
        return;
    // Repeated calls find the existing component and add no second one.
    if (!node->GetComponentOfType("cFXAAPostProcessor"))
    {
        auto* fxaa = new cFXAAPostProcessor(node, true);
        fxaa->Initialize();
    }
    // Stands outside the check above, so the engine's component also goes when FXAA was already
    // attached.
    if (VPostProcessingBaseComponent* own = node->GetComponentOfType("VDeferredShadingAntiAlias"))
        (void)node->RemoveComponent(own);
}
