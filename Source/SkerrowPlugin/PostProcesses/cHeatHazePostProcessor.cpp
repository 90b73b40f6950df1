/*
 * Gives a renderer node the context in which heat haze is drawn, and answers queries about the
 * registered sources. CreateHeatHazeContext is the shared part: this component and
 * cFXAAPostProcessor both call it, and each then takes its own reference to the result.
 * Initialising creates the context and reads its size, and de-initialising removes it. The queries
 * read the current loop, or the pending list when there is none.
 */
#include "PostProcesses/cHeatHazePostProcessor.h"

#include "PostProcesses/HeatHazeRenderLoop_cl.h"
#include "SkerrowModule.h"

#include "Vision/VRecorder.h"
#include "Vision/VisPostProcessContext.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRendererNode_cl.h"

V_IMPLEMENT_SERIAL(cHeatHazePostProcessor, VPostProcessingBaseComponent, 0, &gSkerrowModule)

cHeatHazePostProcessor::cHeatHazePostProcessor()
{
    mBufferUsageFlags = 1;
    mPriority = PRIORITY;
}

cHeatHazePostProcessor::cHeatHazePostProcessor(VisRendererNode_cl* node, bool unused)
    : VPostProcessingBaseComponent(node)
{
    (void)unused;
    // Unlike the FXAA component's node constructor, this one only sets fields; the context waits
    // for InitializePostProcessor.
    mBufferUsageFlags = 1;
    mPriority = PRIORITY;
}

cHeatHazePostProcessor::~cHeatHazePostProcessor() { cHeatHazePostProcessor::DeInitializePostProcessor(); }

void cHeatHazePostProcessor::Serialize(VArchive& archive) { VPostProcessingBaseComponent::Serialize(archive); }

VisPostProcessContext* cHeatHazePostProcessor::CreateHeatHazeContext(VPostProcessingBaseComponent* owner,
                                                                     VisRendererNode_cl* node, float priority,
                                                                     HeatHazeRenderLoop_cl*& loop)
{
    // Clip planes and field of view come from the main render context, size and targets from the
    // node, so the owner, the node and a main render context must all exist.
    const VisRenderContext_cl* reference = VisRenderContext_cl::GetMainRenderContext();
    auto* context = new VisPostProcessContext(node->GetReferenceWidth(), node->GetReferenceHeight(),
                                              reference->GetNearClip(), reference->GetFarClip());
    context->SetRenderFlags(VisPostProcessContext::RENDER_FLAGS_POST);
    context->SetRenderTarget(0, node->GetColorTarget());
    context->SetDepthStencilTarget(node->GetDepthStencilTarget());
    context->SetUserData(owner);
    context->SetPriority(priority);
    context->SetFOV(reference->GetFovX(), reference->GetEffectiveFovY());
    node->AddContext(context);
    // Constructing the loop makes it current, so new registrations go straight to it;
    // TakePendingEffects then fetches the earlier ones.
    loop = new HeatHazeRenderLoop_cl(owner);
    context->SetRenderLoop(loop);
    loop->TakePendingEffects();
    VRecorder::Record("PostFx Context %s priority %.1f %dx%d", owner->GetTypeId()->GetClassName(),
                      static_cast<double>(priority), context->GetWidth(), context->GetHeight());
    return context;
}

void cHeatHazePostProcessor::CreateContext()
{
    VisPostProcessContext* context = CreateHeatHazeContext(this, mOwner, mPriority, mRenderLoop);
    if (mTargetContext)
        mTargetContext->Release();
    mTargetContext = context;
    // Balanced by the Release in RemoveContext.
    mTargetContext->AddRef();
    mSourceTextures[0] = mOwner->GetGBuffer(0);
    mNumSourceTextures = 1;
}

void cHeatHazePostProcessor::RemoveContext()
{
    if (!mTargetContext)
        return;
    // mOwner may be null by now; the component's own reference is released either way.
    if (mOwner)
        (void)mOwner->RemoveContext(mTargetContext);
    mTargetContext->Release();
    mTargetContext = nullptr;
    mRenderLoop = nullptr;
}

void cHeatHazePostProcessor::InitializePostProcessor()
{
    // A repeated call, or one without a node, changes nothing, so at most one context is made per
    // initialisation.
    if (mIsInitialized || !mOwner)
        return;
    CreateContext();
    mWidth = mTargetContext->GetWidth();
    mHeight = mTargetContext->GetHeight();
    mIsInitialized = true;
}

void cHeatHazePostProcessor::DeInitializePostProcessor()
{
    if (!mIsInitialized)
        return;
    RemoveContext();
    mIsInitialized = false;
}

int cHeatHazePostProcessor::GetEffectCount()
{
    if (const HeatHazeRenderLoop_cl* loop = HeatHazeRenderLoop_cl::GetCurrent())
        return loop->GetEffectCount();
    int count = 0;
    // Null entries are free slots and do not count: [A, null, C] gives 2.
    for (int i = 0; i < HeatHaze_GetPendingLength(); ++i)
        count += HeatHaze_GetPending(i) != nullptr;
    return count;
}

VisParticleEffect_cl* cHeatHazePostProcessor::GetEffect(int index)
{
    if (const HeatHazeRenderLoop_cl* loop = HeatHazeRenderLoop_cl::GetCurrent())
        return loop->GetEffect(index);
    // index drops only at entries that are not null. For [A, null, C] and index 1, A lowers it to
    // 0, the null is passed over and C is returned. A negative index never meets 0 and ends in
    // null.
    for (int i = 0; i < HeatHaze_GetPendingLength(); ++i)
        if (VisParticleEffect_cl* effect = HeatHaze_GetPending(i); effect && index-- == 0)
            return effect;
    return nullptr;
}
